#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class Connection;

// Merges the catalog's write-ahead log into the file on a thread of its own. SQLite would
// otherwise do it inside whichever commit pushes the log past its threshold, and with it the
// file's sync: a scan batch or a deletion chunk then holds the catalog queue for hundreds of
// milliseconds. A passive merge never waits for the writer nor stops it, and readers keep their
// snapshots. Only the writer's commits wake it. Once a merge has copied the whole log, the
// writer's next transaction starts the log again from its beginning.
//
// While a writer keeps committing faster than the merges copy (a scan of a fast drive), the log
// grows until it pauses: emptying it then would mean holding the writer back, and with it the
// catalog queue, for as long as the copy takes.
class Checkpointer {
public:
    // Log pages after which a merge is started (SQLite's own threshold).
    static constexpr int pagesBeforeMerge = 1000;

    // Opens its own connection to `file` and takes over the merging from `writer`, whose log hook
    // it replaces. Throws DBError when the file cannot be opened or read.
    Checkpointer(const std::string& file, sqlite3* writer);
    // Hands the merging back to the writer's commits and ends the thread.
    ~Checkpointer();

    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Merges no more, from any thread (the file is damaged and must stay as it is); a merge
    // running now ends first.
    void stop();

    // Merges that ran to their end, for tests.
    int merges() const;

private:
    static int onCommit(void* self, sqlite3*, const char*, int pages);
    void run();

    std::unique_ptr<Connection> m_conn;
    sqlite3* m_writer;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_wanted = false;
    bool m_stopping = false;
    int m_merges = 0;
    std::thread m_thread;
};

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
// snapshots. Only the writer's commits wake it.
class Checkpointer {
public:
    // Log pages after which a merge is started (SQLite's own threshold).
    static constexpr int pagesBeforeMerge = 1000;

    // Opens its own connection to `file` and takes over the merging from `writer`, whose log hook
    // it replaces. Throws DBError when the file cannot be opened.
    Checkpointer(const std::string& file, sqlite3* writer);
    // Hands the merging back to the writer's commits and ends the thread.
    ~Checkpointer();

    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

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

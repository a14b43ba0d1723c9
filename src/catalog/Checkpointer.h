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
//
// A passive merge cannot rewind the log while the writer keeps committing (a scan writes a batch
// every few milliseconds), so the log would grow for as long as the writer is busy. Once it holds
// `pagesBeforeRewind` pages, a merge that has just copied nearly all of it finishes the rest and
// empties the log file, holding the writer back only for the pages committed meanwhile, and for
// at most `rewindWaitMs` while a reader is still on old pages (then it tries again later).
class Checkpointer {
public:
    // Log pages after which a merge is started (SQLite's own threshold).
    static constexpr int pagesBeforeMerge = 1000;
    // Log pages after which a merge also rewinds the log: 64 MiB of 4 KiB pages.
    static constexpr int defaultPagesBeforeRewind = 16 * pagesBeforeMerge;
    static constexpr int rewindWaitMs = 100;

    // Opens its own connection to `file` and takes over the merging from `writer`, whose log hook
    // it replaces. Throws DBError when the file cannot be opened or read.
    Checkpointer(const std::string& file, sqlite3* writer, int pagesBeforeRewind = defaultPagesBeforeRewind);
    // Hands the merging back to the writer's commits and ends the thread.
    ~Checkpointer();

    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Merges no more, from any thread (the file is damaged and must stay as it is); a merge
    // running now ends first.
    void stop();

    // Merges that ran to their end, and those that also emptied the log, for tests.
    int merges() const;
    int rewinds() const;

private:
    static int onCommit(void* self, sqlite3*, const char*, int pages);
    void run();

    std::unique_ptr<Connection> m_conn;
    sqlite3* m_writer;
    const int m_pagesBeforeRewind;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_wanted = false;
    bool m_stopping = false;
    int m_merges = 0;
    int m_rewinds = 0;
    std::thread m_thread;
};

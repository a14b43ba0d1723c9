#include "catalog/Checkpointer.h"

#include "catalog/Connection.h"

#include <pthread.h>

Checkpointer::Checkpointer(const std::string& file, sqlite3* writer)
        : m_conn(std::make_unique<Connection>(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX)), m_writer(writer)
{
    // A connection learns that the file keeps a log only when it first reads it; until then a
    // merge asked of it succeeds having copied nothing.
    m_conn->scalar("SELECT COUNT(*) FROM sqlite_master");
    m_thread = std::thread([this] { run(); });
    pthread_setname_np(m_thread.native_handle(), "ck-checkpoint");
    sqlite3_wal_hook(m_writer, &Checkpointer::onCommit, this);
}

Checkpointer::~Checkpointer()
{
    sqlite3_wal_autocheckpoint(m_writer, pagesBeforeMerge);
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void Checkpointer::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
}

int Checkpointer::merges() const
{
    std::lock_guard lock(m_mutex);
    return m_merges;
}

int Checkpointer::onCommit(void* self, sqlite3*, const char*, int pages)
{
    if (pages >= pagesBeforeMerge) {
        auto* checkpointer = static_cast<Checkpointer*>(self);
        {
            std::lock_guard lock(checkpointer->m_mutex);
            checkpointer->m_wanted = true;
        }
        checkpointer->m_wake.notify_one();
    }
    return SQLITE_OK;
}

void Checkpointer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_wanted || m_stopping; });
        if (m_stopping)
            return;
        m_wanted = false;
        lock.unlock();
        // A merge that meets a reader still on old pages stops there; the next commit past the
        // threshold tries again.
        const int rc =
            sqlite3_wal_checkpoint_v2(m_conn->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
        if (rc == SQLITE_OK)
            ++m_merges;
    }
}

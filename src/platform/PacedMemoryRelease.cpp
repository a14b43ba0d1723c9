/*
 * Folds requests into a single owed flag under a mutex, paid only when a caller runs
 * releaseWhenDue(), which has to be called again at the time it returns.
 */
#include "platform/PacedMemoryRelease.h"

#include "platform/MemoryRelease.h"

PacedMemoryRelease::PacedMemoryRelease(Options options) : m_options(std::move(options))
{
}

PacedMemoryRelease::Clock::time_point PacedMemoryRelease::now() const
{
    return m_options.now ? m_options.now() : Clock::now();
}

void PacedMemoryRelease::ask()
{
    std::lock_guard held(m_mutex);
    m_owed = true;
}

void PacedMemoryRelease::expect()
{
    std::lock_guard held(m_mutex);
    ++m_expected;
}

void PacedMemoryRelease::letGo(bool owes)
{
    {
        // Count and debt change under one lock, so a waiter that sees the count at zero also finds
        // what is owed.
        std::lock_guard held(m_mutex);
        --m_expected;
        if (owes)
            m_owed = true;
    }
    m_letGo.notify_all();
}

bool PacedMemoryRelease::waitForExpected(std::stop_token stop)
{
    std::unique_lock held(m_mutex);
    return m_letGo.wait(held, stop, [this] { return m_expected == 0; });
}

std::optional<PacedMemoryRelease::Clock::time_point> PacedMemoryRelease::releaseWhenDue()
{
    {
        std::lock_guard held(m_mutex);
        if (!m_owed)
            return std::nullopt;
        const Clock::time_point time = now();
        // With a 5000 ms interval and a release at 10 s, a call at 12 s returns 15 s and leaves
        // the debt standing; a call at 15 s pays.
        if (m_lastRelease && time < *m_lastRelease + m_options.interval)
            return *m_lastRelease + m_options.interval;
        m_owed = false;
        m_lastRelease = time;
    }
    // Outside the lock: what is let go of meanwhile is owed to the next release, and asking for
    // it must not wait for this one.
    if (m_options.release)
        m_options.release();
    else
        MemoryRelease::afterLargeWork();
    return std::nullopt;
}

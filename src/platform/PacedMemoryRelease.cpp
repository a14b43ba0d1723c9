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

std::optional<PacedMemoryRelease::Clock::time_point> PacedMemoryRelease::releaseWhenDue()
{
    {
        std::lock_guard held(m_mutex);
        if (!m_owed)
            return std::nullopt;
        const Clock::time_point time = now();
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

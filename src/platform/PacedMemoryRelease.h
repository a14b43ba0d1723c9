#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

// Memory releases asked for again and again (a browser letting go of one big listing after
// another), paid at most once an interval: each costs up to most of a second and holds up the
// other threads' allocations meanwhile (see MemoryRelease). A release asked for within the
// interval is owed rather than dropped, so what the last of a burst let go of still goes back to
// the system once the interval has passed. Work that lets its memory go on a thread of its own is
// expected beforehand, so that whoever waits to pay knows what is still to be asked for.
// Thread-safe.
class PacedMemoryRelease {
public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        std::chrono::milliseconds interval{5000};
        // Stand-ins for tests, used only when set: the time (otherwise the steady clock) and the
        // release (otherwise MemoryRelease::afterLargeWork).
        std::function<Clock::time_point()> now;
        std::function<void()> release;
    };

    PacedMemoryRelease() : PacedMemoryRelease(Options{}) { }
    explicit PacedMemoryRelease(Options options);

    PacedMemoryRelease(const PacedMemoryRelease&) = delete;
    PacedMemoryRelease& operator=(const PacedMemoryRelease&) = delete;

    // A large piece of work let its memory go: a release is owed.
    void ask();

    // A piece of work is about to let its memory go on another thread.
    void expect();
    // That work has let its memory go, and owes a release when `owes`.
    void letGo(bool owes);
    // Waits until every expected piece of work has let its memory go, so that what it owes is
    // asked for; false when `stop` came first.
    bool waitForExpected(std::stop_token stop);

    // Releases now when one is owed and the interval since the last release has passed. Absent
    // once nothing is owed; otherwise when to come back.
    std::optional<Clock::time_point> releaseWhenDue();

private:
    Clock::time_point now() const;

    Options m_options;
    std::mutex m_mutex;
    std::condition_variable_any m_letGo;
    int m_expected = 0;
    bool m_owed = false;
    std::optional<Clock::time_point> m_lastRelease;
};

#include "core/TaskBoard.h"
#include "platform/PacedMemoryRelease.h"
#include "support/CoreFakes.h"
#include "ui/browser/ListingRelease.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// However loaded the machine, the workers are done long before this.
constexpr int patientMs = 10 * 60 * 1000;

// A big listing as the browsers hold one.
std::shared_ptr<const void> bigListing()
{
    return std::make_shared<const std::vector<int>>(1000, 7);
}

TEST(ListingRelease, ListingsLetGoOfOneAfterAnotherArePaidForInOneReleaseOnceThePaceAllows)
{
    using Time = PacedMemoryRelease::Clock::time_point;
    // The pace's clock stands far ahead of the real one: a worker waiting for it is woken only by
    // the release that takes its wait over.
    const auto time = std::make_shared<std::atomic<Time>>(PacedMemoryRelease::Clock::now() + 1h);
    const auto releases = std::make_shared<std::atomic<int>>(0);
    PacedMemoryRelease pace({5s, [time] { return time->load(); }, [releases] { ++*releases; }});
    TaskBoard board;

    ListingRelease::later(board, pace, bigListing());
    ASSERT_TRUE(board.waitForAll(patientMs));
    EXPECT_EQ(*releases, 1);

    // Within the interval: owed, and its worker waits for the pace.
    ListingRelease::later(board, pace, bigListing());
    EXPECT_EQ(*releases, 1);

    // Once the interval has passed, the next letting-go pays what was owed, even of a listing
    // still shown elsewhere (which by itself owes nothing).
    time->store(time->load() + 5s);
    const std::shared_ptr<const void> shown = bigListing();
    ListingRelease::later(board, pace, shown);
    ASSERT_TRUE(board.waitForAll(patientMs));
    EXPECT_EQ(*releases, 2);
    EXPECT_EQ(pace.releaseWhenDue(), std::nullopt);
    EXPECT_EQ(*releases, 2);
}

// A big listing whose freeing waits until the test lets it go on: the release that drops it is held
// before it can ask for anything.
class HeldListing {
public:
    static std::shared_ptr<const void> make(const std::shared_ptr<HeldListing>& held)
    {
        return std::shared_ptr<const void>(new std::vector<int>(1000, 7), [held](const void* listing) {
            std::unique_lock lock(held->m_mutex);
            held->m_freeing = true;
            held->m_changed.notify_all();
            held->m_changed.wait(lock, [&] { return held->m_goOn; });
            delete static_cast<const std::vector<int>*>(listing);
        });
    }

    bool freeing()
    {
        std::lock_guard lock(m_mutex);
        return m_freeing;
    }

    void goOn()
    {
        std::lock_guard lock(m_mutex);
        m_goOn = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_freeing = false;
    bool m_goOn = false;
};

TEST(ListingRelease, WhatAnOlderReleaseFreesAfterTheNewerOneHasLookedIsPaidOnceTheIntervalHasPassed)
{
    using Time = PacedMemoryRelease::Clock::time_point;
    struct Case {
        const char* name;
        // The newer listing is still shown elsewhere, so its release owes nothing; otherwise it
        // owes one, and the pace is due for it.
        bool newerStillShown;
        int paidAtOnce;
    };
    const Case cases[] = {
        {"the newer listing still shown elsewhere", true, 1},
        {"the newer release paid at once", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pace's clock stands behind the real one: a worker waiting for it comes back at once
        // and looks again, so it sees the clock the test moves. The clock is read only while a
        // release is owed.
        const auto time = std::make_shared<std::atomic<Time>>(PacedMemoryRelease::Clock::now() - 1h);
        const auto owedLookedAt = std::make_shared<std::atomic<int>>(0);
        const auto releases = std::make_shared<std::atomic<int>>(0);
        PacedMemoryRelease pace({5s,
                                 [time, owedLookedAt] {
                                     ++*owedLookedAt;
                                     return time->load();
                                 },
                                 [releases] { ++*releases; }});
        TaskBoard board;

        ListingRelease::later(board, pace, bigListing());
        ASSERT_TRUE(board.waitForAll(patientMs));
        ASSERT_EQ(*releases, 1);
        if (!c.newerStillShown)
            time->store(time->load() + 5s);

        // The older release is held while it frees its listing, and the newer one, which stopped
        // it, lets go of its own meanwhile.
        const auto older = std::make_shared<HeldListing>();
        ListingRelease::later(board, pace, HeldListing::make(older));
        ASSERT_TRUE(waitUntil([&] { return older->freeing(); }));
        std::shared_ptr<const void> newer = bigListing();
        const std::weak_ptr<const void> newerHeld = newer;
        ListingRelease::later(board, pace, c.newerStillShown ? newer : std::exchange(newer, nullptr));
        ASSERT_TRUE(waitUntil([&] { return newerHeld.use_count() == (c.newerStillShown ? 1 : 0); }));

        // Then the older listing is freed: what it held is owed, within the interval.
        const int lookedAt = *owedLookedAt;
        older->goOn();
        ASSERT_TRUE(waitUntil([&] { return *owedLookedAt > lookedAt && *releases == c.paidAtOnce; }));
        EXPECT_EQ(*releases, c.paidAtOnce);

        // Once the interval has passed, it is paid, whichever release ended first.
        time->store(time->load() + 5s);
        ASSERT_TRUE(board.waitForAll(patientMs));
        EXPECT_EQ(*releases, 2);
        EXPECT_EQ(pace.releaseWhenDue(), std::nullopt);
        EXPECT_EQ(*releases, 2);
    }
}

TEST(ListingRelease, AListingStillShownElsewhereIsNotReleased)
{
    const auto releases = std::make_shared<std::atomic<int>>(0);
    PacedMemoryRelease pace({5s, {}, [releases] { ++*releases; }});
    TaskBoard board;
    const std::shared_ptr<const void> shown = bigListing();
    ListingRelease::later(board, pace, shown);
    ASSERT_TRUE(board.waitForAll(patientMs));
    EXPECT_EQ(*releases, 0);
    EXPECT_EQ(shown.use_count(), 1);
}

} // namespace

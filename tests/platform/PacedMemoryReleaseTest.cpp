#include "platform/PacedMemoryRelease.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using PaceClock = PacedMemoryRelease::Clock;

// A pace on a clock the test moves, counting its releases.
struct PaceRig {
    std::shared_ptr<PaceClock::time_point> time = std::make_shared<PaceClock::time_point>(PaceClock::time_point{} + 1h);
    std::shared_ptr<int> releases = std::make_shared<int>(0);
    PacedMemoryRelease pace{
        PacedMemoryRelease::Options{5s, [time = time] { return *time; }, [releases = releases] { ++*releases; }}};
};

TEST(PacedMemoryRelease, NothingIsReleasedUnlessAskedFor)
{
    PaceRig rig;
    EXPECT_EQ(rig.pace.releaseWhenDue(), std::nullopt);
    EXPECT_EQ(*rig.releases, 0);
}

TEST(PacedMemoryRelease, ABurstOfAsksIsReleasedOnceAtOnceAndOnceWhenTheIntervalHasPassed)
{
    PaceRig rig;
    const PaceClock::time_point start = *rig.time;
    rig.pace.ask();
    EXPECT_EQ(rig.pace.releaseWhenDue(), std::nullopt);
    EXPECT_EQ(*rig.releases, 1);

    // Listing after listing let go of within the interval: owed, not paid yet.
    for (int i = 1; i <= 10; ++i) {
        *rig.time = start + i * 300ms;
        rig.pace.ask();
        EXPECT_EQ(rig.pace.releaseWhenDue(), start + 5s) << i;
    }
    EXPECT_EQ(*rig.releases, 1);

    *rig.time = start + 5s;
    EXPECT_EQ(rig.pace.releaseWhenDue(), std::nullopt);
    EXPECT_EQ(*rig.releases, 2);
    // Paid: nothing owed any more, however late it is asked again whether one is due.
    *rig.time = start + 1min;
    EXPECT_EQ(rig.pace.releaseWhenDue(), std::nullopt);
    EXPECT_EQ(*rig.releases, 2);
}

TEST(PacedMemoryRelease, AnAskLongAfterTheLastReleaseIsPaidAtOnce)
{
    PaceRig rig;
    rig.pace.ask();
    EXPECT_EQ(rig.pace.releaseWhenDue(), std::nullopt);
    *rig.time += 6s;
    rig.pace.ask();
    EXPECT_EQ(rig.pace.releaseWhenDue(), std::nullopt);
    EXPECT_EQ(*rig.releases, 2);
    // The interval counts from that second release.
    *rig.time += 4s;
    rig.pace.ask();
    EXPECT_EQ(rig.pace.releaseWhenDue(), *rig.time + 1s);
    EXPECT_EQ(*rig.releases, 2);
}

} // namespace

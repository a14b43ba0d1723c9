#include "core/TaskBoard.h"
#include "platform/PacedMemoryRelease.h"
#include "ui/browser/ListingRelease.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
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

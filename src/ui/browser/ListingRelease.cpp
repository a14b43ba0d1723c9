#include "ui/browser/ListingRelease.h"

#include "core/TaskBoard.h"
#include "platform/PacedMemoryRelease.h"

#include <condition_variable>
#include <mutex>

namespace ListingRelease {

void later(TaskBoard& tasks, PacedMemoryRelease& pace, std::shared_ptr<const void> listing)
{
    if (!listing)
        return;
    // Its own key among the clean-ups: 0 is the catalog check's, -1 and -2 the start's names and
    // types, drive ids a scan's names. A release that follows another stops it and takes over its
    // wait for the pace: what either let go of goes back in one release.
    constexpr int64_t releaseKey = -3;
    pace.expect();
    tasks.start(
        TaskKind::cleanup, releaseKey, TaskPriority::utility,
        [held = std::move(listing), &pace](const TaskBoard::Context& context) mutable {
            // Still shown elsewhere (another layout of the folder): the last holder frees it.
            const bool last = held.use_count() == 1;
            held.reset();
            pace.letGo(last);
            // The release this one stopped may still be freeing its listing, and asks for the
            // release only then: this one waits for that before it finds nothing owed and ends.
            if (!pace.waitForExpected(context.stop()))
                return;
            std::mutex mutex;
            std::condition_variable_any woken;
            std::unique_lock lock(mutex);
            while (const auto due = pace.releaseWhenDue()) {
                // Woken early only by a stop: a later release has taken the wait over, or the
                // program quits.
                (void)woken.wait_until(lock, context.stop(), *due, [] { return false; });
                if (context.stopRequested())
                    return;
            }
        },
        [] {});
}

} // namespace ListingRelease

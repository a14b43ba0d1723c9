#include "ui/browser/ListingRelease.h"

#include "core/TaskBoard.h"
#include "platform/MemoryRelease.h"

namespace ListingRelease {

void later(TaskBoard& tasks, std::shared_ptr<const void> listing)
{
    if (!listing)
        return;
    // Its own key among the clean-ups: 0 is the catalog check's, -1 and -2 the start's names and
    // types, drive ids a scan's names. A release that follows another leaves it to run out.
    constexpr int64_t releaseKey = -3;
    tasks.start(
        TaskKind::cleanup, releaseKey, TaskPriority::utility,
        [held = std::move(listing)](const TaskBoard::Context&) mutable {
            // Still shown elsewhere (another layout of the folder): the last holder frees it.
            const bool last = held.use_count() == 1;
            held.reset();
            if (last)
                MemoryRelease::afterLargeWork();
        },
        [] {});
}

} // namespace ListingRelease

#pragma once

#include <memory>

class PacedMemoryRelease;
class TaskBoard;

// A big folder's listing that a browser lets go of. Its hundreds of thousands of names are freed
// on a worker rather than between two frames of the GUI thread, and what they held goes back to
// the system: the allocator would otherwise keep the pages of every reading thread's arena.
namespace ListingRelease {

// Below this many entries a listing is freed where it is dropped: the pages it holds are few.
inline constexpr std::size_t fromEntries = 20000;

// Drops `listing` on a worker, then gives the freed memory back through `pace` when this was its
// last holder: at once, or once the pace allows when another listing's release ran just before.
// `pace` is the coordinator's, shared by every browser, and outlives the board's workers.
void later(TaskBoard& tasks, PacedMemoryRelease& pace, std::shared_ptr<const void> listing);

} // namespace ListingRelease

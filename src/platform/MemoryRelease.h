#pragma once

// Giving memory back to the system after work that allocated and freed a great deal: the
// allocator otherwise keeps freed pages in its arenas (one per thread that allocated), and the
// process stays at its peak for as long as it runs.
namespace MemoryRelease {

// Returns the free pages of every arena to the system. Not cheap: on fragmented arenas it was
// measured at 85–800 ms for 200 MB, most of it in madvise, and since each arena stays locked while
// it is gone through, an allocation on the GUI thread meanwhile waited up to 80 ms (6 ms without
// a release running). Call it off the GUI thread, once a large piece of work has ended, and not
// more often than that work ends.
void afterLargeWork();

} // namespace MemoryRelease

#pragma once

// Giving memory back to the system after work that allocated and freed a great deal: the
// allocator otherwise keeps freed pages in its arenas (one per thread that allocated), and the
// process stays at its peak for as long as it runs.
namespace MemoryRelease {

// Returns the free pages of every arena to the system. Takes a few milliseconds per hundred
// megabytes held; call it off the GUI thread, once a large piece of work has ended.
void afterLargeWork();

} // namespace MemoryRelease

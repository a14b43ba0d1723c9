/*
 * Has glibc trim its heaps, keeping no spare space on top.
 */
#include "platform/MemoryRelease.h"

#include <malloc.h>

namespace MemoryRelease {

void afterLargeWork()
{
    ::malloc_trim(0);
}

} // namespace MemoryRelease

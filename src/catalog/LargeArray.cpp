#include "catalog/LargeArray.h"

#include <sys/mman.h>

#include <cstdint>

void adviseLargePages(const void* data, std::size_t bytes)
{
    constexpr std::uintptr_t large = std::uintptr_t(2) << 20;
    // Only whole large pages inside the block: the advice must not reach memory beside it.
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + large - 1) & ~(large - 1);
    const std::uintptr_t end = (begin + bytes) & ~(large - 1);
    if (data == nullptr || end <= first)
        return;
    // A refusal (no large pages on this system) leaves the ordinary pages.
    (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

#include "catalog/LargeArray.h"

#include <sys/mman.h>

#include <cstdint>
#include <fstream>

namespace {

// The system's large page: 2 MiB on x86-64 and on arm64 with 4 KiB pages, 32 MiB with 16 KiB
// pages, 512 MiB with 64 KiB pages.
std::uintptr_t largePageBytes()
{
    static const std::uintptr_t bytes = [] {
        std::uintptr_t read = 0;
        std::ifstream("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size") >> read;
        // Without the file (no large pages) the advice is refused anyway.
        return read != 0 && (read & (read - 1)) == 0 ? read : std::uintptr_t(2) << 20;
    }();
    return bytes;
}

} // namespace

void adviseLargePages(const void* data, std::size_t bytes)
{
    const std::uintptr_t large = largePageBytes();
    // Only whole large pages inside the block: the advice must not reach memory beside it.
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + large - 1) & ~(large - 1);
    const std::uintptr_t end = (begin + bytes) & ~(large - 1);
    if (data == nullptr || end <= first)
        return;
    // A refusal (no large pages on this system) leaves the ordinary pages.
    (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

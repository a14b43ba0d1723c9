#pragma once

#include <cstdint>
#include <string_view>

// FNV-1a, 64 bits, over the bytes as given (names are hashed as the drive stored them, never
// re-encoded). The empty text gives the offset basis.
constexpr uint64_t fnv1a64(std::string_view bytes)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

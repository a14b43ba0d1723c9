#pragma once

#include <cstdint>
#include <string_view>

// FNV-1a, 64 bits, over the bytes as given (names are hashed as the drive stored them, never
// re-encoded). The empty text gives the offset basis.
inline constexpr uint64_t fnv1a64Basis = 0xcbf29ce484222325ull;

// One byte into the hash.
constexpr uint64_t fnv1a64Step(uint64_t hash, unsigned char byte)
{
    return (hash ^ byte) * 0x100000001b3ull;
}

// The hash of `bytes`, or of what `hash` was made from followed by `bytes`.
constexpr uint64_t fnv1a64(std::string_view bytes, uint64_t hash = fnv1a64Basis)
{
    for (const char c : bytes)
        hash = fnv1a64Step(hash, static_cast<unsigned char>(c));
    return hash;
}

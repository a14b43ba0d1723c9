#pragma once

#include <cstdint>

// The 64-bit values by which the shared-copies analysis recognises a folder by its contents
// (names, sizes and structure of everything below it, not its own name) and a file by its size.
// All arithmetic wraps modulo 2^64.
namespace ContentHash {

// The 64-bit golden-ratio constant.
inline constexpr uint64_t golden = 0x9E3779B97F4A7C15ull;
// Sets a folder's value apart from a file's before its name is mixed in.
inline constexpr uint64_t folderTweak = 0xD1B54A32D192ED03ull;

// The SplitMix64 finaliser.
constexpr uint64_t mix(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The content of a file: its size alone.
constexpr uint64_t fileValue(int64_t size)
{
    return mix(static_cast<uint64_t>(size) + golden);
}

// The content of a folder from the node hashes of its direct children, summed so that their
// order does not matter. An empty folder gives mix(golden).
constexpr uint64_t folderSignature(uint64_t childHashSum, uint64_t childCount)
{
    return mix(childHashSum + (childCount + 1) * golden);
}

// A row as its parent sees it: its name (hashed) together with its content.
constexpr uint64_t fileNode(uint64_t nameHash, int64_t size)
{
    return mix((nameHash ^ fileValue(size)) + golden);
}

constexpr uint64_t folderNode(uint64_t nameHash, uint64_t signature)
{
    return mix((nameHash ^ (signature ^ folderTweak)) + golden);
}

} // namespace ContentHash

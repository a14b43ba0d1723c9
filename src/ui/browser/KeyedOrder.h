#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// Positions 0..n-1 ordered by a key taken out of each element beforehand, so a comparison never
// looks anything up or decodes anything. Keys are ranked with `<` (descending asks b < a, the
// operands swapped); elements whose keys are equal keep their positions' order in both
// directions, as a stable sort would leave them.
template <typename Key>
std::vector<uint32_t> keyedOrder(std::vector<Key> keys, bool descending)
{
    struct Ranked {
        Key key;
        uint32_t position;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        ranked.push_back({std::move(keys[i]), static_cast<uint32_t>(i)});
    keys = {};
    // std::sort with the position as the last word beats std::stable_sort's extra buffer.
    std::sort(ranked.begin(), ranked.end(), [descending](const Ranked& a, const Ranked& b) {
        if (a.key < b.key)
            return !descending;
        if (b.key < a.key)
            return descending;
        return a.position < b.position;
    });
    std::vector<uint32_t> positions;
    positions.reserve(ranked.size());
    for (const Ranked& r : ranked)
        positions.push_back(r.position);
    return positions;
}

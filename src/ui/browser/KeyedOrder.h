#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// Positions 0..n-1 ordered by a key taken out of each element beforehand, so a comparison never
// looks anything up or decodes anything. Keys are ranked with `<` (descending asks b < a, the
// operands swapped); elements whose keys are equal keep their positions' order in both
// directions, as a stable sort would leave them. With `ties`, row i of the order is marked when
// its key equals row i-1's, which is all the other direction needs (orderTheOtherWay).
//
// The pieces work on any `Ranked` record with a `position` and a key that `keyOf` reaches, so a
// sort may rank its keys where they were made (a pointer) rather than move them.

// "a before b" of keyedOrder: the key in the direction, then the position, so no two are equal.
template <typename KeyOf>
auto rankedBefore(bool descending, KeyOf keyOf)
{
    return [descending, keyOf](const auto& a, const auto& b) {
        if (keyOf(a) < keyOf(b))
            return !descending;
        if (keyOf(b) < keyOf(a))
            return descending;
        return a.position < b.position;
    };
}

// The positions of records already in rankedBefore's order, and their ties.
template <typename Ranked, typename KeyOf>
std::vector<uint32_t> rankedPositions(const std::vector<Ranked>& ranked, bool descending, KeyOf keyOf,
                                      std::vector<bool>* ties)
{
    if (ties) {
        ties->assign(ranked.size(), false);
        // Neighbours are in order already: one comparison tells a tie.
        for (std::size_t i = 1; i < ranked.size(); ++i) {
            (*ties)[i] = descending ? !(keyOf(ranked[i]) < keyOf(ranked[i - 1]))
                                    : !(keyOf(ranked[i - 1]) < keyOf(ranked[i]));
        }
    }
    std::vector<uint32_t> positions;
    positions.reserve(ranked.size());
    for (const Ranked& r : ranked)
        positions.push_back(r.position);
    return positions;
}

template <typename Key>
std::vector<uint32_t> keyedOrder(std::vector<Key> keys, bool descending, std::vector<bool>* ties = nullptr)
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
    const auto keyOf = [](const Ranked& r) -> const Key& { return r.key; };
    // std::sort with the position as the last word beats std::stable_sort's extra buffer.
    std::sort(ranked.begin(), ranked.end(), rankedBefore(descending, keyOf));
    return rankedPositions(ranked, descending, keyOf, ties);
}

// The order keyedOrder gives in the other direction, from one direction's order and ties: the
// runs of equal keys in reverse, each run's positions still rising. `ties` becomes the new
// order's. Both must be of one size.
inline std::vector<uint32_t> orderTheOtherWay(const std::vector<uint32_t>& order, std::vector<bool>& ties)
{
    std::vector<uint32_t> turned;
    turned.reserve(order.size());
    std::vector<bool> turnedTies;
    turnedTies.reserve(order.size());
    std::size_t end = order.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && ties[start])
            --start;
        for (std::size_t i = start; i < end; ++i) {
            turnedTies.push_back(i != start);
            turned.push_back(order[i]);
        }
        end = start;
    }
    ties = std::move(turnedTies);
    return turned;
}

#include "catalog/HeldSearch.h"

#include "catalog/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

struct SearchRange {
    uint32_t drive;
    std::size_t from;
    std::size_t to;
    int64_t firstId;
    int64_t lastId;
};

// A range read to its end or to its share of the hits.
struct ReadRange {
    int64_t lastId;
    std::size_t hits;
};

} // namespace

std::optional<std::vector<HeldHit>> findHeld(const std::vector<std::shared_ptr<const NameIndex>>& indexes,
                                             const std::vector<std::string>& terms, std::size_t max,
                                             const std::function<bool()>& stopped, std::size_t rangeEntries)
{
    if (max == 0 || terms.empty())
        return std::vector<HeldHit>{};
    rangeEntries = std::max<std::size_t>(rangeEntries, 1);
    std::vector<SearchRange> ranges;
    for (std::size_t d = 0; d < indexes.size(); ++d) {
        const NameIndex& index = *indexes[d];
        for (std::size_t from = 0; from < index.size(); from += rangeEntries) {
            const std::size_t to = std::min(index.size(), from + rangeEntries);
            ranges.push_back({uint32_t(d), from, to, index.idAt(from), index.idAt(to - 1)});
        }
    }
    // Earliest first, so that the ranges whose hits come first in the list are read first.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const SearchRange& a, const SearchRange& b) { return a.firstId < b.firstId; });

    std::vector<std::vector<uint32_t>> found(ranges.size());
    std::vector<ReadRange> read;
    std::mutex readMutex;
    std::atomic<bool> halted{false};
    forEachInParallel(ranges.size(), [&](std::size_t i) {
        if (halted.load(std::memory_order_relaxed))
            return;
        if (stopped && stopped()) {
            halted = true;
            return;
        }
        const SearchRange& range = ranges[i];
        // Hits of ranges wholly before this one come first in the list: this range only needs
        // what they leave.
        std::size_t before = 0;
        {
            std::lock_guard lock(readMutex);
            for (const ReadRange& done : read) {
                if (done.lastId < range.firstId)
                    before += done.hits;
            }
        }
        if (before >= max)
            return;
        std::optional<std::vector<uint32_t>> positions =
            indexes[range.drive]->findAt(terms, max - before, stopped, range.from, range.to);
        if (!positions) {
            halted = true;
            return;
        }
        found[i] = std::move(*positions);
        std::lock_guard lock(readMutex);
        read.push_back({range.lastId, found[i].size()});
    });
    if (halted)
        return std::nullopt;

    std::vector<HeldHit> hits;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const NameIndex& index = *indexes[ranges[i].drive];
        for (uint32_t position : found[i])
            hits.push_back({ranges[i].drive, position, index.idAt(position)});
    }
    std::sort(hits.begin(), hits.end(), [](const HeldHit& a, const HeldHit& b) { return a.id < b.id; });
    if (hits.size() > max)
        hits.resize(max);
    return hits;
}

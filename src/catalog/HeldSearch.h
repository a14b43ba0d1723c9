#pragma once

#include "catalog/NameIndex.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A search over the names held in memory, spread over the usable cores by drive and by range of
// entries. Each thread scans the range it takes next (the catalog's earliest ranges first); a
// range is left unread once ranges of lower ids have found every hit asked for, so a common term
// costs a few ranges, not every drive.
struct HeldHit {
    // Position of the drive's index among the indexes searched, and of the entry in it.
    uint32_t drive = 0;
    uint32_t position = 0;
    int64_t id = 0;
    friend bool operator==(const HeldHit&, const HeldHit&) = default;
};

// Entries per range: a few megabytes of names, small enough that busy cores share the work evenly.
inline constexpr std::size_t heldSearchRange = std::size_t(1) << 17;

// The first `max` entries in id order (the catalog's order, across drives too) whose names hold
// every term, as one pass over the drives one after another finds them. Terms must be plain
// (NameIndex::isPlain). Gives nothing when `stopped` answers true; it is asked from every thread.
std::optional<std::vector<HeldHit>> findHeld(const std::vector<std::shared_ptr<const NameIndex>>& indexes,
                                             const std::vector<std::string>& terms, std::size_t max,
                                             const std::function<bool()>& stopped,
                                             std::size_t rangeEntries = heldSearchRange);

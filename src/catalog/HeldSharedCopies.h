#pragma once

#include "catalog/NameIndex.h"
#include "catalog/SharedItem.h"

#include <cstdint>
#include <memory>
#include <vector>

// The shared-copies analysis over drives whose entries are held in memory: the same items, in
// the same order, as SharedCopiesFinder fed these drives' rows in id order. The drives are
// hashed side by side, and their candidates grouped in parts by the top bits of their group
// value (equal values always fall in one part), one part at a time per thread.
namespace HeldSharedCopies {

// `drives` in drive order. At most `limit` items, places with empty paths. Throws
// std::length_error past the reach of 32-bit row positions, as the finder does.
std::vector<SharedItem> find(const std::vector<std::shared_ptr<const NameIndex>>& drives, int64_t limit,
                             int64_t minimumSize);

} // namespace HeldSharedCopies

#pragma once

#include "ui/browser/BrowserSort.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The row of each entry of a listing, by id, worked out with the listing on the worker so the main
// thread finds a row without looking through every entry. The catalog gives a folder's entries
// in id order, so an id is found by halving the entries themselves and no index is built; entries
// in another order get one.
class ListingRows {
public:
    ListingRows() = default;
    explicit ListingRows(const BrowserListing& listing);

    std::optional<int> row(const BrowserListing& listing, int64_t id) const;

private:
    // Position -> row.
    std::vector<uint32_t> m_rowOf;
    // (id, position), by id; empty while the entries themselves ascend by id.
    std::vector<std::pair<int64_t, uint32_t>> m_byId;
};

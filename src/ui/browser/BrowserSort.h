#pragma once

#include "catalog/Entry.h"

#include <cstdint>
#include <memory>
#include <stop_token>
#include <vector>

// The detail table's columns, in their order, which are also its sort keys.
enum class BrowserColumn { name, size, kind, created, modified };

struct BrowserSortKey {
    BrowserColumn column = BrowserColumn::size;
    bool descending = true;
    friend bool operator==(const BrowserSortKey&, const BrowserSortKey&) = default;
};

// The first key decides, each later one breaks the ties of those before; what is still tied
// keeps the catalog's order. Starts as Size, largest first.
using BrowserSortOrder = std::vector<BrowserSortKey>;
inline BrowserSortOrder initialBrowserSortOrder()
{
    return {BrowserSortKey{BrowserColumn::size, true}};
}

// How a new column starts when its header is first clicked: ascending.
inline constexpr bool browserColumnStartsDescending = false;

// A folder's listing: its entries as the catalog gave them, and the order they are shown in. A
// new order shares the entries: sorting a big folder moves only numbers.
struct BrowserListing {
    std::shared_ptr<const std::vector<Entry>> entries;
    // Row -> position among the entries.
    std::vector<uint32_t> order;
    // Row i's key equals row i-1's under the one key that made the order; empty where no sort
    // keeps them (the detail table's).
    std::vector<bool> tiedWithPrevious;
    // Only the first rows are in their final order, the rest in the catalog's: what a big folder
    // shows while its whole sort is still running.
    bool partial = false;

    std::size_t size() const { return order.size(); }
    const Entry& at(std::size_t row) const { return (*entries)[order[row]]; }
};

// The listing of `catalogOrder` sorted by `order`: names and kinds compare as bytes ("Z" before
// "a"), sizes as integers, dates as times with an undated entry before every dated one; what is
// still tied keeps the catalog's order. The keys are taken out once, before sorting. Gives an
// empty listing when `stop` is asked for meanwhile.
BrowserListing sortedListing(std::vector<Entry> catalogOrder, const BrowserSortOrder& order,
                             std::stop_token stop = {});
// The same, sharing the entries.
BrowserListing sortedListing(std::shared_ptr<const std::vector<Entry>> entries, const BrowserSortOrder& order,
                             std::stop_token stop = {});
// The same entries in another order; ties fall back to the catalog's order, not the old one.
BrowserListing resortedListing(const BrowserListing& listing, const BrowserSortOrder& order,
                               std::stop_token stop = {});
// A listing of `entries` whose first rows are `first`, in that order, and the rest in the catalog's
// order, marked partial.
BrowserListing partialListing(std::shared_ptr<const std::vector<Entry>> entries, const std::vector<uint32_t>& first);
// The listing of `entries` whose first `rows` rows are those of sortedListing, in its order, and
// the rest in the catalog's order, marked partial: the top of a big folder at once, without
// sorting every entry. Empty when `stop` is asked for meanwhile.
BrowserListing firstRowsListing(std::shared_ptr<const std::vector<Entry>> entries, const BrowserSortOrder& order,
                                std::size_t rows, std::stop_token stop = {});

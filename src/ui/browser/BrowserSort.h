#pragma once

#include "catalog/Entry.h"

#include <cstdint>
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

// A folder's listing: its entries in the order shown, and where each stood in the catalog's order.
struct BrowserListing {
    std::vector<Entry> items;
    std::vector<uint32_t> catalogRank;
};

// The listing of `catalogOrder` sorted by `order`: names and kinds compare as bytes ("Z" before
// "a"), sizes as integers, dates as times with an undated entry before every dated one. The keys
// are taken out once, before sorting. Gives an empty listing when `stop` is asked for meanwhile.
BrowserListing sortedListing(std::vector<Entry> catalogOrder, const BrowserSortOrder& order,
                             std::stop_token stop = {});
// The same listing in another order; ties fall back to the catalog's order, not the old one.
BrowserListing resortedListing(const BrowserListing& listing, const BrowserSortOrder& order,
                               std::stop_token stop = {});

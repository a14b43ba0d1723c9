/*
 * Orders entries without moving them: a listing shares one entries vector and carries a separate
 * list of positions into it, so sorting again only builds new positions. Each sort first gathers
 * the wanted keys into columns, then compares positions through those columns, with the position
 * itself settling ties. firstRowsListing ranks just the leading rows and has partialListing append
 * the rest in catalog order. Stop requests are looked at between these phases, not during them,
 * and a stopped call returns a default listing.
 */
#include "ui/browser/BrowserSort.h"

#include "ui/browser/KeyedOrder.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <variant>

namespace {

// One sort key taken out of every entry, by position.
using KeyColumn = std::variant<std::vector<std::string_view>, std::vector<int64_t>, std::vector<double>>;

// Text keys are views into the entries' own strings, so a column is usable only while `items`
// lives and stays unchanged.
KeyColumn keyColumn(const std::vector<Entry>& items, BrowserColumn column)
{
    switch (column) {
    case BrowserColumn::name:
    case BrowserColumn::kind: {
        std::vector<std::string_view> keys;
        keys.reserve(items.size());
        for (const Entry& e : items)
            keys.emplace_back(column == BrowserColumn::name ? e.name : e.kindDesc);
        return keys;
    }
    case BrowserColumn::size: {
        std::vector<int64_t> keys;
        keys.reserve(items.size());
        for (const Entry& e : items)
            keys.push_back(e.size);
        return keys;
    }
    case BrowserColumn::created:
    case BrowserColumn::modified: {
        std::vector<double> keys;
        keys.reserve(items.size());
        for (const Entry& e : items)
            keys.push_back((column == BrowserColumn::created ? e.createdSortKey() : e.modifiedSortKey()).secondsSince1970);
        return keys;
    }
    }
    // A value outside the enum gives every entry the same key, which leaves the order to the next
    // key or to the position.
    return std::vector<int64_t>(items.size(), 0);
}

// -1, 0 or 1 for the entries at positions a and b.
int compareAt(const KeyColumn& keys, std::size_t a, std::size_t b)
{
    return std::visit(
        [a, b](const auto& column) -> int {
            // string_view compares as char_traits<char> does: byte by byte, unsigned.
            if (column[a] < column[b])
                return -1;
            if (column[b] < column[a])
                return 1;
            return 0;
        },
        keys);
}

struct SortKeys {
    std::vector<KeyColumn> columns;
    std::vector<bool> descending;

    SortKeys(const std::vector<Entry>& items, const BrowserSortOrder& order)
    {
        for (const BrowserSortKey& key : order) {
            columns.push_back(keyColumn(items, key.column));
            descending.push_back(key.descending);
        }
    }

    // The whole order: the keys in turn, then the catalog's, so no two positions are equal.
    bool before(uint32_t a, uint32_t b) const
    {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const int c = compareAt(columns[k], a, b);
            // Descending reverses the key comparison alone; the tie-break below keeps its
            // direction.
            if (c != 0)
                return descending[k] ? c > 0 : c < 0;
        }
        // Two entries of equal size at positions 3 and 7 stay in that order whether size ascends
        // or descends. Since distinct positions never tie, the unstable std::sort and
        // std::partial_sort still give one definite result.
        return a < b;
    }
};

BrowserListing sortBy(std::shared_ptr<const std::vector<Entry>> entries, const BrowserSortOrder& order,
                      std::stop_token stop)
{
    const std::vector<Entry>& items = *entries;
    const SortKeys sortKeys(items, order);
    const std::vector<KeyColumn>& keys = sortKeys.columns;
    const std::vector<bool>& descending = sortKeys.descending;
    if (stop.stop_requested())
        return {};
    BrowserListing sorted;
    // A single key's column type is resolved once for the whole sort, whereas compareAt resolves
    // it again at each comparison.
    if (keys.size() == 1) {
        sorted.order = std::visit([&](const auto& column) { return keyedOrder(column, descending.front()); },
                                  keys.front());
    } else {
        // An empty sort order comes this way too: `before` then compares positions alone, and the
        // catalog order stands.
        sorted.order.resize(items.size());
        std::iota(sorted.order.begin(), sorted.order.end(), 0u);
        std::sort(sorted.order.begin(), sorted.order.end(),
                  [&](uint32_t a, uint32_t b) { return sortKeys.before(a, b); });
    }
    if (stop.stop_requested())
        return {};
    // Moving the pointer leaves the vector where it is, so `items` and the key views still refer
    // to live entries.
    sorted.entries = std::move(entries);
    return sorted;
}

} // namespace

BrowserListing sortedListing(std::vector<Entry> catalogOrder, const BrowserSortOrder& order, std::stop_token stop)
{
    return sortBy(std::make_shared<const std::vector<Entry>>(std::move(catalogOrder)), order, std::move(stop));
}

BrowserListing sortedListing(std::shared_ptr<const std::vector<Entry>> entries, const BrowserSortOrder& order,
                             std::stop_token stop)
{
    if (!entries)
        return {};
    return sortBy(std::move(entries), order, std::move(stop));
}

BrowserListing resortedListing(const BrowserListing& listing, const BrowserSortOrder& order, std::stop_token stop)
{
    if (!listing.entries)
        return {};
    // The shared entries are still in catalog order, whatever order the listing shows, so ties
    // fall as in a fresh sort and the given listing is left unchanged.
    return sortBy(listing.entries, order, std::move(stop));
}

// Makes a complete order out of a ranked beginning: with five entries and `first` = {3, 1} the
// result is 3, 1, 0, 2, 4. The positions in `first` must be distinct and below the number of
// entries; neither is checked, and a repeated one would appear twice.
BrowserListing partialListing(std::shared_ptr<const std::vector<Entry>> entries, const std::vector<uint32_t>& first)
{
    BrowserListing listing;
    // Set before the null test, so even a listing without entries is marked partial.
    listing.partial = true;
    if (!entries)
        return listing;
    const std::size_t n = entries->size();
    listing.order.reserve(n);
    listing.order.assign(first.begin(), first.end());
    std::vector<bool> placed(n, false);
    for (const uint32_t p : first)
        placed[p] = true;
    for (std::size_t p = 0; p < n; ++p) {
        if (!placed[p])
            listing.order.push_back(static_cast<uint32_t>(p));
    }
    listing.entries = std::move(entries);
    return listing;
}

BrowserListing firstRowsListing(std::shared_ptr<const std::vector<Entry>> entries, const BrowserSortOrder& order,
                                std::size_t rows, std::stop_token stop)
{
    if (!entries)
        return {};
    const std::size_t n = entries->size();
    const SortKeys sortKeys(*entries, order);
    if (stop.stop_requested())
        return {};
    // The whole order ranks keys as sortBy's does, positions last, so its first rows are these.
    std::vector<uint32_t> candidates(n);
    std::iota(candidates.begin(), candidates.end(), 0u);
    // Asking for more rows than there are entries ranks them all; the result is still marked
    // partial.
    const std::size_t first = std::min(rows, n);
    std::partial_sort(candidates.begin(), candidates.begin() + std::ptrdiff_t(first), candidates.end(),
                      [&](uint32_t a, uint32_t b) { return sortKeys.before(a, b); });
    if (stop.stop_requested())
        return {};
    // partial_sort leaves everything after the first rows in no particular order, so that tail is
    // dropped and partialListing rebuilds it by position.
    candidates.resize(first);
    return partialListing(std::move(entries), candidates);
}

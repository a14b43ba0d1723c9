/*
 * Answers which row an id stands in with two steps: the id gives the entry's position in
 * `entries`, and the position gives the row. Both tables are built once from one listing, so a
 * lookup has to be given that same listing.
 */
#include "ui/browser/ListingRows.h"

#include <algorithm>
#include <climits>

ListingRows::ListingRows(const BrowserListing& listing)
{
    if (!listing.entries)
        return;
    const std::vector<Entry>& entries = *listing.entries;
    // An entry the order leaves out keeps 0, which row() unmasks by following `order` back. With
    // three entries and order {2, 0} this becomes {1, 0, 0}: position 1 claims row 0, but that row
    // holds position 2.
    m_rowOf.assign(entries.size(), 0);
    for (std::size_t row = 0; row < listing.order.size(); ++row)
        m_rowOf[listing.order[row]] = static_cast<uint32_t>(row);
    const bool ascending = std::adjacent_find(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
                               return a.id >= b.id;
                           }) == entries.end();
    if (ascending)
        return;
    m_byId.reserve(entries.size());
    for (std::size_t p = 0; p < entries.size(); ++p)
        m_byId.emplace_back(entries[p].id, static_cast<uint32_t>(p));
    std::sort(m_byId.begin(), m_byId.end());
}

std::optional<int> ListingRows::row(const BrowserListing& listing, int64_t id) const
{
    if (!listing.entries || m_rowOf.size() != listing.entries->size())
        return std::nullopt;
    std::optional<std::size_t> position;
    if (m_byId.empty()) {
        const std::vector<Entry>& entries = *listing.entries;
        const auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                         [](const Entry& e, int64_t wanted) { return e.id < wanted; });
        if (it != entries.end() && it->id == id)
            position = std::size_t(it - entries.begin());
    } else {
        // Position 0 sorts before any other, so the search lands on the first pair of this id.
        const auto it = std::lower_bound(m_byId.begin(), m_byId.end(), std::pair<int64_t, uint32_t>(id, 0));
        if (it != m_byId.end() && it->first == id)
            position = it->second;
    }
    // A partial listing holds every entry too; a listing stopped half way may not.
    if (!position || m_rowOf[*position] >= listing.order.size() || listing.order[m_rowOf[*position]] != *position)
        return std::nullopt;
    return static_cast<int>(m_rowOf[*position]);
}

#include "ui/browser/BrowserSort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Entry sortable(int64_t id, std::string name, int64_t size, std::optional<double> created = {},
               std::string kind = "JPEG image")
{
    Entry e;
    e.id = id;
    e.name = std::move(name);
    e.size = size;
    if (created)
        e.created = Date{*created};
    e.kindDesc = std::move(kind);
    return e;
}

std::vector<int64_t> order(const BrowserListing& listing)
{
    std::vector<int64_t> ids;
    for (std::size_t row = 0; row < listing.size(); ++row)
        ids.push_back(listing.at(row).id);
    return ids;
}

TEST(BrowserSortTest, EachColumnSortsByItsOwnKey)
{
    // In catalog order: ids 1 to 5.
    const std::vector<Entry> folder{
        sortable(1, "apple", 30, 200.0, "Folder"),
        sortable(2, "Zebra", 10, std::nullopt, "JPEG image"),
        sortable(3, "\xC3\xA9t\xC3\xA9", 30, -5.0, "PDF document"), // "été": bytes above ASCII
        sortable(4, "Apple", 50, 100.0, "JPEG image"),
        sortable(5, "b", 0, std::nullopt, "Folder"),
    };
    const struct Case {
        BrowserSortOrder by;
        std::vector<int64_t> expected;
    } cases[] = {
        // Byte order: upper case before lower case, UTF-8 lead bytes last.
        {{{BrowserColumn::name, false}}, {4, 2, 1, 5, 3}},
        {{{BrowserColumn::name, true}}, {3, 5, 1, 2, 4}},
        // The initial order; equal sizes keep the catalog's order.
        {initialBrowserSortOrder(), {4, 1, 3, 2, 5}},
        {{{BrowserColumn::size, false}}, {5, 2, 1, 3, 4}},
        // Undated entries come before every dated one, even one before 1970.
        {{{BrowserColumn::created, false}}, {2, 5, 3, 4, 1}},
        {{{BrowserColumn::kind, false}}, {1, 5, 2, 4, 3}},
        // A second key breaks the ties of the first.
        {{{BrowserColumn::kind, false}, {BrowserColumn::size, true}}, {1, 5, 4, 2, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(order(sortedListing(folder, c.by)), c.expected) << static_cast<int>(c.by.front().column);
    }
}

TEST(BrowserSortTest, SortingAgainBreaksTiesByTheCatalogsOrderNotTheOldOne)
{
    const std::vector<Entry> folder{sortable(1, "x", 5), sortable(2, "a", 5), sortable(3, "m", 7)};
    const BrowserListing byName = sortedListing(folder, {{BrowserColumn::name, true}});
    ASSERT_EQ(order(byName), (std::vector<int64_t>{1, 3, 2}));
    const BrowserListing bySize = resortedListing(byName, {{BrowserColumn::size, false}});
    EXPECT_EQ(order(bySize), (std::vector<int64_t>{1, 2, 3}));
    // The new order shares the entries.
    EXPECT_EQ(bySize.entries, byName.entries);
    EXPECT_EQ(bySize.order, (std::vector<uint32_t>{0, 1, 2}));
}

TEST(BrowserSortTest, AStoppedSortGivesNothing)
{
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(sortedListing({sortable(1, "a", 1)}, initialBrowserSortOrder(), stop.get_token()).size() == 0);
}

} // namespace

#include "ui/browser/BrowserSort.h"

#include "support/Numbered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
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

TEST(BrowserSortTest, TheFirstRowsAreTheWholeSortsFirstRowsAndTheRestFollowInTheCatalogsOrder)
{
    // Many ties in every key, undated entries, upper and lower case: ties must fall as the whole
    // sort breaks them.
    auto folder = std::make_shared<std::vector<Entry>>();
    for (int i = 0; i < 300; ++i) {
        std::optional<double> created;
        if (i % 4 != 0)
            created = double(i % 9) * 100;
        folder->push_back(sortable(10 + 3 * i, numbered(i % 2 ? "a" : "B", i % 13), i % 11,
                                   created, i % 3 == 0 ? "Folder" : "JPEG image"));
    }
    const std::shared_ptr<const std::vector<Entry>> entries = folder;
    std::vector<BrowserSortOrder> orders;
    for (const BrowserColumn column : {BrowserColumn::name, BrowserColumn::size, BrowserColumn::kind,
                                       BrowserColumn::created, BrowserColumn::modified}) {
        orders.push_back({{column, false}});
        orders.push_back({{column, true}});
    }
    orders.push_back({{BrowserColumn::kind, true}, {BrowserColumn::size, false}});
    for (const BrowserSortOrder& by : orders) {
        SCOPED_TRACE(static_cast<int>(by.front().column) * 2 + by.front().descending);
        const std::vector<int64_t> whole = order(sortedListing(entries, by));
        const BrowserListing first = firstRowsListing(entries, by, 40);
        EXPECT_TRUE(first.partial);
        EXPECT_EQ(first.entries, entries);
        const std::vector<int64_t> shown = order(first);
        ASSERT_EQ(shown.size(), whole.size());
        EXPECT_EQ(std::vector<int64_t>(shown.begin(), shown.begin() + 40),
                  std::vector<int64_t>(whole.begin(), whole.begin() + 40));
        // Every other entry once, in the catalog's order (ids rise with it here).
        const std::vector<int64_t> rest(shown.begin() + 40, shown.end());
        EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
        std::vector<int64_t> all = shown;
        std::sort(all.begin(), all.end());
        EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    }
    // More first rows than entries: the whole sort.
    EXPECT_EQ(order(firstRowsListing(entries, initialBrowserSortOrder(), 1000)),
              order(sortedListing(entries, initialBrowserSortOrder())));
}

TEST(BrowserSortTest, AStoppedSortGivesNothing)
{
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(sortedListing({sortable(1, "a", 1)}, initialBrowserSortOrder(), stop.get_token()).size() == 0);
}

} // namespace

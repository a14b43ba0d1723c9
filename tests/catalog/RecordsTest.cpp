/*
 * Checks the catalog's plain record types for equality, hashing, sort keys and the text identities
 * built from their fields, without opening a database. A shared sample drive is the baseline:
 * tests copy it, change one field and compare the copies. Other tests build small values in place
 * and compare the derived strings with literals.
 */
#include "catalog/Drive.h"
#include "catalog/DriveGroup.h"
#include "catalog/Duplicates.h"
#include "catalog/Entry.h"
#include "catalog/SearchResult.h"
#include "catalog/SharedItem.h"
#include "catalog/SidebarItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

namespace {

// Label, color and last scan date are left unset, and the tests rely on that when they set them.
// Two calls give equal drives, so a second call serves as an independent copy.
Drive sampleDrive()
{
    Drive d;
    d.id = 3;
    d.volumeUUID = "4A1B-22C0";
    d.name = "Photos";
    d.kind = DriveKind::hdd;
    d.capacity = 2'000'000'000'000;
    d.addedAt = Date{1'700'000'000};
    d.manufacturer = Manufacturer::seagate;
    d.iconStyle = IconStyle::seagate;
    return d;
}

TEST(Records, DrivesDifferingInAnyOneFieldAreUnequal)
{
    const Drive base = sampleDrive();
    // Each copy changes one field and keeps id 3, so equality that looked at the id alone would
    // fail here.
    std::vector<Drive> variants(4, base);
    variants[0].ageNotified = 2;
    variants[1].tmNotice = "key";
    variants[2].color = "";
    variants[3].lastScanAt = Date{0};
    for (const Drive& v : variants) {
        EXPECT_NE(v, base);
        EXPECT_EQ(v.id, base.id);
    }
    Drive empty = base, absent = base;
    empty.color = "";
    EXPECT_NE(empty, absent);
    // An empty color and no color are different values, so the hash has to take in whether the
    // color is present.
    EXPECT_NE(std::hash<Drive>()(empty), std::hash<Drive>()(absent));
    EXPECT_EQ(base, sampleDrive());
    EXPECT_EQ(std::hash<Drive>()(base), std::hash<Drive>()(sampleDrive()));

    // Six drives go in, but the last equals `base`, which leaves five.
    std::unordered_set<Drive> set{base, variants[0], variants[1], variants[2], variants[3], sampleDrive()};
    EXPECT_EQ(set.size(), 5u);
}

TEST(Records, ADriveIsShownByItsLabelElseItsName)
{
    Drive d = sampleDrive();
    EXPECT_EQ(d.displayName(), "Photos");
    d.label = "Archive 2019";
    EXPECT_EQ(d.displayName(), "Archive 2019");
}

TEST(Records, EntriesWithoutADateSortFirst)
{
    Entry undated, epoch, later;
    epoch.created = Date{0};
    later.created = Date{10};
    later.modified = Date{20};
    // The list starts in the reverse of the expected order, so the sort has to move entries. An
    // undated entry sorts by the distant past, which puts it even before `Date{0}`.
    std::vector<Entry> entries{later, epoch, undated};
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.createdSortKey() < b.createdSortKey(); });
    EXPECT_EQ(entries[0], undated);
    EXPECT_EQ(entries[1], epoch);
    EXPECT_EQ(entries[2], later);
    EXPECT_EQ(undated.modifiedSortKey(), Date::distantPast());
    EXPECT_EQ(later.modifiedSortKey(), Date{20});
}

TEST(Records, DuplicateGroupIdentityJoinsNameAndSizeUnescaped)
{
    // The third value, 3, is not part of the identity. The inner parentheses keep the commas of
    // the braces from splitting the macro's arguments.
    EXPECT_EQ((DuplicateGroup{"x|1", 2, 3}.id()), "x|1|2");
    EXPECT_EQ((DuplicateGroup{"a.jpg", 1234, 2}.id()), "a.jpg|1234");
}

TEST(Records, SearchHitsForOneEntryShareAnIdentity)
{
    Entry e;
    e.id = 99;
    e.name = "IMG_0001.JPG";
    const SearchResult a{e, "Photos", "/DCIM"};
    const SearchResult b{e, "Photos", "/DCIM/100CANON"};
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id(), b.id());
}

TEST(Records, SharedItemIdentityListsItsPlaces)
{
    SharedItem item;
    item.name = "Holiday";
    item.isDir = true;
    // A place adds only its first two numbers to the key, as in 3:1207. The third value, set or
    // not, and the path stay out of it.
    item.places = {{3, 1207, 1, "A › B"}, {5, 88, std::nullopt, ""}};
    EXPECT_EQ(item.placesKey(), "3:1207,5:88");
    EXPECT_EQ(item.id(), "3:1207,5:88");

    SharedItem other = item;
    // The path is not in the key, yet it counts for equality and for the hash of a place.
    other.places[1].path = "C";
    EXPECT_NE(item, other);
    EXPECT_NE(std::hash<SharedItem::Place>()(item.places[1]), std::hash<SharedItem::Place>()(other.places[1]));
}

TEST(Records, SidebarItemsCompareByCaseAndDriveId)
{
    EXPECT_EQ(SidebarItem::overview(), SidebarItem::overview());
    EXPECT_NE(SidebarItem::overview(), SidebarItem::stats());
    EXPECT_EQ(SidebarItem::drive(4), SidebarItem::drive(4));
    EXPECT_NE(SidebarItem::drive(4), SidebarItem::drive(5));
    EXPECT_NE(std::hash<SidebarItem>()(SidebarItem::drive(4)), std::hash<SidebarItem>()(SidebarItem::drive(5)));
}

TEST(Records, GroupsAreEqualOnlyWithAllFieldsEqual)
{
    EXPECT_EQ((DriveGroup{1, "Work", 0}), (DriveGroup{1, "Work", 0}));
    EXPECT_NE((DriveGroup{1, "Work", 0}), (DriveGroup{1, "Work", 1}));
}

} // namespace

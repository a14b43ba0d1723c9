/*
 * Checks the order in which entries sort by each key in both directions, and the listings built on
 * that order. A listing shares the entries and holds positions into them, so the tests compare ids
 * or positions with lists written by hand or with a plain stable sort that uses the same rules.
 * Entries with equal keys must keep the order they came in, whichever the direction, and much of
 * what follows rests on that. Name order can depend on the default locale, so the loops over
 * locales set it before sorting and the fixture resets it afterwards.
 */
#include "ui/browser/ColumnSort.h"

#include "platform/Settings.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// The modified date comes before the created one, and a date left out leaves the entry undated for
// that key. So listed(1, "a", "Folder", 1.0, 30.0) is modified at 1 and created at 30.
Entry listed(int64_t id, std::string name, std::string kind = "Folder", std::optional<double> modified = {},
             std::optional<double> created = {}, int64_t size = 0)
{
    Entry e;
    e.id = id;
    e.name = std::move(name);
    e.kindDesc = std::move(kind);
    if (modified)
        e.modified = Date{*modified};
    if (created)
        e.created = Date{*created};
    e.size = size;
    return e;
}

// Takes the entries by value, so the caller's folder keeps its listing order and can be sorted
// again with another key or direction.
std::vector<int64_t> idsSorted(std::vector<Entry> entries, ColumnSort key, bool descending)
{
    ColumnSorting::sortEntries(entries, key, descending);
    std::vector<int64_t> ids;
    for (const Entry& e : entries)
        ids.push_back(e.id);
    return ids;
}

// Each test names the locale it sorts in.
class ColumnSortTest : public ::testing::Test {
protected:
    // The default locale belongs to the whole process, so without this reset a locale set by one
    // test would still be in force for the tests that run after it.
    void TearDown() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

// An English locale and the plain C locale. Expectations looped over both must hold under either
// default.
const QLocale columnSortLocales[] = {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()};

TEST_F(ColumnSortTest, NamesSortWithDigitsAsNumbersInEveryLocale)
{
    const std::vector<Entry> folder{listed(1, "file10"), listed(2, "File2"), listed(3, "file1")};
    for (const QLocale& locale : columnSortLocales) {
        QLocale::setDefault(locale);
        // Read as numbers the endings are 1, 2 and 10, which gives ids 3, 2, 1. Compared digit by
        // digit, "file10" would come before "File2" once case is ignored.
        EXPECT_EQ(idsSorted(folder, ColumnSort::name, false), (std::vector<int64_t>{3, 2, 1})) << locale.name().toStdString();
        EXPECT_EQ(idsSorted(folder, ColumnSort::name, true), (std::vector<int64_t>{1, 2, 3})) << locale.name().toStdString();
    }
}

TEST_F(ColumnSortTest, KindTiesGoByLowerCaseNamesAndEqualOnesKeepTheListingOrder)
{
    // Ids 2 and 4 both lower to "alpha", and ids 5 and 6 to the same accented name, so each pair
    // is a tie within its kind. Both expected lists therefore hold 2 before 4 and 5 before 6,
    // although the groups around them swap places.
    const std::vector<Entry> folder{
        listed(1, "beta", "PDF document"), listed(2, "Alpha", "PDF document"), listed(3, "zulu", "Folder"),
        listed(4, "ALPHA", "PDF document"), listed(5, "\xC3\x89t\xC3\xA9", "PDF document"), // "Été"
        listed(6, "\xC3\xA9T\xC3\xA9", "PDF document"),                                       // "éTé"
    };
    // Kinds as bytes ("F" before "P"), then lower-case names as plain text, so "é…" after ASCII.
    EXPECT_EQ(idsSorted(folder, ColumnSort::kind, false), (std::vector<int64_t>{3, 2, 4, 1, 5, 6}));
    // Descending swaps the operands only: ties stay in listing order.
    EXPECT_EQ(idsSorted(folder, ColumnSort::kind, true), (std::vector<int64_t>{5, 6, 1, 2, 4, 3}));
}

TEST_F(ColumnSortTest, EqualKeysKeepTheListingOrderBothWays)
{
    // The names differ, yet they must not break these ties: a tie-break by name that followed the
    // direction would give 3, 2, 1 when descending.
    const std::vector<Entry> folder{listed(1, "a", "Folder", 5, 5, 7), listed(2, "b", "Folder", 5, 5, 7),
                                    listed(3, "c", "Folder", 5, 5, 7)};
    for (const ColumnSort key : {ColumnSort::size, ColumnSort::created, ColumnSort::modified, ColumnSort::added}) {
        for (const bool descending : {false, true})
            EXPECT_EQ(idsSorted(folder, key, descending), (std::vector<int64_t>{1, 2, 3})) << static_cast<int>(key);
    }
    // Names that differ only in case count as equal under both locales, so they too stay in
    // listing order.
    const std::vector<Entry> sameName{listed(1, "Same"), listed(2, "same"), listed(3, "SAME")};
    for (const QLocale& locale : columnSortLocales) {
        QLocale::setDefault(locale);
        for (const bool descending : {false, true})
            EXPECT_EQ(idsSorted(sameName, ColumnSort::name, descending), (std::vector<int64_t>{1, 2, 3}));
    }
}

TEST_F(ColumnSortTest, UndatedEntriesComeFirstAscendingAndLastDescending)
{
    // The negative date shows that an undated entry is not treated as date 0, which would put it
    // between -100 and 200.
    const std::vector<Entry> folder{listed(1, "new", "Folder", 200.0), listed(2, "undated"),
                                    listed(3, "old", "Folder", -100.0)};
    EXPECT_EQ(idsSorted(folder, ColumnSort::modified, false), (std::vector<int64_t>{2, 3, 1}));
    EXPECT_EQ(idsSorted(folder, ColumnSort::modified, true), (std::vector<int64_t>{1, 3, 2}));
}

TEST_F(ColumnSortTest, AddedSortsExactlyAsCreated)
{
    // The modified dates rise with the ids, so a sort that used them would give 1, 2, 3, 4. By
    // creation, entry 2 is undated and comes first, then 3 at 10, then 1 and 4, tied at 30.
    const std::vector<Entry> folder{listed(1, "a", "Folder", 1.0, 30.0), listed(2, "b", "Folder", 2.0),
                                    listed(3, "c", "Folder", 3.0, 10.0), listed(4, "d", "Folder", 4.0, 30.0)};
    for (const bool descending : {false, true})
        EXPECT_EQ(idsSorted(folder, ColumnSort::added, descending), idsSorted(folder, ColumnSort::created, descending));
    EXPECT_EQ(idsSorted(folder, ColumnSort::added, false), (std::vector<int64_t>{2, 3, 1, 4}));
}

// The keyed sort is the stable sort with the rules, in every direction and locale.
TEST_F(ColumnSortTest, KeyedSortAgreesWithTheRules)
{
    std::vector<Entry> folder;
    // The names mix runs of digits, pairs that differ in case, an accented letter, a repeated name
    // and a byte that is not valid UTF-8, so the keys made for sorting must treat odd text as the
    // rules do.
    const char* names[] = {"b10", "B9", "a", "A", "\xC3\xA9", "e", "x\xFFy", "10", "9", "b10", "", "a b"};
    const char* kinds[] = {"Folder", "JPEG image", "Folder"};
    for (int i = 0; i < 12; ++i) {
        // The remainders make both ties and gaps. Entries 1, 5 and 9 have no modified date, and 1,
        // 4, 7 and 10 no created one, while entry 3 is created at 0, so a missing date and a zero
        // date meet in one sort. Sizes repeat within 0 to 3.
        folder.push_back(listed(i + 1, names[i], kinds[i % 3], i % 4 ? std::optional<double>(i % 5) : std::nullopt,
                                i % 3 ? std::optional<double>(i % 2) : std::nullopt, (i * 7) % 4));
    }
    for (const QLocale& locale : columnSortLocales) {
        QLocale::setDefault(locale);
        for (const ColumnSort key : ColumnSorting::all) {
            for (const bool descending : {false, true}) {
                std::vector<Entry> byRule = folder;
                // The rule's comparator applied directly to the entries is the reference. It has
                // to be a stable sort, since std::sort may leave equal entries in another order
                // and the comparison would then fail without cause.
                std::stable_sort(byRule.begin(), byRule.end(),
                                 ColumnSorting::comparator(ColumnSorting::rule(key), descending));
                std::vector<int64_t> expected;
                for (const Entry& e : byRule)
                    expected.push_back(e.id);
                EXPECT_EQ(idsSorted(folder, key, descending), expected)
                    << locale.name().toStdString() << " " << ColumnSorting::raw(key).toStdString() << " " << descending;
            }
        }
    }
}

// Enough names that the keys are made in several slices, on several threads where the cores
// allow: the result is still the stable sort with the rules.
TEST_F(ColumnSortTest, KeysMadeOnSeveralThreadsSortAsTheRules)
{
    const char* stems[] = {"IMG_", "img_", "Clip ", "\xC3\xA9t\xC3\xA9 ", "\xC3\x89T\xC3\x89 ", "x\xFF", "", "Scan"};
    const char* kinds[] = {"Folder", "JPEG image", "PDF document"};
    // A fixed seed gives the same sequence of random numbers on every run.
    std::mt19937 random(11);
    std::vector<Entry> folder;
    for (int i = 0; i < 20000; ++i) {
        // Few numbers, so equal names and equal kinds meet often.
        folder.push_back(listed(i + 1, stems[random() % std::size(stems)] + std::to_string(random() % 3000),
                                kinds[random() % std::size(kinds)]));
    }
    for (const QLocale& locale : columnSortLocales) {
        QLocale::setDefault(locale);
        for (const ColumnSort key : {ColumnSort::name, ColumnSort::kind}) {
            for (const bool descending : {false, true}) {
                std::vector<uint32_t> expected(folder.size());
                // Positions start in listing order, so the stable sort leaves tied ones rising.
                // The expected result is then a list of indexes into folder, the form that
                // positions() returns.
                std::iota(expected.begin(), expected.end(), 0u);
                const auto compare = ColumnSorting::comparator(ColumnSorting::rule(key), descending);
                std::stable_sort(expected.begin(), expected.end(),
                                 [&](uint32_t a, uint32_t b) { return compare(folder[a], folder[b]); });
                EXPECT_EQ(ColumnSorting::positions(folder, key, descending), expected)
                    << locale.name().toStdString() << " " << ColumnSorting::raw(key).toStdString() << " " << descending;
            }
        }
    }
}

// A big folder's first rows, found without the whole sort, are the whole sort's first rows, in
// every locale and direction, with many equal names, and whether the catalog's order is random
// or already sorted either way (where every entry beats the rows kept so far); the other rows
// follow in the catalog's order, each once.
TEST_F(ColumnSortTest, TheFirstRowsAreTheWholeSortsFirstRows)
{
    const char* stems[] = {"IMG_", "img_", "Clip ", "\xC3\xA9t\xC3\xA9 ", "\xC3\x89T\xC3\x89 ", "x\xFF", "", "Scan"};
    std::mt19937 random(7);
    std::vector<Entry> randomOrder;
    // Eight stems with 2000 numbers allow 16000 texts for 12000 names, so repeats are common, and
    // stems such as "IMG_" and "img_" add names that tie without being identical.
    for (int i = 0; i < 12000; ++i)
        randomOrder.push_back(listed(i + 1, stems[random() % std::size(stems)] + std::to_string(random() % 2000)));
    for (const QLocale& locale : columnSortLocales) {
        QLocale::setDefault(locale);
        // Sorts under the locale set just above, so the ready-sorted catalogs follow the same
        // order as the search run on them. Built before the loop, they could be sorted for one
        // locale and searched under another.
        const auto sortedOrder = [&](bool descending) {
            std::vector<Entry> entries = randomOrder;
            ColumnSorting::sortEntries(entries, ColumnSort::name, descending);
            return entries;
        };
        const std::pair<const char*, std::vector<Entry>> catalogs[] = {
            {"random", randomOrder}, {"ascending", sortedOrder(false)}, {"descending", sortedOrder(true)}};
        for (const auto& [order, catalog] : catalogs) {
            const auto entries = std::make_shared<const std::vector<Entry>>(catalog);
            for (const bool descending : {false, true}) {
                const BrowserListing whole = ColumnSorting::sortedListing(entries, {ColumnSort::name, descending});
                // One row, a middling count, and five more than the folder holds. In the last case
                // shown is capped at the folder's size and the tail checked below is empty, yet
                // the listing still counts as partial.
                for (const std::size_t rows : {std::size_t(1), std::size_t(256), entries->size() + 5}) {
                    const std::string where = locale.name().toStdString() + " " + order + " " +
                        std::to_string(descending) + " " + std::to_string(rows);
                    const std::optional<BrowserListing> first =
                        ColumnSorting::firstRowsListing(entries, {ColumnSort::name, descending}, rows);
                    ASSERT_TRUE(first) << where;
                    EXPECT_TRUE(first->partial) << where;
                    EXPECT_EQ(first->entries, entries) << where;
                    const std::size_t shown = std::min(rows, entries->size());
                    ASSERT_EQ(first->order.size(), entries->size()) << where;
                    EXPECT_TRUE(std::equal(first->order.begin(), first->order.begin() + std::ptrdiff_t(shown),
                                           whole.order.begin()))
                        << where;
                    // Compares positions, not ids: rising positions mean the catalog's order even
                    // in the catalogs that were themselves sorted by name, where the ids no longer
                    // rise.
                    EXPECT_TRUE(std::is_sorted(first->order.begin() + std::ptrdiff_t(shown), first->order.end())) << where;
                    std::vector<uint32_t> each = first->order;
                    // Once sorted, the positions must be exactly 0 to size - 1, so this one
                    // comparison catches a position that is missing and one that appears twice.
                    std::sort(each.begin(), each.end());
                    std::vector<uint32_t> all(entries->size());
                    std::iota(all.begin(), all.end(), 0u);
                    EXPECT_EQ(each, all) << where;
                }
            }
        }
    }
    // The other keys sort fast and have no first rows.
    const auto few = std::make_shared<const std::vector<Entry>>(std::vector<Entry>{listed(1, "b"), listed(2, "a")});
    for (const ColumnSort key : ColumnSorting::all) {
        if (key != ColumnSort::name) {
            // No listing at all is returned for these keys, which differs from an empty one, so a
            // caller has to be ready to run the whole sort directly.
            EXPECT_FALSE(ColumnSorting::firstRowsListing(few, {key, false}, 1)) << ColumnSorting::raw(key).toStdString();
        }
    }
    // An empty folder gives a listing without rows, not the absence of one. The default choice
    // sorts by name, the one key with first rows.
    EXPECT_EQ(ColumnSorting::firstRowsListing(std::make_shared<const std::vector<Entry>>(), {}, 10)->size(), 0u);
}

// Toggling the direction turns a listing round through its runs of equal keys: the same as
// sorting the other way, equal keys still in listing order, and back again.
TEST_F(ColumnSortTest, AListingTurnsRoundAsTheOtherDirectionSorts)
{
    // Names, kinds, sizes and both dates repeat in different patterns, and some dates are missing,
    // so the keys split these six entries into different runs.
    const auto entries = std::make_shared<const std::vector<Entry>>(std::vector<Entry>{
        listed(1, "b", "PDF document", 5, {}, 3), listed(2, "a", "Folder", {}, 5, 3), listed(3, "B", "Folder", 5, 1, 1),
        listed(4, "a", "PDF document", 2, 5, 3), listed(5, "c10", "Folder", {}, {}, 0), listed(6, "c9", "Folder", 2, 1, 1)});
    for (const QLocale& locale : columnSortLocales) {
        QLocale::setDefault(locale);
        for (const ColumnSort key : ColumnSorting::all) {
            for (const bool descending : {false, true}) {
                const BrowserListing sorted = ColumnSorting::sortedListing(entries, {key, descending});
                const BrowserListing other = ColumnSorting::sortedListing(entries, {key, !descending});
                const BrowserListing turned = ColumnSorting::reversedListing(sorted);
                const std::string where = locale.name().toStdString() + " " + ColumnSorting::raw(key).toStdString();
                EXPECT_EQ(turned.entries, entries) << where;
                EXPECT_EQ(turned.order, other.order) << where << " " << descending;
                // The tie marks must fit the new order as well, because the second turn below
                // finds its runs from them.
                EXPECT_EQ(turned.tiedWithPrevious, other.tiedWithPrevious) << where << " " << descending;
                EXPECT_EQ(ColumnSorting::reversedListing(turned).order, sorted.order) << where << " " << descending;
            }
        }
    }
    // Sized 3, 3, 1, 3, 0, 1: the runs of equal sizes, each in listing order.
    const BrowserListing bySize = ColumnSorting::sortedListing(entries, {ColumnSort::size, false});
    // Position 4 has size 0, positions 2 and 5 have size 1, and positions 0, 1 and 3 have size 3.
    EXPECT_EQ(bySize.order, (std::vector<uint32_t>{4, 2, 5, 0, 1, 3}));
    // A mark is true where a row has the same size as the row above: row 2 repeats size 1, and
    // rows 4 and 5 repeat size 3. The first row has nothing above it and is false.
    EXPECT_EQ(bySize.tiedWithPrevious, (std::vector<bool>{false, false, true, false, true, true}));
    // The runs change places but keep their inner order: 0, 1, 3, then 2, 5, then 4. Reversing row
    // by row would give 3, 1, 0, 5, 2, 4 and put equal sizes out of listing order.
    EXPECT_EQ(ColumnSorting::reversedListing(bySize).order, (std::vector<uint32_t>{0, 1, 3, 2, 5, 4}));
    // A listing whose ties were not kept cannot be turned.
    BrowserListing untied = bySize;
    untied.tiedWithPrevious.clear();
    EXPECT_EQ(ColumnSorting::reversedListing(untied).size(), 0u);
    EXPECT_EQ(ColumnSorting::reversedListing(BrowserListing{}).size(), 0u);
}

TEST_F(ColumnSortTest, ListingsShareTheirEntriesAndAStoppedSortGivesNothing)
{
    const auto entries = std::make_shared<const std::vector<Entry>>(
        std::vector<Entry>{listed(1, "b", "Folder", {}, {}, 1), listed(2, "a", "Folder", {}, {}, 2)});
    const BrowserListing bySize = ColumnSorting::sortedListing(entries, {ColumnSort::size, true});
    // Compares the shared pointers, so a copy with equal contents would fail.
    EXPECT_EQ(bySize.entries, entries);
    EXPECT_EQ(bySize.order, (std::vector<uint32_t>{1, 0}));
    std::stop_source stop;
    // The stop is requested before the sort begins, and the result then has no rows at all, not
    // entries left in an unfinished order.
    stop.request_stop();
    EXPECT_EQ(ColumnSorting::sortedListing(entries, {}, stop.get_token()).size(), 0u);
}

TEST_F(ColumnSortTest, RawTextsTitlesAndTheStoredChoice)
{
    const struct {
        ColumnSort key;
        const char* raw;
        const char* title;
    } texts[] = {
        {ColumnSort::name, "name", "Name"},
        {ColumnSort::kind, "kind", "Kind"},
        {ColumnSort::size, "size", "Size"},
        {ColumnSort::created, "created", "Date Created"},
        {ColumnSort::modified, "modified", "Date Modified"},
        {ColumnSort::added, "added", "Date Added"},
    };
    // The table runs in step with ColumnSorting::all, so it fixes the order of the keys as well as
    // their texts. Equal lengths are asserted first because the loop indexes both with one
    // counter.
    ASSERT_EQ(std::size(texts), ColumnSorting::all.size());
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(ColumnSorting::all[i], texts[i].key);
        EXPECT_EQ(ColumnSorting::raw(texts[i].key), QLatin1String(texts[i].raw));
        EXPECT_EQ(ColumnSorting::fromRaw(QLatin1String(texts[i].raw)), texts[i].key);
        EXPECT_EQ(ColumnSorting::title(texts[i].key), QLatin1String(texts[i].title));
    }
    EXPECT_EQ(ColumnSorting::fromRaw(QStringLiteral("Name")), std::nullopt);
    EXPECT_EQ(ColumnSorting::fromRaw(QString()), std::nullopt);

    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("settings.ini")));
    EXPECT_EQ(ColumnSorting::read(settings), ColumnSortChoice{});
    // The names of the settings are spelled out here and not taken from sortKey() and
    // descendingKey(). Changing a stored name would lose choices already saved, and this makes
    // such a change fail.
    settings.setValue(QStringLiteral("columnsSort"), QStringLiteral("modified"));
    settings.setValue(QStringLiteral("columnsSortDescending"), true);
    EXPECT_EQ(ColumnSorting::read(settings), (ColumnSortChoice{ColumnSort::modified, true}));
    // A text that names no key sorts by name.
    settings.setValue(QStringLiteral("columnsSort"), QStringLiteral("colour"));
    // The fallback applies to the key alone: the stored direction still counts.
    EXPECT_EQ(ColumnSorting::read(settings), (ColumnSortChoice{ColumnSort::name, true}));
}

} // namespace

#include "FinderRows.h"

#include "catalog/ComposedName.h"
#include "catalog/ContentHash.h"
#include "catalog/Fnv1a.h"
#include "catalog/SharedCopiesFinder.h"

#include <gtest/gtest.h>

namespace {

TEST(Fnv1a, HashesTheBytesAsGiven)
{
    EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a64("abc"), 0xe71fa2190541574bull);
    // Composed and decomposed "é" are different bytes and hash apart; so does a name that is
    // not UTF-8 at all, which is hashed as stored rather than re-encoded.
    EXPECT_NE(fnv1a64("\xC3\xA9"), fnv1a64("e\xCC\x81"));
    EXPECT_EQ(fnv1a64(std::string_view("\xFF\x00x", 3)), 0xf920b11be415a916ull);
    static_assert(fnv1a64("abc") == 0xe71fa2190541574bull);
}

TEST(ContentHash, WorkedExample)
{
    const uint64_t name = fnv1a64("abc");
    EXPECT_EQ(ContentHash::fileValue(1), 0x910a2dec89025cc1ull);
    EXPECT_EQ(ContentHash::fileNode(name, 1), 0x49f1eda9a6ced115ull);
    EXPECT_EQ(ContentHash::folderSignature(ContentHash::fileNode(name, 1), 1), 0x9c73db89bff35e52ull);
    EXPECT_EQ(ContentHash::folderSignature(0, 0), ContentHash::mix(ContentHash::golden));
}

TEST(ComposedName, ComparesTheComposedFormByItsBytes)
{
    const std::string composed = "Caf\xC3\xA9";   // é as one code point
    const std::string decomposed = "Cafe\xCC\x81"; // e and a combining acute accent
    EXPECT_EQ(ComposedName::sortKey(decomposed), composed);
    EXPECT_FALSE(ComposedName::less(composed, decomposed));
    EXPECT_FALSE(ComposedName::less(decomposed, composed));
    // Scalar-value order: upper case before lower case, ASCII before any accented letter.
    EXPECT_TRUE(ComposedName::less("B", "a"));
    EXPECT_TRUE(ComposedName::less("Cafz", decomposed));
    EXPECT_TRUE(ComposedName::less("\xEF\xBF\xBF", "\xF0\x9F\x98\x80")); // U+FFFF before U+1F600
}

TEST(ComposedName, NamesThatAreNotUtf8KeepTheirBytes)
{
    const std::pair<std::string_view, bool> cases[] = {
        {"plain", true},
        {"Caf\xC3\xA9", true},
        {"\xF0\x9F\x98\x80", true},
        {"Caf\xE9", false},           // Latin-1
        {"\xC0\xAF", false},          // overlong "/"
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xE2\x82", false},          // cut short
        {std::string_view("a\0b", 3), true},
    };
    for (const auto& [name, valid] : cases) {
        EXPECT_EQ(ComposedName::isValidUtf8(name), valid) << name;
        if (!valid) {
            EXPECT_EQ(ComposedName::sortKey(name), name);
        }
    }
    // A Latin-1 "é" followed by a combining accent is not composed: the bytes stay as they are.
    EXPECT_EQ(ComposedName::sortKey("e\xCC\x81\xE9"), "e\xCC\x81\xE9");
}

std::vector<int64_t> placeEntries(const SharedItem& item)
{
    std::vector<int64_t> ids;
    for (const SharedItem::Place& p : item.places)
        ids.push_back(p.entryId);
    return ids;
}

TEST(SharedCopiesFinder, NestedSharedFoldersAreDroppedButNotTheirLooseCopies)
{
    // Drive 1: /Shoot{a.raw, Sub{b.raw}} and a loose b.raw; drive 2: /Copy{a.raw, Sub{b.raw}}.
    SharedCopiesFinder finder(0);
    feed(finder, 1,
         {{10, {}, "Volume", true, 0, 0},
          {11, 10, "Shoot", true, 300, 2},
          {12, 11, "a.raw", false, 100, 0},
          {13, 11, "Sub", true, 200, 1},
          {14, 13, "b.raw", false, 200, 0},
          {15, 10, "b.raw", false, 200, 0}});
    feed(finder, 2,
         {{20, {}, "Volume", true, 0, 0},
          {21, 20, "Copy", true, 300, 2},
          {22, 21, "a.raw", false, 100, 0},
          {23, 21, "Sub", true, 200, 1},
          {24, 23, "b.raw", false, 200, 0}});
    const std::vector<SharedItem> items = finder.items(50);
    ASSERT_EQ(items.size(), 2u);
    // The topmost shared folder, named after the earlier drive's instance.
    EXPECT_TRUE(items[0].isDir);
    EXPECT_EQ(items[0].name, "Shoot");
    EXPECT_EQ(items[0].size, 300);
    EXPECT_EQ(items[0].itemCount, 2);
    EXPECT_EQ(placeEntries(items[0]), (std::vector<int64_t>{11, 21}));
    EXPECT_EQ(items[0].places[1].parentId, 20);
    // b.raw lies loose on drive 1, so it is listed, with every drive that has it; Sub and a.raw
    // are inside the shared folder everywhere.
    EXPECT_FALSE(items[1].isDir);
    EXPECT_EQ(items[1].name, "b.raw");
    EXPECT_EQ(items[1].itemCount, 0);
    EXPECT_EQ(placeEntries(items[1]), (std::vector<int64_t>{14, 24}));
}

TEST(SharedCopiesFinder, DeepTreesNeedNoRecursionAndChildOrderDoesNotMatter)
{
    // A chain of 200 000 folders ends in one file; the second drive lists its rows backwards.
    constexpr int64_t depth = 200000;
    std::vector<TreeRow> chain{{1, {}, "Volume", true, 0, 0}};
    for (int64_t i = 2; i <= depth + 1; ++i)
        chain.push_back({i, i - 1, "d", true, 5, 1});
    chain.push_back({depth + 2, depth + 1, "f", false, 5, 0});
    std::vector<TreeRow> reversed(chain.rbegin(), chain.rend());
    SharedCopiesFinder finder(0);
    feed(finder, 1, chain);
    feed(finder, 2, reversed);
    const std::vector<SharedItem> items = finder.items(10);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(placeEntries(items[0]), (std::vector<int64_t>{2, 2}));
}

TEST(SharedCopiesFinder, OrdersBySizeThenComposedNameAndKeepsTheLimit)
{
    SharedCopiesFinder finder(0);
    const std::vector<TreeRow> files{{1, {}, "Volume", true, 0, 0},
                                     {2, 1, "b", false, 50, 0},
                                     {3, 1, "Cafe\xCC\x81", false, 50, 0},
                                     {4, 1, "a", false, 50, 0},
                                     {5, 1, "big", false, 70, 0},
                                     {6, 1, "Cafz", false, 50, 0}};
    feed(finder, 1, files);
    feed(finder, 2, files);
    std::vector<std::string> names;
    for (const SharedItem& item : finder.items(4))
        names.push_back(item.name);
    EXPECT_EQ(names, (std::vector<std::string>{"big", "Cafz", "Cafe\xCC\x81", "a"}));
    EXPECT_TRUE(finder.items(0).empty());
    EXPECT_TRUE(finder.items(-1).empty());
}

} // namespace

/*
 * Checks how entries are read back: single rows, the contents of a folder and the chain of
 * ancestors. The fixture supplies one drive with its root, and the tests add rows below it through
 * `rows` and read them through m_db. children() and ancestors() return lists whose order matters
 * to callers, so most comparisons are made on ids in the order received. Large folders and broken
 * parent links get tests of their own, because both take special paths.
 */
#include "CatalogFixture.h"
#include "support/Numbered.h"

#include <algorithm>

namespace {

class BrowseTest : public PhotosDriveFixture {
protected:
    // Keeps the order of the list, so comparing ids also checks the order.
    std::vector<int64_t> idsOf(const std::vector<Entry>& list)
    {
        std::vector<int64_t> ids;
        for (const Entry& e : list)
            ids.push_back(e.id);
        return ids;
    }
};

TEST_F(BrowseTest, ReadsEveryColumnOfAnEntryRow)
{
    // The numeric columns hold different values wherever they could be confused, so two columns
    // read in the wrong order would show up in the comparison.
    rows->connection().run("INSERT INTO entries(id, drive_id, snapshot, parent_id, name, is_dir, size, item_count, "
                           "created, modified, uti, kind_desc) VALUES(50, ?, 1, ?, 'IMG_0001.JPG', 0, 1234, 0, 10.5, "
                           "20.25, 'image/jpeg', 'JPEG image')",
                           {drive, root});
    const std::optional<Entry> e = m_db->entry(50);
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, (Entry{50, drive, root, "IMG_0001.JPG", false, 1234, 0, Date{10.5}, Date{20.25},
                         std::string("image/jpeg"), "JPEG image"}));
}

TEST_F(BrowseTest, ReaderTakesNullsAndOddFolderFlags)
{
    // The schema forbids some of these NULLs, so the row comes from a plain SELECT.
    struct Case {
        const char* columns;
        Entry expected;
    };
    // A NULL name or kind becomes an empty text, while a NULL parent, date or type stays absent. A
    // date of 0.0 and an empty type are values and must not turn into absent ones. Any folder flag
    // other than 0 means a folder, so 2 and -1 both do.
    const Case cases[] = {
        {"1, 2, NULL, NULL, 2, 0, 3, NULL, NULL, NULL, NULL", Entry{1, 2, std::nullopt, "", true, 0, 3, {}, {}, {}, ""}},
        {"1, 2, 7, 'a', 0, 5, 0, 0.0, NULL, '', 'Kind'",
         Entry{1, 2, 7, "a", false, 5, 0, Date{0}, {}, std::string(""), "Kind"}},
        {"1, 2, 7, 'a', -1, 5, 0, NULL, 1.0, NULL, ''", Entry{1, 2, 7, "a", true, 5, 0, {}, Date{1}, {}, ""}},
    };
    for (const Case& c : cases) {
        std::optional<Entry> read;
        // Columns are read by position, so a query may append more of its own after them; 'extra'
        // stands for such a column.
        rows->connection().query(std::string("SELECT ") + c.columns + ", 'extra'", {},
                                 [&](const Row& row) { read = Database::readEntry(row); });
        ASSERT_TRUE(read) << c.columns;
        EXPECT_EQ(*read, c.expected) << c.columns;
    }
}

TEST_F(BrowseTest, EntryOfAMissingIdIsAbsent)
{
    EXPECT_TRUE(m_db->entry(root));
    EXPECT_FALSE(m_db->entry(999999));
}

TEST_F(BrowseTest, ChildrenAreTheFolderContentsAndNothingForFilesOrMissingIds)
{
    const int64_t a = rows->folder(drive, root, "A");
    const int64_t x = rows->file(drive, root, "x.txt");
    const int64_t inner = rows->file(drive, a, "inner.txt");

    std::vector<int64_t> top = idsOf(m_db->children(root));
    // Sorted because this test is about which entries are listed, not their order. inner.txt is
    // missing from the list since only direct children belong to it.
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<int64_t>{a, x}));
    EXPECT_EQ(idsOf(m_db->children(a)), std::vector<int64_t>{inner});
    EXPECT_TRUE(m_db->children(x).empty());
    EXPECT_TRUE(m_db->children(999999).empty());
}

TEST_F(BrowseTest, AFolderOfAnySizeIsListedWholeInTheCatalogsOrder)
{
    // Big folders are read in two halves on two connections; every size gives the rows a plain
    // query gives, in its order, with every column. The folders' rows are interleaved with
    // another folder's, so their ids have gaps, and some rows carry NULLs and long texts.
    const int64_t other = rows->folder(drive, root, "Other");
    struct Case {
        const char* name;
        int rows;
    };
    // The sizes surround the point where reading in halves begins, at 20000 rows: one below it,
    // exactly on it, and one above, where the halves cannot be equal.
    const Case cases[] = {{"empty", 0}, {"small", 3}, {"just below halves", 19999}, {"halves", 20000}, {"odd halves", 20001}};
    // One transaction for all the rows; committing each of more than 60000 inserts separately
    // would make the test very slow.
    rows->connection().exec("BEGIN");
    std::vector<std::pair<const Case*, int64_t>> folders;
    for (const Case& c : cases) {
        const int64_t folder = rows->folder(drive, root, c.name);
        folders.emplace_back(&c, folder);
        for (int i = 0; i < c.rows; ++i) {
            rows->connection().run(
                "INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir, size, item_count, created, "
                "modified, uti, kind_desc) VALUES(?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {drive, folder, numbered("IMG_with_a_name_past_the_short_form_", i), i % 97 == 0, int64_t(i) * 3,
                 int64_t(i % 7), i % 5 == 0 ? SQLValue() : SQLValue(1.5 * i), SQLValue(2.5 * i),
                 i % 3 == 0 ? SQLValue() : SQLValue("com.example.a-type-name-longer-than-short"),
                 i % 2 == 0 ? "JPEG image" : "A kind description longer than the short form"});
            // Every fourth row is followed by one in the other folder, so splitting by id range
            // cannot assume that ids are consecutive.
            if (i % 4 == 0)
                rows->file(drive, other, numbered("o", i));
        }
    }
    rows->connection().exec("COMMIT");

    for (const auto& [c, folder] : folders) {
        SCOPED_TRACE(c->name);
        std::vector<Entry> plain;
        // There is no ORDER BY: the order SQLite gives for this plain query is the order the
        // halves must reproduce when joined.
        rows->connection().query(std::string("SELECT ") + Database::entryColumns + " FROM entries e WHERE e.parent_id=?",
                                 {folder}, [&](const Row& row) { plain.push_back(Database::readEntry(row)); });
        ASSERT_EQ(plain.size(), std::size_t(c->rows));
        const std::vector<Entry> listed = m_db->children(folder);
        ASSERT_EQ(listed.size(), plain.size());
        EXPECT_TRUE(listed == plain);
        // A listing nobody waits for any more gives nothing, not a part.
        std::stop_source superseded;
        // The stop is requested before the call, so even the small folders must come back empty.
        superseded.request_stop();
        EXPECT_TRUE(m_db->children(folder, superseded.get_token()).empty());
    }
}

TEST_F(BrowseTest, AncestorsRunFromTheRootDownToTheEntry)
{
    EXPECT_EQ(idsOf(m_db->ancestors(root)), std::vector<int64_t>{root});

    const int64_t a = rows->folder(drive, root, "A");
    const int64_t b = rows->folder(drive, a, "B");
    const int64_t c = rows->folder(drive, b, "C");
    const int64_t f = rows->file(drive, c, "f.jpg");
    // The entry itself is the last element, and the root is the first.
    EXPECT_EQ(idsOf(m_db->ancestors(f)), (std::vector<int64_t>{root, a, b, c, f}));

    EXPECT_TRUE(m_db->ancestors(999999).empty());
}

TEST_F(BrowseTest, AMissingParentEndsTheWalkAtTheEntryCarryingTheLink)
{
    // No entry has the id 777777, so the walk upwards stops at A, which is still part of the
    // result.
    const int64_t a = rows->folder(drive, 777777, "A");
    const int64_t f = rows->file(drive, a, "f.jpg");
    EXPECT_EQ(idsOf(m_db->ancestors(f)), (std::vector<int64_t>{a, f}));
}

TEST_F(BrowseTest, ADeepChainGivesTheNearestEntriesWithoutTheRoot)
{
    rows->connection().exec("BEGIN");
    int64_t parent = root;
    std::vector<int64_t> chain;
    // With the root the chain has 601 entries, more than the cap allows.
    for (int i = 0; i < 600; ++i) {
        parent = rows->folder(drive, parent, numbered("d", i));
        chain.push_back(parent);
    }
    rows->connection().exec("COMMIT");

    const std::vector<int64_t> walk = idsOf(m_db->ancestors(chain.back()));
    ASSERT_EQ(walk.size(), Database::maxAncestors);
    EXPECT_EQ(walk.back(), chain.back());
    // The cap cuts at the top: the result runs from this folder down to the last one, so the
    // entries nearest to the start are kept.
    EXPECT_EQ(walk.front(), chain[600 - Database::maxAncestors]);
}

TEST_F(BrowseTest, AParentCycleEndsAtTheCap)
{
    const int64_t a = rows->folder(drive, root, "A");
    const int64_t b = rows->folder(drive, a, "B");
    // A and B are now each other's parent, so following the links would never reach a root. Only
    // the cap ends the walk, which repeats the two entries until it is full and still ends with
    // the entry asked for.
    rows->connection().run("UPDATE entries SET parent_id=? WHERE id=?", {b, a});

    const std::vector<Entry> walk = m_db->ancestors(b);
    ASSERT_EQ(walk.size(), Database::maxAncestors);
    EXPECT_EQ(walk.back().id, b);
}

} // namespace

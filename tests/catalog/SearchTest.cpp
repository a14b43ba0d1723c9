/*
 * Runs the catalog's search against rows written straight into the tables, and checks which names
 * match, how the limit cuts the list and which folder path and drive name a hit carries. The tests
 * add entries through `rows` under the fixture's `drive` and `root`, then query through `m_db`.
 * Later tests damage the tables on purpose, with parent cycles, deleted folders and a dropped
 * table, to pin down what a search or a path walk still returns.
 */
#include "CatalogFixture.h"
#include "support/Numbered.h"

#include <algorithm>
#include <set>

namespace {

class SearchTest : public PhotosDriveFixture {
protected:
    // Collecting names in a set makes the comparison independent of hit order, but two hits with
    // the same name count once. At most 100 hits are looked at.
    std::set<std::string> namesFound(const std::string& query, std::optional<int64_t> driveId = std::nullopt)
    {
        std::set<std::string> names;
        for (const SearchResult& hit : m_db->search(query, driveId, 100).hits)
            names.insert(hit.entry.name);
        return names;
    }

    // Counts the statements cached on the search connection. A query that prepared a new one there
    // would raise the number, so equal counts before and after show that none was added.
    std::size_t searchStatements()
    {
        return m_db->searchSync([](Connection& c) { return c.cachedStatementCount(); });
    }
};

using Names = std::set<std::string>;

TEST_F(SearchTest, WhiteSpaceAloneFindsNothingAndRunsNoStatement)
{
    rows->file(drive, root, "a b.txt");
    const std::size_t before = searchStatements();
    for (const char* query : {"", "   ", "\t\n", "\u3000"})
        EXPECT_EQ(m_db->search(query, std::nullopt, 10), Database::SearchHits{}) << query;
    EXPECT_EQ(searchStatements(), before);
}

TEST_F(SearchTest, EveryTermMustOccurAnywhereInTheName)
{
    for (const char* name : {"foo-and-bar.txt", "bar_foo.txt", "foo.txt", "Bar.TXT"})
        rows->file(drive, root, name);
    EXPECT_EQ(namesFound("foo bar"), (Names{"foo-and-bar.txt", "bar_foo.txt"}));
    EXPECT_EQ(namesFound("  BAR\tfoo "), (Names{"foo-and-bar.txt", "bar_foo.txt"}));
    EXPECT_EQ(namesFound("bar"), (Names{"foo-and-bar.txt", "bar_foo.txt", "Bar.TXT"}));
}

TEST_F(SearchTest, WildcardsAndBackslashesMatchOnlyThemselves)
{
    // The names include near misses: with % and _ as wildcards, "100%" would also find "1000 done"
    // and "a_b" would also find "axb.txt".
    for (const char* name : {"100% done", "1000 done", "a_b.txt", "axb.txt", "a\\b.txt", "ab.txt", "a\\%.txt"})
        rows->file(drive, root, name);
    struct Case {
        const char* query;
        Names names;
    };
    const Case cases[] = {
        {"100%", {"100% done"}},
        {"a_b", {"a_b.txt"}},
        {"a\\b", {"a\\b.txt"}},
        {"\\", {"a\\b.txt", "a\\%.txt"}},
        {"\\%", {"a\\%.txt"}},
        {"%", {"100% done", "a\\%.txt"}},
        {"_", {"a_b.txt"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(namesFound(c.query), c.names) << c.query;
}

TEST_F(SearchTest, OnlyAsciiLettersIgnoreCaseAndNamesKeepTheirBytes)
{
    // Case is folded for A to Z only, so "img" finds the upper-case name while "érable" does not
    // find "Érable.txt".
    rows->file(drive, root, "IMG_0001.JPG");
    rows->file(drive, root, "Érable.txt");
    // The bytes ff and fe are not valid UTF-8, and the name must come back with them unchanged.
    rows->file(drive, root, std::string("raw\xff\xfe name.bin"));
    EXPECT_EQ(namesFound("img"), Names{"IMG_0001.JPG"});
    EXPECT_EQ(namesFound("érable"), Names{});
    EXPECT_EQ(namesFound("Érable"), Names{"Érable.txt"});
    EXPECT_EQ(namesFound("RAW"), Names{std::string("raw\xff\xfe name.bin")});
}

TEST_F(SearchTest, TheRootEntryIsNeverAHit)
{
    rows->file(drive, root, "Volume notes.txt");
    EXPECT_EQ(namesFound("Volume"), Names{"Volume notes.txt"});
}

TEST_F(SearchTest, TheLimitCutsTheListAndSaysSo)
{
    for (const char* name : {"a1", "a2", "a3"})
        rows->file(drive, root, name);
    struct Case {
        int64_t limit;
        std::size_t hits;
        bool hasMore;
    };
    // Three names match. A limit of 3 takes them all and reports no more, while 0 and -5 give no
    // hits but still report that matches exist. The largest int64_t is included because adding one
    // to it would overflow.
    const Case cases[] = {{2, 2, true}, {3, 3, false}, {4, 3, false}, {0, 0, true}, {-5, 0, true},
                          {std::numeric_limits<int64_t>::max(), 3, false}};
    for (const Case& c : cases) {
        const Database::SearchHits result = m_db->search("a", std::nullopt, c.limit);
        EXPECT_EQ(result.hits.size(), c.hits) << c.limit;
        EXPECT_EQ(result.hasMore, c.hasMore) << c.limit;
    }
    EXPECT_FALSE(m_db->search("a1", std::nullopt, 1).hasMore);
}

TEST_F(SearchTest, HitsCarryTheirFolderPathAndTheDriveShownName)
{
    const int64_t a = rows->folder(drive, root, "A");
    const int64_t b = rows->folder(drive, a, "B");
    const Entry top = *m_db->entry(rows->file(drive, root, "top.jpg"));
    const Entry deep = *m_db->entry(rows->file(drive, b, "deep.jpg"));
    const Entry folderB = *m_db->entry(b);
    // This drive has a name and a label, and its hits must show the label, "Travel".
    const int64_t labelled = rows->drive("T7", "Travel");
    rows->file(labelled, rows->root(labelled), "trip.jpg");

    std::vector<SearchResult> hits = m_db->search("p.jpg", std::nullopt, 10).hits;
    // Hits are put in id order first, because the checks below go by position.
    std::sort(hits.begin(), hits.end(), [](const auto& l, const auto& r) { return l.entry.id < r.entry.id; });
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0], (SearchResult{top, "Photos", "/"}));
    EXPECT_EQ(hits[1], (SearchResult{deep, "Photos", "/A/B"}));
    EXPECT_EQ(hits[2].driveName, "Travel");
    EXPECT_EQ(hits[2].folderPath, "/");

    // A folder that is itself a hit carries the path of its parent, "/A", not its own "/A/B".
    EXPECT_EQ(m_db->search("B", drive, 10).hits, (std::vector<SearchResult>{{folderB, "Photos", "/A"}}));
}

TEST_F(SearchTest, RowsOutsideTheCurrentIndexesAreNeverFound)
{
    rows->file(drive, root, "current.jpg");
    rows->file(drive, root, "previous.jpg", 0);  // the index before the last scan
    rows->file(drive, root, "unfinished.jpg", 2); // a scan still running or cut off
    const int64_t removed = rows->drive("Gone");
    rows->file(removed, rows->root(removed), "orphan.jpg");
    // Only the drive's row is deleted here, so its file must drop out of the results for want of a
    // drive.
    rows->connection().run("DELETE FROM drives WHERE id=?", {removed});

    EXPECT_EQ(namesFound(".jpg"), Names{"current.jpg"});
}

TEST_F(SearchTest, TheDriveFilterKeepsToOneDrive)
{
    const int64_t other = rows->drive("Other");
    rows->file(drive, root, "mine.jpg");
    rows->file(other, rows->root(other), "theirs.jpg");
    EXPECT_EQ(namesFound("jpg", drive), Names{"mine.jpg"});
    EXPECT_EQ(namesFound("jpg", other), Names{"theirs.jpg"});
    // An unknown drive id gives an empty result, not an error.
    EXPECT_EQ(namesFound("jpg", 999), Names{});
    EXPECT_EQ(namesFound("jpg"), (Names{"mine.jpg", "theirs.jpg"}));
}

TEST_F(SearchTest, ADamagedParentCycleStillGivesAPath)
{
    const int64_t a = rows->folder(drive, root, "A");
    const int64_t b = rows->folder(drive, a, "B");
    rows->file(drive, b, "in-b.jpg");
    rows->file(drive, a, "in-a.jpg");
    const int64_t self = rows->folder(drive, root, "Self");
    rows->file(drive, self, "in-self.jpg");
    // A and B become each other's parent, and Self its own, so no walk up from these folders
    // reaches the root.
    rows->connection().run("UPDATE entries SET parent_id=? WHERE id=?", {b, a});
    rows->connection().run("UPDATE entries SET parent_id=? WHERE id=?", {self, self});

    std::set<std::string> paths;
    // If in-b.jpg comes first, the walk goes B, A and stops on meeting B again, giving "/A/B", and
    // A is remembered as "/A" for in-a.jpg. If in-a.jpg comes first, the same happens with the
    // roles swapped.
    for (const SearchResult& hit : m_db->search("in-", std::nullopt, 10).hits)
        paths.insert(hit.entry.name + " " + hit.folderPath);
    // The walk up from a hit stops where it meets a folder again; the memo of one call makes
    // the order of the hits decide which of A and B comes first.
    const std::set<std::string> bFirst = {"in-self.jpg /Self", "in-b.jpg /A/B", "in-a.jpg /A"};
    const std::set<std::string> aFirst = {"in-self.jpg /Self", "in-a.jpg /B/A", "in-b.jpg /B"};
    EXPECT_TRUE(paths == bFirst || paths == aFirst) << testing::PrintToString(paths);
}

TEST_F(SearchTest, FolderPathsHaveNoDepthCapAndShortenAtMissingFolders)
{
    auto& c = rows->connection();
    // One transaction around the 3000 inserts avoids a commit for each row.
    c.exec("BEGIN");
    int64_t parent = root;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        parent = rows->folder(drive, parent, numbered("d", i));
        expected += numbered("/d", i);
    }
    c.exec("COMMIT");
    const int64_t deepFolder = parent;

    // The memo is shared by the three lookups below: the first fills it with 3000 folders and the
    // root, and the last shows that a missing folder gives an empty path and is not remembered.
    Database::PathMemo memo;
    m_db->analysisSync([&](Connection& conn) {
        EXPECT_EQ(Database::folderPath(conn, deepFolder, memo), expected);
        EXPECT_EQ(memo.size(), 3001u); // every folder on the way, the root included
        EXPECT_EQ(Database::folderPath(conn, root, memo), "/");
        EXPECT_EQ(Database::folderPath(conn, 999999, memo), "");
        EXPECT_FALSE(memo.contains(999999));
    });

    // A folder deleted between reading the hits and building their paths shortens the path.
    const int64_t a = rows->folder(drive, root, "A");
    const int64_t b = rows->folder(drive, a, "B");
    // B still names the deleted A as its parent, so the walk ends there and the path starts at B.
    c.run("DELETE FROM entries WHERE id=?", {a});
    m_db->analysisSync([&](Connection& conn) {
        Database::PathMemo fresh;
        EXPECT_EQ(Database::folderPath(conn, b, fresh), "/B");
    });
}

TEST_F(SearchTest, AFailingQueryGivesNothing)
{
    rows->file(drive, root, "x.jpg");
    // The search needs this table for the drive's shown name, so its query fails. The caller gets
    // an empty result without hits or flags instead of an exception.
    rows->connection().exec("DROP TABLE drives");
    EXPECT_EQ(m_db->search("x", std::nullopt, 10), Database::SearchHits{});
}

} // namespace

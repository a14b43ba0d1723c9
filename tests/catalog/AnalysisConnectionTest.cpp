/*
 * Checks the second connection that analyses and searches use beside the catalog's main one. It
 * may read the catalog and keep temporary tables, but it must refuse writes, and it sees only
 * committed data. Work for it goes through analysisSync(), while sync() and transaction() run on
 * the main connection, and the last test compares both on the same search.
 */
#include "CatalogFixture.h"
#include "CatalogRows.h"

#include <algorithm>

namespace {

class AnalysisConnectionTest : public CatalogFixture {
protected:
    void SetUp() override { openCatalog(); }
};

TEST_F(AnalysisConnectionTest, ReadsButNeverWrites)
{
    m_db->analysisSync([](Connection& c) {
        EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM drives"), 0);
        EXPECT_THROW(c.run("INSERT INTO meta(key, value) VALUES('k', 'v')"), DBError);
    });
    EXPECT_EQ(m_db->metaValue("k"), std::nullopt);
}

TEST_F(AnalysisConnectionTest, TemporaryTablesStillWork)
{
    CatalogRows rows(file());
    const int64_t drive = rows.drive("D");
    rows.file(drive, rows.root(drive), "a.jpg");
    m_db->analysisSync([](Connection& c) {
        // Temporary tables live outside the catalog file, so refusing writes to the catalog must
        // not refuse these. Dropping first lets the statement run again on a connection that still
        // has the table.
        c.exec("DROP TABLE IF EXISTS temp.t; CREATE TEMP TABLE t AS SELECT name FROM entries WHERE is_dir = 0;");
        EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM temp.t"), 1);
        c.exec("DROP TABLE IF EXISTS temp.t");
    });
}

TEST_F(AnalysisConnectionTest, SeesWhatTheCatalogQueueCommittedAndNothingUncommitted)
{
    CatalogRows rows(file());
    const int64_t drive = rows.drive("D");
    const int64_t root = rows.root(drive);
    m_db->sync([&] {
        m_db->transaction([&] {
            m_db->connection().run(
                "INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir) VALUES(?, 1, ?, 'new.jpg', 0)",
                {drive, root});
            // A batch still open on the catalog queue is invisible to the analysis connection.
            EXPECT_EQ(m_db->analysisSync([](Connection& c) { return c.scalar("SELECT COUNT(*) FROM entries"); }), 1);
        });
    });
    // The transaction has committed by now, so the same row is found.
    EXPECT_EQ(m_db->search("new", std::nullopt, 10).hits.size(), 1u);
}

TEST_F(AnalysisConnectionTest, SearchGivesWhatTheMainConnectionReads)
{
    CatalogRows rows(file());
    rows.connection().exec("BEGIN");
    for (int d = 0; d < 3; ++d) {
        const int64_t drive = rows.drive("D" + std::to_string(d), d == 1 ? "Label" : "");
        int64_t parent = rows.root(drive);
        for (int i = 0; i < 300; ++i) {
            // Every 50 files a new folder is opened inside the previous one, so hits lie up to six
            // folders deep.
            if (i % 50 == 0)
                parent = rows.folder(drive, parent, "DCIM" + std::to_string(i));
            rows.file(drive, parent, "IMG_" + std::to_string(i) + (i % 3 ? ".JPG" : ".CR2"));
        }
        // Both words match this name, but it sits in snapshot 7 and must not be found.
        rows.file(drive, parent, "stale IMG_1.JPG", 7);
    }
    rows.connection().exec("COMMIT");

    const std::string sql = std::string("SELECT ") + Database::entryColumns +
                            " FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot "
                            "WHERE e.parent_id IS NOT NULL AND e.name LIKE '%img%' AND e.name LIKE '%jpg%'";
    std::vector<int64_t> expected = m_db->sync([&] {
        std::vector<int64_t> ids;
        m_db->connection().query(sql, {}, [&](const Row& row) { ids.push_back(row.int64(0)); });
        return ids;
    });
    std::vector<int64_t> found;
    for (const SearchResult& hit : m_db->search("img jpg", std::nullopt, 10000).hits)
        found.push_back(hit.entry.id);
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    // Two of every three files end in .JPG, so 200 per drive and 600 in all. The fixed number
    // keeps two equally wrong lists from passing as equal.
    EXPECT_EQ(found.size(), 600u);
    EXPECT_EQ(found, expected);
}

} // namespace

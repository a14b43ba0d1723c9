/*
 * Generates small catalogs with generateCatalog and then queries the SQLite file it leaves, to see
 * whether rows, totals and marks agree with each other. The asked figures come from smallShape, so
 * the expected counts follow from it by addition. Counting goes through short-lived raw
 * connections of the base fixture; openCatalog is called just where the application's own clean-up
 * or a catalog already in the folder matters. In a given folder generation has to come first,
 * because generateCatalog throws once a catalog is there.
 */
#include "CatalogFixture.h"
#include "CatalogGenerator.h"

#include <QTemporaryDir>

namespace {

// The benchmarks' catalog generator, at a small size: the catalog it leaves must be one the
// application could have written.
class CatalogGeneratorTest : public CatalogFixture {
protected:
    static CatalogShape smallShape()
    {
        CatalogShape shape;
        shape.currentEntries = 5000;
        shape.drives = 3;
        // The three figures besides the current entries and the drive count add up to the stale
        // rows expected below: 600 + 100 + 300 = 1000. With the 5000 current rows the table holds
        // 6000.
        shape.olderEntries = 600;
        shape.unfinishedEntries = 100;
        shape.removedDriveEntries = 300;
        shape.seed = 7;
        return shape;
    }

    // Flattens each entry into one string, in id order, so that two catalogs compare with a plain
    // vector equality. The id is part of the text, so the numbering has to match as well as the
    // content.
    static std::vector<std::string> allRows(const std::string& file)
    {
        std::vector<std::string> rows;
        Connection(file).query(
            "SELECT id, drive_id, snapshot, parent_id, name, is_dir, size, item_count, modified, uti, kind_desc "
            "FROM entries ORDER BY id",
            {}, [&](const Row& row) {
                std::string text;
                // The bound is the number of columns in the SELECT above, id to kind_desc. A
                // column added there needs a higher bound, or it stays out of the comparison.
                for (int c = 0; c < 11; ++c)
                    text += row.text(c) + "|";
                rows.push_back(text);
            });
        return rows;
    }
};

TEST_F(CatalogGeneratorTest, WritesTheAskedRowsAsFinishedScansLeaveThem)
{
    const GeneratedCatalog made = generateCatalog(folder(), smallShape());
    ASSERT_EQ(made.driveIds.size(), 3u);
    // Asserted, because the optional is dereferenced further down, where an empty one would be
    // undefined behaviour.
    ASSERT_TRUE(made.removedDriveId.has_value());
    EXPECT_EQ(made.currentEntries, 5000);
    EXPECT_EQ(made.staleEntries, 1000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM entries"), 6000);
    EXPECT_EQ(textOf("PRAGMA journal_mode"), "wal");

    int64_t current = 0;
    for (int64_t id : made.driveIds) {
        SCOPED_TRACE(id);
        // Shared tail of the queries below. The join on the drive's current snapshot keeps entries
        // of its other snapshots out, and the text ends in a WHERE clause so that further
        // conditions can be appended with AND.
        const std::string ofDrive = "FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot "
                                    "WHERE d.id = ?";
        current += count("SELECT COUNT(*) " + ofDrive, {id});
        // The root of the current snapshot, carrying the drive's totals.
        EXPECT_EQ(count("SELECT COUNT(*) FROM drives d JOIN entries e ON e.id = d.root_id AND e.drive_id = d.id "
                        "AND e.snapshot = d.snapshot AND e.parent_id IS NULL AND e.uti = 'public.volume' "
                        "AND e.size = d.total_size AND e.item_count = d.file_count WHERE d.id = ?",
                        {id}),
                  1);
        EXPECT_EQ(count("SELECT file_count FROM drives WHERE id=?", {id}),
                  count("SELECT COUNT(*) " + ofDrive + " AND e.is_dir = 0", {id}));
        // The root is a row with is_dir = 1 too, but folder_count leaves it out, hence the minus
        // one.
        EXPECT_EQ(count("SELECT folder_count FROM drives WHERE id=?", {id}),
                  count("SELECT COUNT(*) - 1 " + ofDrive + " AND e.is_dir = 1", {id}));
        // Only files are summed: a folder's size already contains that of its children, so adding
        // folders would count the same bytes again.
        EXPECT_EQ(count("SELECT total_size FROM drives WHERE id=?", {id}),
                  count("SELECT SUM(e.size) " + ofDrive + " AND e.is_dir = 0", {id}));
    }
    EXPECT_EQ(current, 5000);

    // Every parent is a folder of the same index, and a folder's figures are those of its files
    // and its sub-folders.
    EXPECT_EQ(count("SELECT COUNT(*) FROM entries e LEFT JOIN entries p ON p.id = e.parent_id "
                    "WHERE e.parent_id IS NOT NULL AND (p.id IS NULL OR p.is_dir = 0 OR p.drive_id <> e.drive_id "
                    "OR p.snapshot <> e.snapshot)"),
              0);
    // COALESCE gives 0 for a folder without children. With a bare SUM the comparison would be
    // NULL, and an empty folder with a wrong size would go unreported.
    EXPECT_EQ(count("SELECT COUNT(*) FROM entries f JOIN drives d ON d.id = f.drive_id AND d.snapshot = f.snapshot "
                    "WHERE f.is_dir = 1 AND f.size <> (SELECT COALESCE(SUM(c.size), 0) FROM entries c "
                    "WHERE c.parent_id = f.id)"),
              0);

    // Backups on other drives: the same file name and size on two drives.
    EXPECT_GT(count("SELECT COUNT(*) FROM (SELECT e.name, e.size FROM entries e JOIN drives d ON d.id = e.drive_id "
                    "AND d.snapshot = e.snapshot WHERE e.is_dir = 0 GROUP BY e.name, e.size "
                    "HAVING COUNT(DISTINCT e.drive_id) > 1)"),
              0);

    // The removed drive: no row, a mark, and its entries until the start-up clean-up.
    const int64_t removed = *made.removedDriveId;
    EXPECT_EQ(count("SELECT COUNT(*) FROM drives WHERE id=?", {removed}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_deletes WHERE drive_id=?", {removed}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM entries WHERE drive_id=?", {removed}), 300);

    // Of the 6000 rows the clean-up takes out the 1000 stale ones, those of the removed drive
    // included, and clears its mark.
    openCatalog().removeStaleSnapshots();
    EXPECT_EQ(count("SELECT COUNT(*) FROM entries"), 5000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_deletes"), 0);
    EXPECT_EQ(m_db->drives().size(), 3u);
}

TEST_F(CatalogGeneratorTest, TheSameSeedGivesTheSameRows)
{
    // The second catalog needs a folder of its own, as generateCatalog refuses one that is already
    // in use.
    QTemporaryDir other;
    generateCatalog(folder(), smallShape());
    generateCatalog(other.path().toStdString(), smallShape());
    const std::vector<std::string> rows = allRows(file());
    // Checked before the comparison, so that two empty lists cannot pass as equal.
    EXPECT_EQ(rows.size(), 6000u);
    EXPECT_EQ(rows, allRows(other.path().toStdString() + "/catalog.sqlite"));
}

TEST_F(CatalogGeneratorTest, OneLargeFolderComesOnTopOfTheAskedRows)
{
    CatalogShape shape = smallShape();
    shape.bigFolderFiles = 2000;
    const GeneratedCatalog made = generateCatalog(folder(), shape);
    ASSERT_TRUE(made.bigFolderId);
    // The large folder is a row as well: 2000 files and the folder itself make 2001.
    EXPECT_EQ(made.currentEntries, 5000 + 2001);
    const int64_t first = made.driveIds.front();
    EXPECT_EQ(count("SELECT COUNT(*) FROM entries f JOIN drives d ON d.root_id = f.parent_id "
                    "WHERE f.id = ? AND d.id = ? AND f.name = 'Everything' AND f.is_dir = 1 AND f.item_count = 2000",
                    {*made.bigFolderId, first}),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM entries WHERE parent_id = ? AND is_dir = 0", {*made.bigFolderId}), 2000);
    // A mix: several kinds, names in both cases.
    EXPECT_GE(count("SELECT COUNT(DISTINCT kind_desc) FROM entries WHERE parent_id = ?", {*made.bigFolderId}), 8);
    // GLOB minds the case of letters in SQLite, while LIKE ignores it for ASCII, so these two
    // patterns tell the names apart.
    EXPECT_GT(count("SELECT COUNT(*) FROM entries WHERE parent_id = ? AND name GLOB 'img_*'", {*made.bigFolderId}), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM entries WHERE parent_id = ? AND name GLOB 'IMG_*'", {*made.bigFolderId}), 0);
    // The drive's totals take the folder in.
    EXPECT_EQ(count("SELECT file_count FROM drives WHERE id=?", {first}),
              count("SELECT COUNT(*) FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot "
                    "WHERE d.id = ? AND e.is_dir = 0",
                    {first}));
}

TEST_F(CatalogGeneratorTest, RefusesAFolderThatHoldsACatalog)
{
    // Opening creates the catalog file and the reset closes it again, so the refusal comes from
    // the file being there and not from a connection this test holds.
    openCatalog();
    m_db.reset();
    EXPECT_THROW(generateCatalog(folder(), smallShape()), std::runtime_error);
}

} // namespace

/*
 * Checks the analyses run over the whole catalog: totals per file type, media listings, duplicate
 * files and copies shared between drives. The tests write entry rows straight into the catalog
 * file through `rows` and then read the results through m_db, so no scan takes part. A row counts
 * only if its snapshot is the current one of its drive and the drive is not removed, which is why
 * many tests plant rows in other snapshots as decoys. Folder sizes and item counts are whatever a
 * test states; the helpers derive nothing from the children.
 */
#include "CatalogFixture.h"
#include "CatalogRows.h"

#include "catalog/FileTypeTotal.h"
#include "support/Numbered.h"

#include <map>
#include <tuple>

namespace {

constexpr int64_t MiB = 1024 * 1024;

class AnalysesTest : public CatalogFixture {
protected:
    // CatalogRows works on the catalog's file, so openCatalog() has to come first.
    void SetUp() override
    {
        openCatalog();
        rows = std::make_unique<CatalogRows>(file());
    }

    // Inserts one row exactly as given and returns its id, which serves as `parent` for rows below
    // it. Snapshot 1 is the default because it is also the current snapshot of a drive made by
    // rows->drive() without further arguments.
    int64_t add(int64_t drive, int64_t parent, const std::string& name, bool isDir, int64_t size,
                const std::optional<std::string>& uti, int64_t snapshot = 1,
                std::optional<double> modified = std::nullopt, int64_t items = 0)
    {
        rows->connection().run("INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir, size, item_count,"
                               " modified, uti) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)",
                               {drive, snapshot, parent, name, isDir, size, items, modified, uti});
        return rows->connection().lastInsertRowId();
    }
    // Stores a NULL type: duplicates and shared copies are matched without it.
    int64_t addFile(int64_t drive, int64_t parent, const std::string& name, int64_t size, int64_t snapshot = 1)
    {
        return add(drive, parent, name, false, size, std::nullopt, snapshot);
    }
    // `size` and `items` should agree with the files the test puts below the folder, since nothing
    // adds them up later.
    int64_t addFolder(int64_t drive, int64_t parent, const std::string& name, int64_t size, int64_t items)
    {
        return add(drive, parent, name, true, size, "inode/directory", 1, std::nullopt, items);
    }

    using Totals = std::map<std::string, std::pair<int64_t, int64_t>>;
    // Keys the rows by type so that tests need not depend on their order. The check for a repeated
    // type comes before the assignment, because the map would silently overwrite the earlier row.
    // Files with a NULL type appear under the empty key.
    Totals totals(std::optional<int64_t> driveId)
    {
        Totals byType;
        for (const FileTypeTotal::TypeRow& row : m_db->fileTypeTotals(driveId)) {
            EXPECT_FALSE(byType.contains(row.identifier)) << row.identifier;
            byType[row.identifier] = {row.count, row.bytes};
        }
        return byType;
    }

    // A temporary table is visible only to the connection that made it, so the lookup has to run
    // on the analysis connection. sqlite_temp_master lists that connection's temporary tables.
    bool duplicatesTableExists()
    {
        return m_db->analysisSync(
            [](Connection& c) { return c.scalar("SELECT COUNT(*) FROM sqlite_temp_master WHERE name='dups'"); }) != 0;
    }

    std::unique_ptr<CatalogRows> rows;
};

// --- file-type totals ---

TEST_F(AnalysesTest, TotalsCountTheFilesOfCurrentIndexesPerType)
{
    const int64_t a = rows->drive("A");
    const int64_t aRoot = rows->root(a);
    const int64_t dcim = addFolder(a, aRoot, "DCIM", 1305, 4);
    add(a, dcim, "1.jpg", false, 100, "image/jpeg");
    add(a, dcim, "2.jpg", false, 200, "image/jpeg");
    add(a, dcim, "clip.mp4", false, 1000, "video/mp4");
    add(a, dcim, "mystery", false, 5, std::nullopt);
    // Rows of another snapshot of the drive (an earlier scan not yet cleaned away).
    add(a, dcim, "old.jpg", false, 7000, "image/jpeg", 0);
    add(a, dcim, "next.jpg", false, 9000, "image/jpeg", 2);
    const int64_t b = rows->drive("B");
    add(b, rows->root(b), "3.jpg", false, 50, "image/jpeg");
    // A removed drive whose entries still wait for deletion.
    const int64_t gone = rows->drive("Gone");
    add(gone, rows->root(gone), "gone.jpg", false, 40000, "image/jpeg");
    m_db->deleteDrive(gone);

    // Images are 100 + 200 on A and 50 on B, so 3 files with 350 bytes. The decoys of 7000, 9000
    // and 40000 bytes are large enough to stand out if a snapshot or a removed drive slipped in,
    // and the folder row adds no type of its own.
    EXPECT_EQ(totals(std::nullopt),
              (Totals{{"image/jpeg", {3, 350}}, {"video/mp4", {1, 1000}}, {"", {1, 5}}}));
    EXPECT_EQ(totals(a), (Totals{{"image/jpeg", {2, 300}}, {"video/mp4", {1, 1000}}, {"", {1, 5}}}));
    EXPECT_EQ(totals(b), (Totals{{"image/jpeg", {1, 50}}}));
    EXPECT_EQ(totals(gone), Totals{});

    // Categories have fixed positions in the result, here 0, 1 and 5. The file without a type
    // falls into the last of these.
    const std::vector<FileTypeTotal> byCategory = FileTypeTotal::byCategory(m_db->fileTypeTotals(std::nullopt));
    EXPECT_EQ(byCategory[0], (FileTypeTotal{FileCategory::images, 3, 350}));
    EXPECT_EQ(byCategory[1], (FileTypeTotal{FileCategory::videos, 1, 1000}));
    EXPECT_EQ(byCategory[5], (FileTypeTotal{FileCategory::other, 1, 5}));
}

TEST_F(AnalysesTest, ADriveWithoutFilesHasSixZeroTotals)
{
    const int64_t a = rows->drive("A");
    addFolder(a, rows->root(a), "Empty", 0, 0);
    EXPECT_TRUE(m_db->fileTypeTotals(a).empty());
    // The folder row yields no type at all, yet byCategory() still returns an entry for each
    // category, so callers can index the list without checking its length.
    const std::vector<FileTypeTotal> byCategory = FileTypeTotal::byCategory(m_db->fileTypeTotals(a));
    ASSERT_EQ(byCategory.size(), 6u);
    for (const FileTypeTotal& total : byCategory)
        EXPECT_EQ(std::tie(total.count, total.bytes), std::tuple(0, 0)) << total.category.rawValue();
}

// --- media listing ---

TEST_F(AnalysesTest, MediaFilesOfTheDrivesCurrentIndexWithTheirPaths)
{
    const int64_t a = rows->drive("A");
    const int64_t root = rows->root(a);
    const int64_t folderA = addFolder(a, root, "A", 0, 0);
    const int64_t folderB = addFolder(a, folderA, "B", 0, 0);
    add(a, folderB, "x.jpg", false, 10, "image/jpeg", 1, 1700000000.25);
    add(a, root, "root.JPG", false, 11, "image/jpeg");
    add(a, folderA, "IMG_1.CR2", false, 12, "image/x-canon-cr2", 1, 5.0);
    // A dynamic type made from the extension still counts as raw, although it is no registered
    // image type.
    add(a, folderA, "frame.3FR", false, 13, "dyn.ext.3fr");
    add(a, folderB, "clip.mp4", false, 14, "video/mp4");
    add(a, folderB, "song.mp3", false, 15, "audio/mpeg");
    add(a, folderB, "odd.zzz", false, 16, "application/x-no-such-type");
    add(a, folderB, "old.jpg", false, 17, "image/jpeg", 0);
    const int64_t b = rows->drive("B");
    add(b, rows->root(b), "other.jpg", false, 18, "image/jpeg");

    // The comparison includes the order, which here is the order of insertion. Paths start below
    // the root and leave out its name, and a missing modification date reads as 0. The audio file,
    // the unknown type, the row of snapshot 0 and the file on B stay out.
    const std::vector<MediaFile> all =
        m_db->mediaFiles(a, {MediaKind::photo, MediaKind::raw, MediaKind::video}).whole();
    EXPECT_EQ(all, (std::vector<MediaFile>{
                       {"A/B/x.jpg", "x.jpg", 10, 1700000000.25, MediaKind::photo},
                       {"root.JPG", "root.JPG", 11, 0, MediaKind::photo},
                       {"A/IMG_1.CR2", "IMG_1.CR2", 12, 5.0, MediaKind::raw},
                       {"A/frame.3FR", "frame.3FR", 13, 0, MediaKind::raw},
                       {"A/B/clip.mp4", "clip.mp4", 14, 0, MediaKind::video},
                   }));

    std::vector<std::string> photos;
    for (const MediaFile& f : m_db->mediaFiles(a, {MediaKind::photo}).whole())
        photos.push_back(f.path);
    EXPECT_EQ(photos, (std::vector<std::string>{"A/B/x.jpg", "root.JPG"}));
}

TEST_F(AnalysesTest, NoKindsListNothingWithoutAStatement)
{
    const int64_t a = rows->drive("A");
    add(a, rows->root(a), "x.jpg", false, 10, "image/jpeg");
    // Preparing a new statement would raise the number of cached ones, so an equal count before
    // and after shows that the empty set of kinds returns before any SQL.
    const std::size_t before = m_db->analysisSync([](Connection& c) { return c.cachedStatementCount(); });
    EXPECT_TRUE(m_db->mediaFiles(a, {}).empty());
    EXPECT_EQ(m_db->analysisSync([](Connection& c) { return c.cachedStatementCount(); }), before);
}

// --- duplicates ---

TEST_F(AnalysesTest, DuplicatesAcrossDrivesOfTheCurrentSnapshotsOnly)
{
    const int64_t a = rows->drive("A");
    const int64_t aRoot = rows->root(a);
    const int64_t sub = addFolder(a, aRoot, "Sub", 0, 0);
    addFile(a, aRoot, "a.jpg", 100);
    addFile(a, sub, "a.jpg", 100);
    // Letter case and size tell files apart; empty files and folders never count.
    addFile(a, sub, "A.jpg", 100);
    // The trailing space makes this another name, so it must not join the group of a.jpg.
    addFile(a, aRoot, "a.jpg ", 100);
    addFile(a, sub, "b.jpg", 101);
    addFile(a, aRoot, "empty", 0);
    addFile(a, sub, "empty", 0);
    addFolder(a, sub, "Same", 100, 1);
    addFolder(a, aRoot, "Same", 100, 1);
    // An earlier and an unfinished scan of A, and a removed drive, hold further copies.
    addFile(a, aRoot, "a.jpg", 100, 0);
    addFile(a, aRoot, "a.jpg", 100, 2);
    const int64_t gone = rows->drive("Gone");
    addFile(gone, rows->root(gone), "a.jpg", 100);
    m_db->deleteDrive(gone);
    // B's current snapshot is 3, so its row in snapshot 2 below is stale although 2 is higher than
    // A's current number. The filter has to compare each row with its own drive.
    const int64_t b = rows->drive("B", "", 3);
    const int64_t bRoot = rows->root(b, 3);
    addFile(b, bRoot, "a.jpg", 100, 3);
    addFile(b, bRoot, "b.jpg", 101, 3);
    addFile(b, bRoot, "b.jpg", 101, 2);

    // One file of each group counts as the original and the rest as copies. a.jpg lies twice on A
    // and once on B, which makes 2 copies of 100 bytes; b.jpg lies once on each, which makes 1
    // copy of 101 bytes. Together that is 3 copies and 301 bytes.
    const DuplicateSummary summary = m_db->duplicateSummary();
    EXPECT_EQ(summary.copies, 3);
    EXPECT_EQ(summary.bytes, 2 * 100 + 101);
    EXPECT_EQ(summary.top, (std::vector<DuplicateGroup>{{"a.jpg", 100, 3}, {"b.jpg", 101, 2}}));
    // The temporary table used for the summary must be gone after a successful run as well as
    // after a failed one.
    EXPECT_FALSE(duplicatesTableExists());
}

TEST_F(AnalysesTest, TheTenGroupsWastingMostComeFirst)
{
    const int64_t a = rows->drive("A");
    const int64_t root = rows->root(a);
    // Group i wastes i * 1000 bytes: two copies of i * 1000 bytes, or i + 1 copies of 1000.
    for (int i = 1; i <= 12; ++i) {
        const std::string name = numbered("g", i);
        // Mixing the two shapes keeps the ranking from following size or count alone. Group 11 is
        // two files of 11000 bytes and belongs between group 12, thirteen files of 1000, and group
        // 10, eleven files of 1000.
        if (i % 2) {
            addFile(a, root, name, i * 1000);
            addFile(a, root, name, i * 1000);
        } else {
            for (int copy = 0; copy <= i; ++copy)
                addFile(a, root, name, 1000);
        }
    }
    const DuplicateSummary summary = m_db->duplicateSummary();
    ASSERT_EQ(summary.top.size(), 10u);
    for (std::size_t k = 0; k < 10; ++k) {
        // The order is by wasted bytes, descending: k = 0 is group 12 and k = 9 is group 3, so
        // groups 1 and 2 are cut off.
        const int i = 12 - int(k);
        EXPECT_EQ(summary.top[k].name, numbered("g", i));
        EXPECT_EQ((summary.top[k].count - 1) * summary.top[k].size, i * 1000);
    }
    // The sums cover all twelve groups, including the two missing from `top`: 1 + 2 + ... + 12 =
    // 78.
    EXPECT_EQ(summary.bytes, 78 * 1000);
    // The six odd groups have one spare copy each, and each even group i has i of them, 48 in
    // total.
    EXPECT_EQ(summary.copies, 6 + 2 + 4 + 6 + 8 + 10 + 12);
}

TEST_F(AnalysesTest, AnEmptyArchiveHasNoDuplicates)
{
    EXPECT_EQ(m_db->duplicateSummary(), DuplicateSummary{});
    EXPECT_FALSE(duplicatesTableExists());
}

TEST_F(AnalysesTest, FailuresAreThrown)
{
    const int64_t a = rows->drive("A");
    addFile(a, rows->root(a), "a.jpg", 100);
    // Renaming the table makes every query on `entries` fail, even one prepared earlier, because
    // SQLite prepares a statement again once the schema has changed. The analyses must pass the
    // error on rather than return an empty result, which would look like a catalog with nothing to
    // report.
    raw()->exec("ALTER TABLE entries RENAME TO moved");
    EXPECT_THROW(m_db->fileTypeTotals(std::nullopt), DBError);
    EXPECT_THROW(m_db->mediaFiles(a, {MediaKind::photo}), DBError);
    EXPECT_THROW(m_db->duplicateSummary(), DBError);
    EXPECT_FALSE(duplicatesTableExists());
    EXPECT_THROW(m_db->sharedCopies(50, 0), DBError);
}

// --- shared copies ---

class SharedCopiesTest : public AnalysesTest {
protected:
    // A scanned drive placed at `sortIndex` in the user's order.
    std::pair<int64_t, int64_t> scanned(const std::string& name, int64_t sortIndex)
    {
        const int64_t drive = rows->drive(name);
        // The position is set apart from the order of creation, so tests can tell the user's order
        // from the order of ids or names. The returned pair is the drive's id and its root's id.
        rows->connection().run("UPDATE drives SET sort_index=? WHERE id=?", {sortIndex, drive});
        return {drive, rows->root(drive)};
    }

    // Keeps the order of the places, so a comparison checks drive order and paths together.
    static std::vector<std::pair<int64_t, std::string>> places(const SharedItem& item)
    {
        std::vector<std::pair<int64_t, std::string>> list;
        for (const SharedItem::Place& p : item.places)
            list.emplace_back(p.driveId, p.path);
        return list;
    }
};

TEST_F(SharedCopiesTest, NothingWithoutTwoScannedDrives)
{
    EXPECT_TRUE(m_db->sharedCopies(50, 0).empty());
    const auto [a, aRoot] = scanned("A", 0);
    addFile(a, aRoot, "x.mov", 5 * MiB);
    // Two equal files on one drive are duplicates but not shared copies; those need places on two
    // different drives.
    addFile(a, addFolder(a, aRoot, "F", 5 * MiB, 1), "x.mov", 5 * MiB);
    EXPECT_TRUE(m_db->sharedCopies(50, 0).empty());
    // A drive never scanned has no root and takes no part, whatever rows it holds.
    const int64_t unscanned = rows->drive("Unscanned");
    // The file equals A's x.mov in name and size, so the drive's missing root is what keeps it
    // out.
    addFile(unscanned, rows->entry(unscanned, std::nullopt, "Volume", true), "x.mov", 5 * MiB);
    EXPECT_TRUE(m_db->sharedCopies(50, 0).empty());
}

TEST_F(SharedCopiesTest, FoldersByContentFilesByNameAndSizeInDriveOrderWithPaths)
{
    // "Zeta" is listed first by the user although "Alpha" sorts first by name.
    const auto [alpha, alphaRoot] = scanned("Alpha", 2);
    const auto [zeta, zetaRoot] = scanned("Zeta", 1);

    const int64_t alphaA = addFolder(alpha, alphaRoot, "A", 0, 0);
    const int64_t alphaB = addFolder(alpha, alphaA, "B", 0, 0);
    // The two Shoot folders differ in name and depth but hold the same files, which is what makes
    // them one item.
    const int64_t shootAlpha = addFolder(alpha, alphaB, "Shoot copy", 3 * MiB, 2);
    addFile(alpha, shootAlpha, "1.raw", MiB);
    addFile(alpha, shootAlpha, "2.raw", 2 * MiB);
    const int64_t shootZeta = addFolder(zeta, zetaRoot, "Shoot", 3 * MiB, 2);
    addFile(zeta, shootZeta, "1.raw", MiB);
    addFile(zeta, shootZeta, "2.raw", 2 * MiB);
    // Loose files: equal names and sizes match; an equal size under another name does not.
    addFile(alpha, alphaRoot, "talk.mp4", 4 * MiB);
    addFile(zeta, zetaRoot, "talk.mp4", 4 * MiB);
    addFile(alpha, alphaRoot, "renamed.mp4", 6 * MiB);
    addFile(zeta, zetaRoot, "original.mp4", 6 * MiB);
    // A copy in an earlier snapshot of Zeta is gone from its current index.
    addFile(alpha, alphaRoot, "stale.mp4", 7 * MiB);
    addFile(zeta, zetaRoot, "stale.mp4", 7 * MiB, 0);

    // Larger items come first, so talk.mp4 with 4 MiB precedes the folder with 3 MiB. 1.raw and
    // 2.raw also match across the drives and reach the minimum, but they lie inside the shared
    // folder in every place and are therefore not listed again.
    const std::vector<SharedItem> items = m_db->sharedCopies(50, MiB);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, "talk.mp4");
    EXPECT_FALSE(items[0].isDir);
    // A place's path names the folders above the item, without the root or the item itself. It is
    // empty for something directly below the root.
    EXPECT_EQ(places(items[0]), (std::vector<std::pair<int64_t, std::string>>{{zeta, ""}, {alpha, ""}}));
    // Named after the instance on the drive that comes first in the user's order.
    EXPECT_EQ(items[1].name, "Shoot");
    EXPECT_TRUE(items[1].isDir);
    EXPECT_EQ(items[1].size, 3 * MiB);
    EXPECT_EQ(items[1].itemCount, 2);
    EXPECT_EQ(places(items[1]),
              (std::vector<std::pair<int64_t, std::string>>{{zeta, ""}, {alpha, "A \u203A B"}}));
    EXPECT_EQ(items[1].places[1].entryId, shootAlpha);
    EXPECT_EQ(items[1].places[1].parentId, alphaB);
    // The id joins "drive:entry" for each place in the order of the places, so it changes when a
    // copy appears or disappears, or when the user reorders the drives.
    EXPECT_EQ(items[1].id(), std::to_string(zeta) + ":" + std::to_string(shootZeta) + "," + std::to_string(alpha) +
                                 ":" + std::to_string(shootAlpha));
}

TEST_F(SharedCopiesTest, NestedSharedFoldersAreDroppedAndLooseCopiesKeepEveryPlace)
{
    const auto [a, aRoot] = scanned("A", 0);
    const auto [b, bRoot] = scanned("B", 1);
    const auto [c, cRoot] = scanned("C", 2);
    // A and B get the same tree, so Outer, Inner and both files inside match between them.
    for (const auto& [drive, root] : {std::pair(a, aRoot), std::pair(b, bRoot)}) {
        const int64_t outer = addFolder(drive, root, "Outer", 3 * MiB, 2);
        const int64_t inner = addFolder(drive, outer, "Inner", 2 * MiB, 1);
        addFile(drive, outer, "cover.jpg", MiB);
        addFile(drive, inner, "take.mov", 2 * MiB);
    }
    // take.mov also lies on C in a folder of other contents, so it is listed, with A and B as
    // well. (A folder holding only take.mov would match Inner and list Inner instead.)
    const int64_t looseFolder = addFolder(c, cRoot, "Loose", 2 * MiB + 10, 2);
    const int64_t loose = addFile(c, looseFolder, "take.mov", 2 * MiB);
    addFile(c, looseFolder, "notes.txt", 10);

    const std::vector<SharedItem> items = m_db->sharedCopies(50, MiB);
    // Of the four matches, Inner and cover.jpg have all their places inside the shared Outer and
    // are dropped. take.mov has one place outside it, on C, and that brings back its places on A
    // and B too.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, "Outer");
    EXPECT_EQ(places(items[0]), (std::vector<std::pair<int64_t, std::string>>{{a, ""}, {b, ""}}));
    EXPECT_EQ(items[1].name, "take.mov");
    EXPECT_EQ(places(items[1]),
              (std::vector<std::pair<int64_t, std::string>>{{a, "Outer \u203A Inner"}, {b, "Outer \u203A Inner"}, {c, "Loose"}}));
    EXPECT_EQ(items[1].places[2].entryId, loose);
}

TEST_F(SharedCopiesTest, MinimumSizeLimitAndEmptyFolders)
{
    const auto [a, aRoot] = scanned("A", 0);
    const auto [b, bRoot] = scanned("B", 1);
    // Both roots end up with the same contents, yet the files are reported one by one and not as
    // one shared root.
    for (const auto& [drive, root] : {std::pair(a, aRoot), std::pair(b, bRoot)}) {
        addFile(drive, root, "exact", 1000);
        addFile(drive, root, "below", 999);
        addFile(drive, root, "tie-b", 2000);
        addFile(drive, root, "tie-a", 2000);
        addFile(drive, root, "largest", 3000);
        // Folders with no file below them never count, even with no minimum.
        addFolder(drive, addFolder(drive, root, "Empty", 0, 0), "Nested", 0, 0);
    }
    std::vector<std::string> names;
    // The minimum is inclusive: 1000 bytes stay and 999 go. Equal sizes are ordered by name, as
    // tie-a comes before tie-b although it was inserted later.
    for (const SharedItem& item : m_db->sharedCopies(50, 1000))
        names.push_back(item.name);
    EXPECT_EQ(names, (std::vector<std::string>{"largest", "tie-a", "tie-b", "exact"}));
    names.clear();
    // The limit of 2 falls between the two ties, so the order by name has to be settled before the
    // list is cut.
    for (const SharedItem& item : m_db->sharedCopies(2, 0))
        names.push_back(item.name);
    EXPECT_EQ(names, (std::vector<std::string>{"largest", "tie-a"}));
    // Without a minimum "below" joins the other four files. Empty and Nested match on both drives
    // as well but hold no file, so the count stays at five.
    EXPECT_EQ(m_db->sharedCopies(50, 0).size(), 5u);
}

} // namespace

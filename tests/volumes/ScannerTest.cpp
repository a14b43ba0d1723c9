// Scans of folder trees made by the tests into a real catalog file, with made-up types.
#include "catalog/CatalogFixture.h"
#include "platform/TaskCancelled.h"
#include "support/FakeTypeRegistry.h"
#include "support/Numbered.h"
#include "volumes/FileTree.h"
#include "volumes/OrdinaryUser.h"
#include "volumes/ScanError.h"
#include "volumes/Scanner.h"

#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>

namespace {

// One row as index() reads it back. index() fills it by position, so a field added or moved here
// must be added or moved there too. The root is the row without a parentId.
struct StoredEntry {
    int64_t id = 0;
    std::optional<int64_t> parentId;
    bool isDir = false;
    int64_t size = 0;
    int64_t itemCount = 0;
    std::optional<double> created;
    std::optional<double> modified;
    std::optional<std::string> uti;
    std::string kind;
};

// Gives each test a catalog with one drive and a folder tree to scan. Tests put items into m_tree,
// call scan() and check the outcome with index(), paths() or drive(), which read the catalog anew
// on each call.
class ScannerTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        m_types.add({"image/jpeg", "JPEG image", "jpg", {}});
        m_types.mapExtension("jpg", "image/jpeg");
        m_types.add({"video/x-clip", "movie clip", "clp", {}});
        m_types.mapExtension("clp", "video/x-clip");
        // The next types lack parts of what a kind text is made from: the first has no
        // description, the second no extension of its own either, and the third is a dynamic type
        // whose description must not be shown.
        m_types.add({"application/x-blank", "", "xyz", {}});
        m_types.mapExtension("xyz", "application/x-blank");
        m_types.add({"application/x-nameless", "", std::nullopt, {}});
        m_types.mapExtension("nox", "application/x-nameless");
        m_types.add({"dyn.ext.qqq", "a description never shown", "qqq", {}});
        m_types.add({"inode/directory", "folder", std::nullopt, {}});
        m_types.add({"inode/fifo", "pipe", std::nullopt, {}});
        m_types.add({"inode/chardevice", "character special file", std::nullopt, {}});
        openCatalog();
        m_driveId = m_db->addDrive(volume("uuid-1", "Disk"), std::nullopt, std::nullopt);
    }

    // Makes a new Scanner for each call, so one scan passes nothing to the next except through the
    // catalog. The default stop token can never ask for a stop.
    ScanProgress scan(const Scanner::ProgressCallback& onProgress = {}, std::stop_token stop = {})
    {
        Scanner scanner(m_driveId, m_tree.root(), "Disk", *m_db, m_types);
        return scanner.scan(stop, onProgress);
    }

    Drive drive() const
    {
        for (const Drive& d : m_db->drives()) {
            if (d.id == m_driveId)
                return d;
        }
        ADD_FAILURE() << "no drive row";
        return {};
    }

    // The drive's current index by path: "" for the root, "/A/b.txt" below it.
    std::map<std::string, StoredEntry> index() const
    {
        // Paths are put together in one pass: pathOf keeps the path of each row by id, so a child
        // can look up its parent. This relies on ORDER BY e.id and on parents having lower ids
        // than their children. For a.jpg in Photos, the row of Photos stores /Photos, and the
        // child becomes /Photos/a.jpg.
        std::map<int64_t, std::string> pathOf;
        std::map<std::string, StoredEntry> entries;
        raw()->query("SELECT e.id, e.parent_id, e.name, e.is_dir, e.size, e.item_count, e.created, e.modified, e.uti, "
                     "e.kind_desc FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot "
                     "WHERE e.drive_id=? ORDER BY e.id",
                     {m_driveId}, [&](const Row& row) {
                         StoredEntry e{row.int64(0), row.optionalInt64(1), row.int64(3) != 0, row.int64(4), row.int64(5),
                                       row.optionalReal(6), row.optionalReal(7), row.optionalText(8), row.text(9)};
                         std::string path;
                         if (e.parentId) {
                             // In a lambda ASSERT returns from the lambda only: the failure is
                             // recorded, this row is left out, and index() still returns what it
                             // has.
                             ASSERT_TRUE(pathOf.contains(*e.parentId)) << "parent written after its item";
                             path = pathOf[*e.parentId] + "/" + row.text(2);
                         }
                         ASSERT_FALSE(entries.contains(path)) << path;
                         pathOf[e.id] = path;
                         entries[path] = e;
                     });
        return entries;
    }

    std::set<std::string> paths() const
    {
        std::set<std::string> result;
        for (const auto& [path, entry] : index())
            result.insert(path);
        return result;
    }

    // Looks at any snapshot number, also one the drive never switched to, which index() would not
    // show.
    int64_t rowsOfSnapshot(int64_t snapshot) const
    {
        return count("SELECT count(*) FROM entries WHERE drive_id=? AND snapshot=?", {m_driveId, snapshot});
    }

    // The temporary folder cannot remove names that are not UTF-8.
    void TearDown() override
    {
        // Has to come before the removal: tests take permissions from folders, and an ordinary
        // user cannot empty a folder that is closed to them.
        m_tree.reopen();
        std::error_code ignored;
        std::filesystem::remove_all(m_tree.root(), ignored);
    }

    FakeTypeRegistry m_types;
    int64_t m_driveId = 0;
    QTemporaryDir m_volumeDir;
    // Declared after m_volumeDir because members are built in order of declaration and this one
    // needs the folder's path.
    FileTree m_tree{m_volumeDir.path().toStdString() + "/Disk"};
};

// Counts the transactions a catalog runs while it lives.
class TransactionCounter {
public:
    explicit TransactionCounter(Database& db)
        : m_db(db)
    {
        // SQLite keeps one trace callback per connection and calls it with this pointer as each
        // statement starts. It is set inside sync(), so it does not change while the catalog queue
        // runs a statement.
        m_db.sync([&] { sqlite3_trace_v2(m_db.connection().handle(), SQLITE_TRACE_STMT, &TransactionCounter::onStatement, this); });
    }
    // Takes the callback off again; left in place, it would write to a counter that no longer
    // exists.
    ~TransactionCounter()
    {
        m_db.sync([&] { sqlite3_trace_v2(m_db.connection().handle(), 0, nullptr, nullptr); });
    }
    int count() const { return m_count; }

private:
    static int onStatement(unsigned, void* context, void*, void* sql)
    {
        // For this event SQLite passes the statement's text as the last argument. Only this exact
        // text counts, so a transaction begun in other words would go uncounted.
        if (std::strcmp(static_cast<const char*>(sql), "BEGIN IMMEDIATE") == 0)
            ++static_cast<TransactionCounter*>(context)->m_count;
        return 0;
    }
    Database& m_db;
    int m_count = 0; // only touched on the catalog queue, read after the scan
};

TEST_F(ScannerTest, AnEmptyVolumeGivesTheRootEntryOnly)
{
    const ScanProgress result = scan();

    EXPECT_EQ(result, ScanProgress{});
    const auto entries = index();
    ASSERT_EQ(entries.size(), 1u);
    const StoredEntry& root = entries.at("");
    EXPECT_TRUE(root.isDir);
    EXPECT_EQ(root.size, 0);
    EXPECT_EQ(root.itemCount, 0);
    EXPECT_EQ(root.uti, "public.volume");
    EXPECT_EQ(root.kind, "Volume");
    EXPECT_EQ(textOf("SELECT name FROM entries WHERE id=?", {root.id}), "Disk");
    const Drive d = drive();
    EXPECT_EQ(d.rootId, root.id);
    EXPECT_EQ(d.fileCount, 0);
    EXPECT_EQ(d.folderCount, 0);
    EXPECT_EQ(d.totalSize, 0);
    EXPECT_TRUE(d.lastScanAt);
    EXPECT_EQ(count("SELECT snapshot FROM drives WHERE id=?", {m_driveId}), 1);
}

TEST_F(ScannerTest, FolderTotalsAreRightWhenFoldersEndInLaterBatches)
{
    // Folders that end in another batch than the one that wrote them, and a chain still open when
    // the walk ends.
    int64_t total = 0;
    // A batch holds at most 2000 items, so the row of Inner and its last file cannot be written in
    // the same one. The folder's totals have to reach a row that was written earlier.
    for (int i = 0; i < 2500; ++i) {
        m_tree.file("Big/Inner/f" + std::to_string(i), 2);
        total += 2;
    }
    for (int i = 0; i < 1800; ++i) {
        m_tree.file("Next/g" + std::to_string(i), 3);
        total += 3;
    }
    m_tree.file("Z/Y/X/deep", 7);
    total += 7;

    const ScanProgress result = scan();

    const auto entries = index();
    EXPECT_EQ(entries.at("/Big").size, 5000);
    EXPECT_EQ(entries.at("/Big").itemCount, 2500);
    EXPECT_EQ(entries.at("/Big/Inner").size, 5000);
    EXPECT_EQ(entries.at("/Next").itemCount, 1800);
    EXPECT_EQ(entries.at("/Z").size, 7);
    EXPECT_EQ(entries.at("/Z/Y/X").itemCount, 1);
    // 2500 files of 2 bytes, 1800 of 3 and one of 7 make 10407 bytes in 4301 files.
    EXPECT_EQ(entries.at("").size, total);
    EXPECT_EQ(entries.at("").itemCount, 4301);
    EXPECT_EQ(result.bytes, total);
    EXPECT_EQ(drive().totalSize, total);
}

// The entries held in memory answer the totals, duplicates and shared copies exactly as the
// catalog's statements do, through scans, a rescan, a removal and a fresh start, and only while they are up to date.
TEST_F(ScannerTest, EntriesHeldInMemoryAnswerTheAnalysesAsTheCatalogDoes)
{
    m_tree.file("A/a.jpg", 100);
    m_tree.file("B/a.jpg", 100);
    m_tree.file("B/A.jpg", 100);
    m_tree.file("C/D/clip.clp", 5000);
    m_tree.file("C/clip.clp", 5000);
    m_tree.file("empty.jpg", 0);
    m_tree.file("C/empty.jpg", 0);
    m_tree.file("plain", 7);
    m_tree.file("C/plain", 7);
    // Sizes past 32 bits, without the room on the disk.
    for (const char* big : {"big.clp", "C/big.clp"}) {
        m_tree.file(big);
        std::filesystem::resize_file(m_tree.root() + "/" + big, 5'000'000'000);
    }
    m_tree.file("odd\xff.jpg", 30);
    m_tree.file("C/odd\xff.jpg", 30);
    scan();
    // The second drive is the folder C of the first one, so each file below C is in the catalog
    // twice, once per drive.
    const int64_t second = m_db->addDrive(volume("uuid-2", "Other"), std::nullopt, std::nullopt);
    Scanner(second, m_tree.root() + "/C", "Other", *m_db, m_types).scan({});

    // The cache is asked for this text below, so it has to stay the same as the catalog's own
    // statement, spaces and line ends included. With any other text the answer would be no for the
    // wrong reason.
    const std::string totalsStatement = "SELECT COALESCE(e.uti, ''), COUNT(*), COALESCE(SUM(e.size), 0)\n"
                                        "FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot\n"
                                        "WHERE e.is_dir = 0  GROUP BY e.uti";
    const auto compare = [&](const char* when) {
        SCOPED_TRACE(when);
        // A catalog that never holds entries in memory answers with the statements.
        auto plain = Database::open(folder());
        // Asks for all drives together, then for each alone. The second drive stays in the list
        // after its removal, when both catalogs must still give the same answer.
        for (const std::optional<int64_t> drive : {std::optional<int64_t>(), std::optional(m_driveId), std::optional(second)}) {
            const auto fast = m_db->fileTypeTotals(drive);
            const auto slow = plain->fileTypeTotals(drive);
            ASSERT_EQ(fast.size(), slow.size());
            for (std::size_t i = 0; i < fast.size(); ++i) {
                EXPECT_EQ(fast[i].identifier, slow[i].identifier);
                EXPECT_EQ(fast[i].count, slow[i].count);
                EXPECT_EQ(fast[i].bytes, slow[i].bytes);
            }
        }
        EXPECT_EQ(m_db->duplicateSummary(), plain->duplicateSummary());
        // 1000 lies between the small files, of 100 bytes at most, and the clips, of 5000 bytes
        // and more.
        for (const int64_t minimum : {int64_t(0), int64_t(1000)})
            EXPECT_EQ(m_db->sharedCopies(50, minimum), plain->sharedCopies(50, minimum));
    };
    compare("scanned, nothing held yet");
    // Held entries answer alone: the statement never runs.
    const auto answersAlone = [&] {
        // Opens another catalog object on the same folder, because m_db has been through compare()
        // and may have the statement cached from there. The memory check tells a refresh that held
        // nothing from a statement that ran all the same.
        auto held = Database::open(folder());
        held->refreshNameIndexes();
        EXPECT_GT(held->nameIndexMemory(), 0u);
        held->fileTypeTotals(std::nullopt);
        return !held->analysisSync([&](Connection& c) { return c.isCached(totalsStatement); });
    };
    m_db->refreshNameIndexes();
    compare("held");
    EXPECT_TRUE(answersAlone());
    // a.jpg twice (A.jpg differs in case), clip.clp, plain, big.clp and the name that is not
    // UTF-8 on both drives; the empty files never count.
    EXPECT_EQ(m_db->duplicateSummary().copies, 1 + 3 + 2 + 2 + 2);

    // Compared once before the refresh and once after, since entries held from the previous index
    // must not be used to answer for the new one.
    m_tree.file("D/a.jpg", 100);
    m_tree.file("D/clip.clp", 5000);
    scan();
    compare("rescanned, held entries out of date");
    m_db->refreshNameIndexes();
    compare("rescanned and refreshed");

    m_db->deleteDrive(second);
    compare("removed");
    m_db->refreshNameIndexes();
    compare("removed and refreshed");

    openCatalog();
    compare("a fresh start");
    m_db->refreshNameIndexes();
    compare("a fresh start, refreshed");
    EXPECT_TRUE(answersAlone());
}

// A scan holds its drive's names for search from its switch on, with no refresh: each search is
// answered from memory, the new index's hits at once, as the catalog's own statement answers.
TEST_F(ScannerTest, AScanLeavesItsNamesHeldForSearch)
{
    const std::string likeStatement = std::string("SELECT ") + Database::entryColumns +
        ", COALESCE(NULLIF(d.label,''), d.name)\n"
        "FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot\n"
        "WHERE e.parent_id IS NOT NULL AND e.name LIKE ? ESCAPE '\\'\nLIMIT ?";
    m_tree.file("A/photo 1.jpg", 10);
    m_tree.file("A/B/photo 2.jpg", 20);
    m_tree.file("notes.txt", 5);
    // The newly opened catalog has made no refresh and answers from the statement, so its result
    // is the yardstick for m_db, which must not have run that statement itself.
    const auto expectAsTheCatalog = [&](std::size_t photos) {
        auto plain = Database::open(folder());
        for (const char* query : {"photo", "B", "notes", "jpg"})
            EXPECT_EQ(m_db->search(query, std::nullopt, 100), plain->search(query, std::nullopt, 100)) << query;
        EXPECT_EQ(m_db->search("photo", std::nullopt, 100).hits.size(), photos);
        EXPECT_FALSE(m_db->searchSync([&](Connection& c) { return c.isCached(likeStatement); }));
    };
    scan();
    EXPECT_GT(m_db->nameIndexMemory(), 0u);
    expectAsTheCatalog(2);
    // There is no refresh between this scan and the search: the two new names bring the photo hits
    // from 2 to 4 at once.
    m_tree.file("A/B/photo 3.jpg", 30);
    m_tree.file("photo 4.jpg", 40);
    scan();
    expectAsTheCatalog(4);
}

TEST_F(ScannerTest, ItemsAreWrittenInBatchesOfTwoThousand)
{
    // Batch transactions, not counting the final one that switches the drive.
    const struct {
        int items;
        int batches;
    } cases[] = {{1999, 1}, {2000, 1}, {2001, 2}, {4000, 2}};
    // The count alone: no slice of time ends a batch early on a slow test machine.
    m_db->setScanWriteSlice(std::chrono::hours(1));
    // All cases share one tree, and files are only added, so the cases have to stand in ascending
    // order. The second case adds a single file to the 1999 of the first.
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        for (; made < c.items; ++made)
            m_tree.file(numbered("f", made));
        int transactions = 0;
        {
            TransactionCounter counter(*m_db);
            EXPECT_EQ(scan().files, c.items);
            transactions = counter.count();
        }
        // The root's row takes no place in a batch: 2000 items make 2001 rows and still one batch,
        // while 2001 items make two.
        EXPECT_EQ(transactions - 1, c.batches);
        EXPECT_EQ(index().size(), size_t(c.items) + 1);
    }
}

TEST_F(ScannerTest, FoldersOfOtherSystemsAreSkippedAtAnyDepthByExactName)
{
    m_tree.file("lost+found/a", 10);
    m_tree.file("A/$RECYCLE.BIN/b", 10);
    m_tree.file("A/B/System Volume Information/c", 10);
    m_tree.file("A/B/C/RECYCLER/d/e", 10);
    m_tree.file("Lost+Found/kept", 3);
    m_tree.file("A/recycler/kept", 4);
    m_tree.file("A/B/RECYCLER.txt", 5);
    m_tree.file("A/B/lost+found", 6); // a file of that name

    const ScanProgress result = scan();

    EXPECT_EQ(paths(), (std::set<std::string>{"", "/A", "/A/B", "/A/B/C", "/A/B/RECYCLER.txt", "/A/B/lost+found",
                                              "/A/recycler", "/A/recycler/kept", "/Lost+Found", "/Lost+Found/kept"}));
    // The files are the two named kept, RECYCLER.txt and the file lost+found, with 3 + 4 + 5 + 6 =
    // 18 bytes. The folders are A, B, C, recycler and Lost+Found; a skipped folder is not counted
    // either.
    EXPECT_EQ(result.files, 4);
    EXPECT_EQ(result.folders, 5);
    EXPECT_EQ(result.bytes, 18);
    EXPECT_EQ(drive().totalSize, 18);
}

TEST_F(ScannerTest, HiddenItemsAreNeitherRecordedNorCounted)
{
    m_tree.file(".hidden", 100);
    m_tree.file(".cache/inside", 100);
    m_tree.file("A/.DS_Store", 100);
    m_tree.file("A/shown", 7);

    const ScanProgress result = scan();

    EXPECT_EQ(paths(), (std::set<std::string>{"", "/A", "/A/shown"}));
    EXPECT_EQ(result.files, 1);
    EXPECT_EQ(result.bytes, 7);
    EXPECT_EQ(index().at("/A").size, 7);
}

TEST_F(ScannerTest, ALinkToAFolderIsAnAliasFileWhoseTargetIsNotEntered)
{
    m_tree.file("Target/inside", 5);
    m_tree.link("Shortcut", "Target");

    const ScanProgress result = scan();

    const auto entries = index();
    EXPECT_FALSE(entries.contains("/Shortcut/inside"));
    const StoredEntry& link = entries.at("/Shortcut");
    EXPECT_FALSE(link.isDir);
    EXPECT_EQ(link.kind, "Alias");
    EXPECT_EQ(link.uti, "inode/symlink");
    EXPECT_EQ(link.size, 6); // the link's own size: the length of its target
    EXPECT_EQ(result.files, 2);
    // 5 bytes for inside and 6 for the link. Had the link been followed, inside would have been
    // counted twice.
    EXPECT_EQ(result.bytes, 11);
    EXPECT_EQ(entries.at("").size, 11);
    EXPECT_EQ(entries.at("").itemCount, 2);
}

TEST_F(ScannerTest, FolderTotalsCoverEverythingBelowThem)
{
    // Each size fills a decimal place of its own, so a total shows which files are in it: 11110
    // for P is b, c, d and e, without a and f.
    m_tree.file("a", 1);
    m_tree.file("P/b", 10);
    m_tree.file("P/Q/c", 100);
    m_tree.file("P/Q/R/d", 1000);
    m_tree.file("P/Q/R/e", 10000);
    m_tree.folder("P/Empty");
    m_tree.file("S/f", 100000);

    const ScanProgress result = scan();

    const auto entries = index();
    const struct {
        const char* path;
        int64_t size;
        int64_t itemCount;
    } folders[] = {{"", 111111, 6},       {"/P", 11110, 4},     {"/P/Q", 11100, 3},
                   {"/P/Q/R", 11000, 2},  {"/P/Empty", 0, 0},   {"/S", 100000, 1}};
    for (const auto& f : folders) {
        SCOPED_TRACE(f.path);
        EXPECT_TRUE(entries.at(f.path).isDir);
        EXPECT_EQ(entries.at(f.path).size, f.size);
        EXPECT_EQ(entries.at(f.path).itemCount, f.itemCount);
    }
    EXPECT_EQ(entries.at("/P/Q/R/e").size, 10000);
    EXPECT_EQ(entries.at("/P/Q/R/e").itemCount, 0);
    EXPECT_EQ(result.files, 6);
    // P, Q, R, Empty and S. Folders count here but not in an itemCount, where only files do.
    EXPECT_EQ(result.folders, 5);
    EXPECT_EQ(result.bytes, 111111);
    const Drive d = drive();
    EXPECT_EQ(d.totalSize, 111111);
    EXPECT_EQ(d.fileCount, 6);
    EXPECT_EQ(d.folderCount, 5);
}

TEST_F(ScannerTest, ItemsGetTheirTypeAndKindText)
{
    m_tree.file("photo.jpg");
    m_tree.file("take.clp");
    m_tree.file("data.xyz");
    m_tree.file("thing.ABC");
    m_tree.file("odd.nox");
    m_tree.file("odd.qqq");
    m_tree.file("README");
    m_tree.folder("Folder.jpg");
    m_tree.fifo("pipe");

    scan();

    const auto entries = index();
    const struct {
        const char* path;
        std::optional<std::string> uti;
        const char* kind;
    } cases[] = {
        {"/photo.jpg", "image/jpeg", "JPEG image"},
        {"/take.clp", "video/x-clip", "Movie clip"},       // first letter raised
        {"/data.xyz", "application/x-blank", "XYZ file"},  // no description: the extension
        {"/thing.ABC", "dyn.ext.abc", "ABC file"},         // unknown extension
        {"/odd.nox", "application/x-nameless", "Document"},
        {"/odd.qqq", "dyn.ext.qqq", "QQQ file"},           // a dynamic type's description is not used
        {"/README", std::nullopt, "Document"},
        {"/Folder.jpg", "inode/directory", "Folder"},
        {"/pipe", "inode/fifo", "Pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(entries.at(c.path).uti, c.uti);
        EXPECT_EQ(entries.at(c.path).kind, c.kind);
    }

    // Asked directly for pairs that the tree above does not hold. The two flags outrank the type:
    // a folder is a Folder whatever its type, and a link with a picture's type is an Alias, not a
    // JPEG image.
    Scanner scanner(m_driveId, m_tree.root(), "Disk", *m_db, m_types);
    EXPECT_EQ(scanner.kindDescription(std::string("dyn.ext.pkg"), true, false), "Folder");
    EXPECT_EQ(scanner.kindDescription(std::nullopt, true, false), "Folder");
    EXPECT_EQ(scanner.kindDescription(std::string("image/jpeg"), false, true), "Alias");
}

TEST_F(ScannerTest, FifosAndDeviceNodesAreRecordedWithoutBeingOpened)
{
    // A pipe without a writer would block whoever opens it for reading: the scan finishing
    // shows it was never opened.
    m_tree.fifo("Dev/pipe");
    // Making a device node takes privileges, and even root may be refused in a container, so
    // mknod's own result decides whether the checks below are made.
    const bool canMakeDevices = geteuid() == 0
        && mknod(m_tree.path("Dev/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;

    const ScanProgress result = scan();

    const auto entries = index();
    EXPECT_EQ(entries.at("/Dev/pipe").uti, "inode/fifo");
    EXPECT_FALSE(entries.at("/Dev/pipe").isDir);
    if (canMakeDevices) {
        EXPECT_EQ(entries.at("/Dev/null").uti, "inode/chardevice");
        EXPECT_EQ(entries.at("/Dev/null").kind, "Character special file");
        EXPECT_EQ(result.files, 2);
    }
}

TEST_F(ScannerTest, NamesThatAreNotUtf8AreStoredAsTheyAre)
{
    // 0xe9 opens a three-byte sequence in UTF-8, but a plain dot follows, and 0xff occurs nowhere
    // in UTF-8. Passing the names through a UTF-8 decoder would not keep these bytes.
    const std::string latin1 = "caf\xe9.jpg";
    const std::string broken = "\xff\xfe folder";
    m_tree.file(broken + "/" + latin1, 3);

    scan();

    const auto entries = index();
    ASSERT_TRUE(entries.contains("/" + broken + "/" + latin1));
    EXPECT_EQ(entries.at("/" + broken + "/" + latin1).uti, "image/jpeg");
    // The stored bytes lead back to the file.
    const int64_t id = entries.at("/" + broken + "/" + latin1).id;
    const std::string stored = textOf("SELECT name FROM entries WHERE id=?", {id});
    EXPECT_EQ(stored, latin1);
    EXPECT_EQ(count("SELECT count(*) FROM entries WHERE name=?", {latin1}), 1);
    struct stat st;
    EXPECT_EQ(stat(m_tree.path(broken + "/" + stored).c_str(), &st), 0);
}

TEST_F(ScannerTest, DatesComeFromTheFileSystemAndBirthTimeOnlyWhenReported)
{
    m_tree.file("A/b", 1);

    scan();

    for (const char* path : {"/A", "/A/b"}) {
        SCOPED_TRACE(path);
        struct statx stx;
        // The index writes paths with a leading slash and the tree takes them without, hence path
        // + 1. The link flag reads the item itself, not a target.
        ASSERT_EQ(statx(AT_FDCWD, m_tree.path(path + 1).c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &stx), 0);
        const StoredEntry entry = index().at(path);
        ASSERT_TRUE(entry.modified);
        // Seconds with the nanoseconds as a fraction: 100 s and 250000000 ns are stored as 100.25.
        EXPECT_DOUBLE_EQ(*entry.modified, double(stx.stx_mtime.tv_sec) + stx.stx_mtime.tv_nsec / 1e9);
        // The kernel sets this bit only when the file system gave a birth time. Without it no date
        // may be stored, not even a zero, which would read as 1970.
        if (stx.stx_mask & STATX_BTIME)
            EXPECT_DOUBLE_EQ(entry.created.value_or(0), double(stx.stx_btime.tv_sec) + stx.stx_btime.tv_nsec / 1e9);
        else
            EXPECT_FALSE(entry.created);
    }
}

TEST_F(ScannerTest, ProgressComesForTheFirstItemAtOnceAndWithTheResult)
{
    m_tree.file("Photos/2024/a.jpg", 4);
    m_tree.file("Photos/2024/b.jpg", 4);

    std::vector<ScanProgress> reports;
    const ScanProgress result = scan([&](const ScanProgress& p) { reports.push_back(p); });

    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front().files + reports.front().folders, 1);
    EXPECT_EQ(reports.front().currentFolder, "/Photos");
    EXPECT_EQ(reports.back(), result);
    EXPECT_EQ(result.currentFolder, "/Photos/2024");
    EXPECT_EQ(result.files, 2);
    EXPECT_EQ(result.folders, 2);
    EXPECT_EQ(result.bytes, 8);
    EXPECT_EQ(result.unreadable, 0);
}

TEST_F(ScannerTest, ARescanReplacesTheIndexAndClearsLeftoversOfAnInterruptedScan)
{
    m_tree.file("old", 1);
    scan();
    // Rows of a scan under number 2 that never switched, as a quit would leave them.
    addEntries(m_driveId, 2, 5);
    std::filesystem::remove(m_tree.path("old"));
    m_tree.file("new", 2);

    scan();

    EXPECT_EQ(paths(), (std::set<std::string>{"", "/new"}));
    // The scan uses number 2, the one after the current 1, so the 5 leftover rows had to go first.
    // Under it are now the root and new, and nothing is left of snapshot 1.
    EXPECT_EQ(count("SELECT snapshot FROM drives WHERE id=?", {m_driveId}), 2);
    EXPECT_EQ(rowsOfSnapshot(1), 0);
    EXPECT_EQ(rowsOfSnapshot(2), 2);
    EXPECT_EQ(count("SELECT count(*) FROM entries"), 2);
}

TEST_F(ScannerTest, ACancelledScanKeepsThePreviousIndex)
{
    for (int i = 0; i < 50; ++i)
        m_tree.file("A/f" + std::to_string(i), 1);
    scan();
    const Drive before = drive();
    const auto indexBefore = index();
    // Something for the cancelled scan to find: if it did replace the index, the number of entries
    // would change.
    m_tree.file("B/new", 1);

    std::stop_source stop;
    // The stop is asked for from inside the first progress report, so the scan is already under
    // way when it is cancelled.
    EXPECT_THROW(scan([&](const ScanProgress&) { stop.request_stop(); }, stop.get_token()), TaskCancelled);

    EXPECT_EQ(drive(), before);
    EXPECT_EQ(index().size(), indexBefore.size());
    EXPECT_EQ(rowsOfSnapshot(2), 0);
}

TEST_F(ScannerTest, ARootThatCannotBeOpenedFailsAndKeepsThePreviousIndex)
{
    m_tree.file("kept", 1);
    scan();
    const Drive before = drive();

    const std::string aFile = m_tree.path("kept");
    const std::string missing = m_volumeDir.path().toStdString() + "/Gone";
    for (const std::string& root : {aFile, missing}) {
        SCOPED_TRACE(root);
        // The added /. must not show in the error, which is expected to name the root without it.
        // For the file it also makes the path one that needs a folder.
        Scanner scanner(m_driveId, root + "/.", "Disk", *m_db, m_types);
        try {
            scanner.scan({});
            ADD_FAILURE() << "the scan succeeded";
        } catch (const ScanError& error) {
            EXPECT_EQ(error.code(), ScanError::Code::cannotOpen);
            EXPECT_EQ(error.path(), root);
            // U+2068 and U+2069 are the Unicode isolate marks; they keep a path written right to
            // left from reordering the sentence around it.
            EXPECT_EQ(error.errorDescription().toStdString(), "Could not read \u2068" + root + "\u2069.");
        }
        EXPECT_EQ(drive(), before);
        EXPECT_EQ(paths(), (std::set<std::string>{"", "/kept"}));
        EXPECT_EQ(rowsOfSnapshot(2), 0);
    }
}

TEST_F(ScannerTest, ARootOnAnotherDeviceThanTheVolumeFailsAndKeepsThePreviousIndex)
{
    // The volume went away and left its empty mount folder: that folder is not the drive.
    m_tree.file("kept", 1);
    scan();
    const Drive before = drive();
    struct stat root {};
    ASSERT_EQ(::stat(m_tree.root().c_str(), &root), 0);
    Scanner scanner(m_driveId, m_tree.root(), "Disk", *m_db, m_types);
    scanner.requireDevice(root.st_dev + 1);
    EXPECT_THROW(scanner.scan({}), ScanError);
    EXPECT_EQ(drive(), before);
    EXPECT_EQ(paths(), (std::set<std::string>{"", "/kept"}));

    // The counter-check: with the right device the same root scans, so the failure above came from
    // the device number alone.
    Scanner same(m_driveId, m_tree.root(), "Disk", *m_db, m_types);
    same.requireDevice(root.st_dev);
    EXPECT_EQ(same.scan({}).files, 1);
}

TEST_F(ScannerTest, ARootWhoseItemsCannotBeLookedAtFailsAndKeepsThePreviousIndex)
{
    m_tree.file("Photos/a.jpg", 10);
    m_tree.file("b.jpg", 5);
    scan();
    const Drive before = drive();
    const auto pathsBefore = paths();
    // Listable but not searchable: the names can be read, nothing about the items.
    ASSERT_EQ(chmod(m_volumeDir.path().toLocal8Bit().constData(), 0755), 0);
    ASSERT_EQ(chmod(m_tree.root().c_str(), 0644), 0);
    if (geteuid() == 0 && access(m_volumeDir.path().toLocal8Bit().constData(), R_OK) != 0)
        GTEST_SKIP() << "the test folder cannot be made readable for an ordinary user";
    {
        OrdinaryUser user;
        if (!OrdinaryUser::isRefused(m_tree.root(), X_OK))
            GTEST_SKIP() << "folder permissions do not bind this user";
        EXPECT_THROW(scan(), ScanError);
    }
    ASSERT_EQ(chmod(m_tree.root().c_str(), 0755), 0);
    EXPECT_EQ(drive(), before);
    EXPECT_EQ(paths(), pathsBefore);
}

TEST_F(ScannerTest, AFolderWhoseDetailsCannotBeReadIsNotEntered)
{
    // Listable but not searchable: its names can be read, the details of its items cannot.
    m_tree.file("Locked/Inner/deep", 50);
    m_tree.file("Locked/loose", 60);
    m_tree.file("Closed/hidden from all", 70);
    m_tree.file("open", 1);
    m_tree.listableOnly("Locked");
    m_tree.closed("Closed");
    ASSERT_EQ(chmod(m_volumeDir.path().toLocal8Bit().constData(), 0755), 0);
    if (geteuid() == 0 && access(m_volumeDir.path().toLocal8Bit().constData(), R_OK) != 0)
        GTEST_SKIP() << "the test folder cannot be made readable for an ordinary user";
    // The catalog was opened before; its files stay writable through the open connection.

    ScanProgress result;
    {
        OrdinaryUser user;
        if (!OrdinaryUser::isRefused(m_tree.path("Closed"), R_OK))
            GTEST_SKIP() << "folder permissions do not bind this user";
        result = scan();
    }

    const auto entries = index();
    EXPECT_EQ(paths(), (std::set<std::string>{"", "/Closed", "/Locked", "/Locked/Inner", "/Locked/loose", "/open"}));
    // Recorded as plain documents without details, and nothing of theirs filed anywhere.
    for (const char* path : {"/Locked/Inner", "/Locked/loose"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(entries.at(path).isDir);
        EXPECT_EQ(entries.at(path).size, 0);
        EXPECT_EQ(entries.at(path).kind, "Document");
        EXPECT_FALSE(entries.at(path).uti);
        EXPECT_FALSE(entries.at(path).modified);
    }
    EXPECT_TRUE(entries.at("/Closed").isDir);
    EXPECT_EQ(entries.at("/Closed").itemCount, 0);
    // Inner and loose, whose details were refused, and Closed, which could not be listed. Locked
    // is not among them, since its names could be read. deep is never reached, because Inner is
    // not known to be a folder.
    EXPECT_EQ(result.unreadable, 3);
    EXPECT_EQ(result.bytes, 1);
}

TEST_F(ScannerTest, AFailedBatchKeepsThePreviousIndex)
{
    m_tree.file("kept", 1);
    scan();
    const Drive before = drive();
    // With more than 2000 items a batch may already be committed when the refused one fails, so
    // keeping the old index takes more than a rollback of the last batch.
    for (int i = 0; i < 2500; ++i)
        m_tree.file("many/f" + std::to_string(i));
    m_tree.file("many/refused");
    // The trigger is part of the catalog file, so it also acts on the inserts the scan makes over
    // its own connection. ABORT carries the text that DBError is expected to give.
    raw()->exec("CREATE TRIGGER refuse BEFORE INSERT ON entries WHEN NEW.name='refused' "
                "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");

    try {
        scan();
        ADD_FAILURE() << "the scan succeeded";
    } catch (const DBError& error) {
        EXPECT_EQ(error.message(), "refused by the test");
    }

    EXPECT_EQ(drive(), before);
    EXPECT_EQ(paths(), (std::set<std::string>{"", "/kept"}));
    EXPECT_EQ(rowsOfSnapshot(2), 0);
}

} // namespace

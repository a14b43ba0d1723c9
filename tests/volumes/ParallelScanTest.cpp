// Scans walked by several threads against scans walked by one, into a real catalog file.
#include "catalog/CatalogFixture.h"
#include "platform/TaskCancelled.h"
#include "support/FakeTypeRegistry.h"
#include "support/LoopVolume.h"
#include "support/Numbered.h"
#include "volumes/FileTree.h"
#include "volumes/OrdinaryUser.h"
#include "volumes/ScanError.h"
#include "volumes/Scanner.h"

#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <stop_token>

namespace {

// One row of a drive's current index, its ids counted from the drive's root.
struct IndexRow {
    int64_t id = 0;
    // Empty for the root alone. Counted like `id`, so a child of the root holds 0.
    std::optional<int64_t> parentId;
    std::string name;
    bool isDir = false;
    int64_t size = 0;
    int64_t itemCount = 0;
    std::optional<double> created;
    std::optional<double> modified;
    std::optional<std::string> uti;
    std::string kind;

    // Compares ids and dates as well, so two equal rows also stand at the same place in the
    // writing order.
    friend bool operator==(const IndexRow&, const IndexRow&) = default;
};

// Shows a missing parent as -1 and a missing type as "-". The dates are compared but not printed:
// when two unequal rows look alike in a failure message, the difference is in `created` or
// `modified`.
std::ostream& operator<<(std::ostream& out, const IndexRow& row)
{
    return out << "#" << row.id << " in #" << row.parentId.value_or(-1) << " " << row.name << (row.isDir ? "/" : "")
               << " size " << row.size << " items " << row.itemCount << " " << row.uti.value_or("-") << " " << row.kind;
}

// What the browser shows of one entry.
std::tuple<std::string, bool, int64_t, int64_t, std::optional<Date>, std::optional<Date>, std::optional<std::string>,
           std::string>
shown(const Entry& e)
{
    // Ids stay out, because the same file has a different row id on each drive.
    return {e.name, e.isDir, e.size, e.itemCount, e.created, e.modified, e.uti, e.kindDesc};
}

// Asks for the scan's stop when it comes to a file of the given name, as a person pressing Cancel
// halfway would.
class StoppingTypes final : public FakeTypeRegistry {
public:
    std::optional<std::string> identifierForFileName(std::string_view fileName) const override
    {
        if (fileName == stopAt)
            stop.request_stop();
        // The request only sets the stop state and throws nothing, so this file still gets its
        // normal answer. The scan ends when it next looks at its token.
        return FakeTypeRegistry::identifierForFileName(fileName);
    }
    // A bare file name without folders. Set it before the scan starts, since the scan reads it.
    std::string stopAt;
    // Mutable because the lookup that requests the stop is const. The test takes the scan's token
    // from this same source.
    mutable std::stop_source stop;
};

// Keeps one folder tree and one catalog. Every drive added here is scanned from that same tree, so
// two drives' indexes can differ only through the way they were scanned.
class ParallelScanTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        m_types.add({"image/jpeg", "JPEG image", "jpg", {}});
        m_types.mapExtension("jpg", "image/jpeg");
        m_types.add({"video/x-clip", "movie clip", "clp", {}});
        m_types.mapExtension("clp", "video/x-clip");
        m_types.add({"inode/directory", "folder", std::nullopt, {}});
        m_types.add({"inode/fifo", "pipe", std::nullopt, {}});
        m_types.add({"inode/chardevice", "character special file", std::nullopt, {}});
        openCatalog();
    }

    void TearDown() override
    {
        // The mount has to go first: a folder that is a mount point cannot be removed. The flag,
        // not the user id, decides, because setting up may have failed before the mount was made.
        if (m_innerMounted)
            LoopVolume::run(QStringLiteral("umount"), {QString::fromStdString(m_tree.path("Inner"))});
        // The temporary folder cannot remove names that are not UTF-8.
        m_tree.reopen();
        // The overload taking an error code does not throw, so a leftover file cannot fail a test
        // that has passed.
        std::error_code ignored;
        std::filesystem::remove_all(m_tree.root(), ignored);
    }

    int64_t addDrive(const std::string& uuid) { return m_db->addDrive(volume(uuid), std::nullopt, std::nullopt); }

    // Builds a new Scanner for each call, so that nothing but the catalog carries over between
    // scans. Without `types` the fixture's own registry answers.
    ScanProgress scan(int64_t driveId, int walkers, std::stop_token stop = {}, const TypeRegistry* types = nullptr)
    {
        Scanner scanner(driveId, m_tree.root(), "Disk", *m_db, types ? *types : m_types);
        scanner.walkWith(walkers);
        return scanner.scan(stop);
    }

    Drive drive(int64_t id) const
    {
        for (const Drive& d : m_db->drives()) {
            if (d.id == id)
                return d;
        }
        // ASSERT macros need a function returning void, so the failure is recorded and an empty
        // Drive goes back to the caller.
        ADD_FAILURE() << "no drive row " << id;
        return {};
    }

    // The drive's current index by path ("" for the root), ids counted from the root's.
    std::map<std::string, IndexRow> index(int64_t driveId) const
    {
        const int64_t rootId = drive(driveId).rootId.value_or(0);
        std::map<int64_t, std::string> pathOf;
        std::map<std::string, IndexRow> rows;
        // The join keeps only the snapshot the drive's row points to; rows under another number
        // are seen by rowsOfSnapshot() instead. Ordering by id lets each path be built from its
        // parent's, which must have been met already.
        raw()->query("SELECT e.id, e.parent_id, e.name, e.is_dir, e.size, e.item_count, e.created, e.modified, e.uti, "
                     "e.kind_desc FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot "
                     "WHERE e.drive_id=? ORDER BY e.id",
                     {driveId}, [&](const Row& row) {
                         // With a root of id 41, the row 42 becomes 1 and its parent 41 becomes 0.
                         // That makes the rows of two drives comparable.
                         IndexRow r{row.int64(0) - rootId, std::nullopt, row.text(2),         row.int64(3) != 0,
                                    row.int64(4),          row.int64(5), row.optionalReal(6), row.optionalReal(7),
                                    row.optionalText(8),   row.text(9)};
                         std::string path;
                         if (const auto parent = row.optionalInt64(1)) {
                             r.parentId = *parent - rootId;
                             // A failure here leaves only this callback, not index(). The row is
                             // then missing from the map, and the items below it fail in the same
                             // way.
                             ASSERT_TRUE(pathOf.contains(*parent)) << "parent written after its item";
                             path = pathOf[*parent] + "/" + r.name;
                         }
                         pathOf[row.int64(0)] = path;
                         rows[path] = r;
                     });
        return rows;
    }

    int64_t rowsOfSnapshot(int64_t driveId, int64_t snapshot) const
    {
        return count("SELECT count(*) FROM entries WHERE drive_id=? AND snapshot=?", {driveId, snapshot});
    }

    // Every kind of item a volume holds, in folders deep and wide.
    void makeEverything()
    {
        // Each level holds a.jpg, z and the next folder, whose name "level N" sorts between the
        // two. A walk must therefore come back up to a folder after finishing the one inside it.
        std::string chain = "Chain";
        for (int level = 0; level < 100; ++level) {
            m_tree.file(chain + "/a.jpg", size_t(level));
            m_tree.file(chain + "/z", 1);
            chain.append("/").append(numbered("level ", level));
        }
        // The loop makes only folders that get files, so the last one, "level 99", is made here
        // and stays empty.
        m_tree.folder(chain);
        // Taken in turn by i % 4: f0.jpg, f1.clp, f2.xyz, f3. The link to ../Wide/f1.clp below
        // relies on this. The registry maps only jpg and clp, so the other half have no mapped
        // extension.
        const char* const extensions[] = {".jpg", ".clp", ".xyz", ""};
        for (int i = 0; i < 2600; ++i)
            m_tree.file(numbered("Wide/f", i) + extensions[i % 4], size_t(i % 13));
        for (int i = 0; i < 150; ++i) {
            const std::string folder = numbered("Many/m", i);
            m_tree.file(folder + "/x.jpg", size_t(i));
            m_tree.file(folder + "/y.clp", 3);
            m_tree.file(folder + "/Sub/z", 1);
        }
        m_tree.link("Links/to folder", "../Wide");
        m_tree.link("Links/to file", "../Wide/f1.clp");
        m_tree.link("Links/dangling", "nowhere");
        m_tree.fifo("Special/pipe");
        if (geteuid() == 0) {
            // Making a device node takes root's rights, hence the condition. A failure returns
            // from this function only, which is why the test asks HasFatalFailure() afterwards.
            ASSERT_EQ(mknod(m_tree.path("Special/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        }
        m_tree.file(".hidden", 100);
        m_tree.file(".cache/inside", 100);
        m_tree.file("Many/m1/.DS_Store", 100);
        m_tree.file("lost+found/x", 100);
        m_tree.file("Many/m2/$RECYCLE.BIN/y", 100);
        // A hex escape takes every hex digit that follows; the space and the dot end these two.
        // Neither byte forms valid UTF-8 where it stands.
        m_tree.file("caf\xe9 \xff.jpg", 4);
        m_tree.folder("Empty");
        // Filled while the folders are still open; their permissions are taken away at the end.
        m_tree.file("Locked/Inner/deep", 50);
        m_tree.file("Locked/loose", 60);
        m_tree.file("Closed/inside", 70);
        m_tree.folder("Inner");
        if (geteuid() == 0) {
            const LoopVolume::ToolRun mounted = LoopVolume::run(
                QStringLiteral("mount"),
                {"-t", "tmpfs", "-o", "size=1m", "ck-inner", QString::fromStdString(m_tree.path("Inner"))});
            ASSERT_TRUE(mounted.ok) << mounted.output;
            // Set straight after the mount, so that TearDown() unmounts even if a later step
            // fails.
            m_innerMounted = true;
            // Written after mounting, so the file lies on the inner volume and not in the folder
            // beneath it.
            m_tree.file("Inner/covered", 7);
        }
        // Listable but not searchable, and not even listable, for anyone.
        m_tree.listableOnly("Locked");
        m_tree.closed("Closed");
        // QTemporaryDir makes its folder for its owner alone. Without this, the ordinary user
        // could not reach the tree inside.
        ASSERT_EQ(chmod(m_volumeDir.path().toLocal8Bit().constData(), 0755), 0);
    }

    FakeTypeRegistry m_types;
    QTemporaryDir m_volumeDir;
    // Must stay below m_volumeDir: members are initialized in the order of declaration, and this
    // one uses its path.
    FileTree m_tree{m_volumeDir.path().toStdString() + "/Disk"};
    bool m_innerMounted = false;
};

TEST_F(ParallelScanTest, EightWalkersWriteTheIndexOneWalkerWrites)
{
    makeEverything();
    if (HasFatalFailure())
        return;
    if (geteuid() == 0 && access(m_volumeDir.path().toLocal8Bit().constData(), R_OK) != 0)
        GTEST_SKIP() << "the test folder cannot be made readable for an ordinary user";
    const int64_t one = addDrive("one");
    const int64_t eight = addDrive("eight");

    ScanProgress byOne;
    ScanProgress byEight;
    bool permissionsApply = false;
    {
        // Lives for the scans alone: the closing brace brings the first user back before the
        // checks and TearDown(), which may have to unmount.
        OrdinaryUser user;
        // Has to be asked while `user` lives, as the answer is about whoever the process acts as
        // at that moment.
        permissionsApply = OrdinaryUser::isRefused(m_tree.path("Closed"), R_OK);
        byOne = scan(one, 1);
        byEight = scan(eight, 8);
    }

    // The same totals, the last folder found included.
    EXPECT_EQ(byEight, byOne);
    // Chain has 200 files, Wide 2600 and Many 450, 3250 together, so a walk that missed Wide or
    // most of the tree fails here.
    EXPECT_GT(byOne.files, 3000);
    if (permissionsApply) {
        // Locked's two items, which can be listed but not examined, and Closed itself.
        EXPECT_EQ(byOne.unreadable, 3);
    }
    const Drive a = drive(one);
    const Drive b = drive(eight);
    EXPECT_EQ(b.fileCount, a.fileCount);
    EXPECT_EQ(b.folderCount, a.folderCount);
    EXPECT_EQ(b.totalSize, a.totalSize);
    EXPECT_EQ(b.totalSize, byOne.bytes);

    // Row for row, in the same order: ids counted from the root are equal too.
    const auto rowsOfOne = index(one);
    const auto rowsOfEight = index(eight);
    // With equal sizes, finding each path of one map in the other proves both hold the same paths,
    // so the loop need not run the other way.
    ASSERT_EQ(rowsOfEight.size(), rowsOfOne.size());
    for (const auto& [path, row] : rowsOfOne) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(rowsOfEight.contains(path));
        EXPECT_EQ(rowsOfEight.at(path), row);
    }
    // Looking in one map is enough here, as both were just found to have the same paths.
    EXPECT_FALSE(rowsOfOne.contains("/Inner/covered"));
    EXPECT_FALSE(rowsOfOne.contains("/lost+found"));
    EXPECT_FALSE(rowsOfOne.contains("/.hidden"));
    EXPECT_TRUE(rowsOfOne.contains("/Chain/level 0/level 1/level 2/a.jpg"));

    // The browser's queries answer alike: every folder's contents in the same order, and the
    // path bar of the deepest entry.
    for (const auto& [path, row] : rowsOfOne) {
        if (!row.isDir)
            continue;
        SCOPED_TRACE(path);
        // Turns the counted id back into a row id. The same `row.id` serves both drives because
        // the ids were compared above.
        const auto listedByOne = m_db->children(*a.rootId + row.id);
        const auto listedByEight = m_db->children(*b.rootId + row.id);
        ASSERT_EQ(listedByEight.size(), listedByOne.size());
        for (size_t i = 0; i < listedByOne.size(); ++i)
            EXPECT_EQ(shown(listedByEight[i]), shown(listedByOne[i]));
    }
    // Repeats the names of the chain in makeEverything(); the 100 levels must match there and
    // here.
    const std::string deepest = "/Chain" + [] {
        std::string levels;
        for (int level = 0; level < 100; ++level)
            levels.append("/").append(numbered("level ", level));
        return levels;
    }();
    const auto pathOfOne = m_db->ancestors(*a.rootId + rowsOfOne.at(deepest).id);
    const auto pathOfEight = m_db->ancestors(*b.rootId + rowsOfOne.at(deepest).id);
    ASSERT_EQ(pathOfEight.size(), pathOfOne.size());
    // The root, Chain and 100 levels; the deepest folder is itself part of the answer.
    EXPECT_EQ(pathOfOne.size(), 102u);
    for (size_t i = 0; i < pathOfOne.size(); ++i)
        EXPECT_EQ(shown(pathOfEight[i]), shown(pathOfOne[i]));
}

TEST_F(ParallelScanTest, CancellingInTheMiddleOfAParallelWalkKeepsThePreviousIndex)
{
    // Twenty files to a folder makes 250 folders; f3000.jpg lands in "Folder 150".
    for (int i = 0; i < 5000; ++i)
        m_tree.file(numbered("Folder ", i / 20) + numbered("/f", i) + ".jpg", 1);
    const int64_t id = addDrive("disk");
    scan(id, 8);
    const Drive before = drive(id);
    const auto indexBefore = index(id);
    // Added after the first index was read, so it would show if the cancelled scan changed
    // anything.
    m_tree.file("Later/new.jpg", 1);

    // Past the first batch of rows, with the threads listing ahead.
    StoppingTypes types;
    // This registry is separate from the fixture's and starts without its types. The tree has only
    // jpg files, so one type will do.
    types.add({"image/jpeg", "JPEG image", "jpg", {}});
    types.mapExtension("jpg", "image/jpeg");
    types.stopAt = "f3000.jpg";
    EXPECT_THROW(scan(id, 8, types.stop.get_token(), &types), TaskCancelled);

    EXPECT_EQ(drive(id), before);
    EXPECT_EQ(index(id), indexBefore);
    // index() sees only the current snapshot, so rows left behind by the cancelled scan need this
    // count of their own.
    EXPECT_EQ(rowsOfSnapshot(id, 2), 0);
    // The next scan starts afresh and finds the new file.
    EXPECT_EQ(scan(id, 8).files, 5001);
}

TEST_F(ParallelScanTest, ARootThatCannotBeOpenedFailsWithEveryNumberOfWalkers)
{
    m_tree.file("kept", 1);
    const int64_t id = addDrive("disk");
    // A successful scan first, so that there is an index the failing ones could damage.
    scan(id, 8);
    const Drive before = drive(id);
    for (const int walkers : {1, 8}) {
        SCOPED_TRACE(walkers);
        Scanner scanner(id, m_tree.path("gone"), "Disk", *m_db, m_types);
        scanner.walkWith(walkers);
        try {
            scanner.scan({});
            // Reached only if nothing was thrown. An exception of another type passes the handler
            // and fails the test as well.
            ADD_FAILURE() << "the scan succeeded";
        } catch (const ScanError& error) {
            EXPECT_EQ(error.code(), ScanError::Code::cannotOpen);
        }
        EXPECT_EQ(drive(id), before);
        EXPECT_EQ(rowsOfSnapshot(id, 2), 0);
    }
}

TEST(ScanWalkers, TheDrivesKindDecidesHowManyThreadsWalkIt)
{
    const struct {
        const char* drive;
        std::optional<DriveKind> kind;
        int walkers;
    } cases[] = {
        {"a hard disk", DriveKind::hdd, 1},
        {"a solid-state drive", DriveKind::ssd, Scanner::solidStateWalkers},
        // A card in a reader: any removable medium counts as solid state.
        {"a card reader", MountedVolume::guessSolidState({"Generic", "STORAGE DEVICE"}, std::nullopt, true),
         Scanner::solidStateWalkers},
        {"a drive of unknown kind", std::nullopt, Scanner::solidStateWalkers},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive);
        EXPECT_EQ(Scanner::walkersFor(c.kind), c.walkers);
    }
    // If this were 1, every row of the table would expect the same number and the drive's kind
    // would decide nothing.
    EXPECT_GT(Scanner::solidStateWalkers, 1);
}

} // namespace

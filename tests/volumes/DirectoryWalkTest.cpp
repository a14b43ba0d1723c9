// The walk through real folder trees made by the tests.
#include "platform/DirectoryWalk.h"
#include "platform/FolderReading.h"
#include "volumes/FileTree.h"

#include <QProcess>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

namespace {

// An item as the tests remember it. The path is relative to the walked root and starts with a
// slash, and it is a string of its own because the walk fills the same Item again at each step.
struct Seen {
    std::string path;
    // 0 for an item directly in the root.
    int depth = 0;
    bool isFolder = false;
};

// Walks the whole tree, entering every folder it may, and gives the items in walk order.
std::vector<Seen> walkAll(DirectoryWalk& walk, int openLimit = 0)
{
    std::vector<Seen> seen;
    DirectoryWalk::Item item;
    while (walk.next(item)) {
        seen.push_back({std::string(item.folderPath) + "/" + std::string(item.name), item.depth, item.isFolder()});
        // enter() takes no argument: it concerns the item next() has just given, so it has to come
        // before the following next().
        if (item.isFolder())
            walk.enter();
        // Checked right after enter(), when the number of open folders may just have grown. A
        // limit of 0 means no check.
        if (openLimit > 0) {
            EXPECT_LE(walk.openFolders(), openLimit);
        }
    }
    return seen;
}

// Maps each path to its place in the walk order. A path seen twice fails the test, but the loop
// goes on and the later place replaces the earlier one.
std::map<std::string, size_t> positions(const std::vector<Seen>& seen)
{
    std::map<std::string, size_t> at;
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_FALSE(at.contains(seen[i].path)) << seen[i].path << " came twice";
        at[seen[i].path] = i;
    }
    return at;
}

TEST(DirectoryWalk, ADeepChainWithFewOpenFoldersListsEverythingOnceAfterItsFolder)
{
    // Each level holds a few files besides the next folder, so that names are left over when
    // a level is closed and read again when the walk comes back to it.
    QTemporaryDir dir;
    FileTree tree(dir.path().toStdString() + "/root");
    const int depth = 300;
    // Empty at the root and "/d0", "/d0/d1" and so on below it, in the form the walk reports.
    // FileTree is given paths without the leading slash, hence substr(1).
    std::string folder;
    std::vector<std::string> expected;
    for (int level = 0; level < depth; ++level) {
        for (const char* name : {"a", "m", "z"}) {
            tree.file(folder.empty() ? name : folder.substr(1) + "/" + name);
            expected.push_back(folder + "/" + name);
        }
        folder += "/d" + std::to_string(level);
        expected.push_back(folder);
    }
    // The deepest folder holds no file, so nothing else would create it; the ones above exist as
    // parents of their files.
    tree.folder(folder.substr(1));

    // Four open folders against 300 levels force the walk to close upper levels and come back to
    // them later.
    const int limit = 4;
    DirectoryWalk walk(tree.root(), limit);
    const std::vector<Seen> seen = walkAll(walk, limit);

    EXPECT_EQ(walk.unreadable(), 0);
    EXPECT_EQ(walk.openFolders(), 0);
    // 300 levels with three files and one folder each make 1200 items. The equal count, no path
    // seen twice and each expected path found together prove that the two lists match.
    ASSERT_EQ(seen.size(), expected.size());
    const auto at = positions(seen);
    for (const std::string& path : expected) {
        ASSERT_TRUE(at.contains(path)) << path;
        const size_t slash = path.rfind('/');
        const std::string parent = path.substr(0, slash);
        // For "/d0/a" the parent is "/d0"; for "/a" it is empty, the root, which the walk does not
        // list.
        if (!parent.empty()) {
            EXPECT_LT(at.at(parent), at.at(path)) << path;
        }
        // The depth is one less than the number of slashes: "/d0/a" has two and lies at depth 1.
        EXPECT_EQ(seen[at.at(path)].depth, std::count(path.begin(), path.end(), '/') - 1) << path;
    }
    // A folder's items follow it directly: nothing of another folder comes in between.
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
        if (seen[i].isFolder && seen[i + 1].depth > seen[i].depth) {
            // rfind with position 0 gives 0 only if the path starts with the folder's own. If the
            // next item is not deeper, the folder was empty, as the last one is, and there is
            // nothing to compare.
            EXPECT_EQ(seen[i + 1].path.rfind(seen[i].path + "/", 0), 0u) << seen[i].path;
        }
    }
}

TEST(DirectoryWalk, FoldersAreEnteredOnlyWhenAsked)
{
    QTemporaryDir dir;
    FileTree tree(dir.path().toStdString());
    tree.file("A/x");
    tree.file("B/y");
    tree.file("c");

    DirectoryWalk walk(tree.root());
    std::vector<std::string> seen;
    DirectoryWalk::Item item;
    while (walk.next(item)) {
        seen.push_back(std::string(item.folderPath) + "/" + std::string(item.name));
        // A is the one folder entered, so "/A/x" is expected while y in B must not appear. Trying
        // to enter the file c gives false and leaves the walk able to go on.
        if (item.name == "A") {
            EXPECT_TRUE(walk.enter());
        }
        if (item.name == "c") {
            EXPECT_FALSE(walk.enter());
        }
    }
    // The order of names within a folder is up to the file system, so the paths are sorted before
    // they are compared.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"/A", "/A/x", "/B", "/c"}));
}

TEST(DirectoryWalk, ARootThatIsNotAFolderCannotBeWalked)
{
    QTemporaryDir dir;
    FileTree tree(dir.path().toStdString());
    tree.file("plain");
    // The constructor itself throws, for a plain file as for a missing path, so no walk object
    // ever exists for such a root.
    EXPECT_THROW(DirectoryWalk(tree.path("plain")), std::system_error);
    EXPECT_THROW(DirectoryWalk(tree.path("missing")), std::system_error);
}

TEST(DirectoryWalk, AnotherFileSystemMountedInsideIsListedButNotEntered)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to mount";
    QTemporaryDir dir;
    FileTree tree(dir.path().toStdString());
    // Written before the mount, which then hides it, while "mounted" below is written into the
    // mounted file system. Neither may be listed, which leaves just the two items.
    tree.file("Inner/covered");
    tree.file("outer");
    if (mount("ck-walk", tree.path("Inner").c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount here: " << std::strerror(errno);
    // Unmounts on each way out of the test, a failed ASSERT included. It is declared after dir, so
    // it runs before the temporary folder is removed, and MNT_DETACH works even if something in
    // the mount is still open.
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{tree.path("Inner")};
    tree.file("Inner/mounted");

    DirectoryWalk walk(tree.root());
    std::map<std::string, DirectoryWalk::Item> items;
    DirectoryWalk::Item item;
    while (walk.next(item)) {
        const std::string path = std::string(item.folderPath) + "/" + std::string(item.name);
        items[path] = item;
        if (item.name == "Inner")
            EXPECT_FALSE(walk.enter());
        else if (item.isFolder())
            walk.enter();
    }
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items.at("/Inner").isFolder());
    EXPECT_TRUE(items.at("/Inner").mountedHere);
    EXPECT_FALSE(items.at("/outer").mountedHere);
    // Declining to enter a mount is not a failure to read, so it does not raise the count.
    EXPECT_EQ(walk.unreadable(), 0);
}

// What the kernel says of a mount decides, the device number only where it says nothing: a
// btrfs subvolume has a device number of its own but is no mount.
TEST(DirectoryWalk, AnotherMountIsWhatTheKernelSaysOne)
{
    // The root that each case is compared with: device 0:40 in mount 300.
    const dev_t rootDevice = makedev(0, 40);
    const uint64_t rootMount = 300;
    struct Case {
        const char* title;
        bool mountRootKnown;
        bool mountRoot;
        bool mountIdKnown;
        uint64_t mountId;
        unsigned deviceMinor;
        bool automount;
        bool another;
    };
    // The subvolume has device 41 but is known not to be a mount root, so it counts as the same
    // mount. The bind mount shares device 40 and still is another one. The automount point differs
    // from the plain folder in its flag alone.
    const Case cases[] = {
        {"subvolume: another device, not a mount root", true, false, true, rootMount, 41, false, false},
        {"file system mounted inside", true, true, true, 301, 50, false, true},
        {"bind mount of the same file system", true, true, true, 302, 40, false, true},
        {"plain folder", true, false, true, rootMount, 40, false, false},
        {"automount point", true, false, true, rootMount, 40, true, true},
        {"mount id alone: same mount, another device", false, false, true, rootMount, 41, false, false},
        {"mount id alone: another mount", false, false, true, 301, 40, false, true},
        {"neither told: another device", false, false, false, 0, 41, false, true},
        {"neither told: same device", false, false, false, 0, 40, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The word struct is needed because a function named statx hides the type. The braces zero
        // the fields that are not set below.
        struct statx folder { };
        folder.stx_mask = STATX_TYPE | STATX_INO | (c.mountIdKnown ? STATX_MNT_ID : 0);
        folder.stx_mode = S_IFDIR | 0755;
        // A bit missing from this mask means that the kernel cannot tell, which is not the same as
        // a "no" in stx_attributes.
        folder.stx_attributes_mask = c.mountRootKnown ? STATX_ATTR_MOUNT_ROOT : 0;
        folder.stx_attributes = (c.mountRoot ? STATX_ATTR_MOUNT_ROOT : 0) | (c.automount ? STATX_ATTR_AUTOMOUNT : 0);
        folder.stx_mnt_id = c.mountId;
        folder.stx_dev_major = 0;
        folder.stx_dev_minor = c.deviceMinor;
        EXPECT_EQ(DirectoryWalk::isAnotherMount(folder, rootDevice, rootMount), c.another);
    }
    struct statx folder { };
    folder.stx_mask = STATX_MNT_ID;
    folder.stx_mnt_id = 301;
    folder.stx_dev_minor = 40;
    // With no mount id for the root there is nothing to compare 301 with, so the equal device
    // number 0:40 decides.
    EXPECT_FALSE(DirectoryWalk::isAnotherMount(folder, rootDevice, std::nullopt)) << "no mount id of the root";
}

} // namespace

namespace {

TEST(DirectoryWalk, OnlyAMountRootHasAMountedDevice)
{
    QTemporaryDir plain;
    // A plain folder and a missing path both give no value; neither throws.
    EXPECT_EQ(DirectoryWalk::mountedDevice(plain.path().toStdString()), std::nullopt);
    EXPECT_EQ(DirectoryWalk::mountedDevice(plain.filePath(QStringLiteral("missing")).toStdString()), std::nullopt);
    // "/" itself need not be a mount root (inside a chroot it is not); /proc is one wherever it
    // lies on another device than "/".
    struct stat root {};
    ASSERT_EQ(::stat("/", &root), 0);
    struct stat proc {};
    // Where /proc is absent or lies on the same device as "/", the check is left out, because it
    // need not be a mount root there.
    if (::stat("/proc", &proc) == 0 && proc.st_dev != root.st_dev) {
        EXPECT_EQ(DirectoryWalk::mountedDevice("/proc"), proc.st_dev);
    }
}

} // namespace

namespace {

// What a walk does when a read fails with each error: an item refused or gone is counted and the
// walk goes on; a failing drive ends the walk, so a scan never takes a fragment for the volume.
TEST(FolderReading, ARefusedItemIsCountedWhileAFailingDriveEndsTheWalk)
{
    enum class Outcome { counted, endsTheWalk };
    const struct {
        int error;
        const char* name;
        Outcome outcome;
    } cases[] = {
        {EACCES, "EACCES", Outcome::counted},
        {EPERM, "EPERM", Outcome::counted},
        {ENOENT, "ENOENT", Outcome::counted},
        {ENOTDIR, "ENOTDIR", Outcome::counted},
        {ELOOP, "ELOOP", Outcome::counted},
        {ENAMETOOLONG, "ENAMETOOLONG", Outcome::counted},
        {EOVERFLOW, "EOVERFLOW", Outcome::counted},
        {EIO, "EIO", Outcome::endsTheWalk},
        {ENXIO, "ENXIO", Outcome::endsTheWalk},
        {ENODEV, "ENODEV", Outcome::endsTheWalk},
        {ENOMEDIUM, "ENOMEDIUM", Outcome::endsTheWalk},
        {ESTALE, "ESTALE", Outcome::endsTheWalk},
        {ENOTCONN, "ENOTCONN", Outcome::endsTheWalk},
        {EUCLEAN, "EUCLEAN", Outcome::endsTheWalk},
        {EBADMSG, "EBADMSG", Outcome::endsTheWalk},
        {EREMOTEIO, "EREMOTEIO", Outcome::endsTheWalk},
        {ESHUTDOWN, "ESHUTDOWN", Outcome::endsTheWalk},
        {ETIMEDOUT, "ETIMEDOUT", Outcome::endsTheWalk},
    };
    // The first group concerns a single item, such as one without permission or one deleted
    // meanwhile. The second, from EIO on, speaks of the drive, the connection or the file system
    // as a whole.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // isDeviceError() answers yes or no; yes stands for ending the walk and no for counting
        // the item.
        EXPECT_EQ(FolderReading::isDeviceError(c.error) ? Outcome::endsTheWalk : Outcome::counted, c.outcome);
    }
}

} // namespace

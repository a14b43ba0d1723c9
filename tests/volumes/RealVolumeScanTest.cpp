// Scans real ext4 and btrfs file systems: images on loop devices, mounted under /media like a
// desktop would mount a drive, with another file system mounted inside. Needs root and loop
// devices (and btrfs in the kernel for the btrfs volume); skips with the reason elsewhere.
#include "catalog/Database.h"
#include "platform/DeviceProbe.h"
#include "volumes/FileTree.h"
#include "volumes/MountedVolume.h"
#include "volumes/Scanner.h"

#include "support/LoopVolume.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

namespace {

// One catalog row as the tests look at it. The ext4 test fills every field in this order through
// braces; the btrfs test sets only isDir, size and itemCount, so the rest keep their defaults
// there.
struct Stored {
    bool isDir = false;
    int64_t size = 0;
    int64_t itemCount = 0;
    std::optional<double> created;
    std::optional<std::string> uti;
    std::string kind;
};

TEST(RealVolume, AScanOfAnExt4ImageRecordsItsTreeButNothingMountedInside)
{
    const QString label = "Cairn Scan";
    LoopVolume::Options options;
    options.label = label;
    // The check of the created date further down asserts that the file system reports a birth
    // time, so the image has to keep them.
    options.birthTimes = true;
    std::string reason;
    const auto loop = LoopVolume::mounted("scan", options, reason);
    if (!loop)
        GTEST_SKIP() << reason;
    const QString mountPoint = loop->mountPoint();

    const FileTree tree(mountPoint.toStdString());
    tree.file("Photos/2024/IMG_0001.jpg", 1000);
    tree.file("notes.txt", 10);
    tree.file("caf\xe9 \xff.txt", 5);
    // A folder the scan leaves out: neither its name nor the 99 bytes may turn up below.
    tree.file("lost+found/#1234", 99);
    tree.fifo("pipe");
    // Making a device node takes root's rights, which the mounted loop volume already needed.
    ASSERT_EQ(mknod(tree.path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    tree.link("Shortcut", "Photos");
    tree.folder("Inner");
    // The tmpfs goes over the folder just made, so the file written after it lies in the tmpfs and
    // not in the image. Written before the mount, it would lie in the image, hidden under the
    // mount.
    const LoopVolume::ToolRun inner = loop->mountTmpfsInside("Inner");
    ASSERT_TRUE(inner.ok) << inner.output;
    tree.file("Inner/covered", 7);

    const auto volume = MountedVolume::describe(mountPoint.toStdString(), DeviceProbe());
    ASSERT_TRUE(volume);
    QTemporaryDir catalogDir;
    auto db = Database::open(catalogDir.path().toStdString());
    const int64_t driveId = db->addDrive(*volume, std::nullopt, std::nullopt);

    Scanner scanner(driveId, volume->url, volume->name, *db);
    const ScanProgress result = scanner.scan({});

    // Rows are keyed by bare name, so no two items in the tree may share one: a second item of the
    // same name would overwrite the first in the map.
    std::map<std::string, Stored> entries;
    // Reads the catalog file over a connection of its own. The join keeps the rows of the drive's
    // current snapshot only.
    Connection(catalogDir.filePath("catalog.sqlite").toStdString())
        .query("SELECT e.name, e.is_dir, e.size, e.item_count, e.created, e.uti, e.kind_desc FROM entries e "
               "JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot",
               {}, [&](const Row& row) {
                   entries[row.text(0)] = {row.int64(1) != 0, row.int64(2), row.int64(3), row.optionalReal(4),
                                           row.optionalText(5), row.text(6)};
               });

    std::set<std::string> names;
    for (const auto& [name, entry] : entries)
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"Cairn Scan", "Photos", "2024", "IMG_0001.jpg", "notes.txt",
                                            "caf\xe9 \xff.txt", "pipe", "null", "Shortcut", "Inner"}));
    EXPECT_EQ(entries["Cairn Scan"].uti, "public.volume");
    EXPECT_EQ(entries["Cairn Scan"].size, 1000 + 10 + 5 + 6); // the link counts its own size: "Photos"
    EXPECT_EQ(entries["IMG_0001.jpg"].uti, "image/jpeg");
    EXPECT_EQ(entries["IMG_0001.jpg"].kind, "JPEG image");
    EXPECT_EQ(entries["notes.txt"].uti, "text/plain");
    EXPECT_EQ(entries["caf\xe9 \xff.txt"].uti, "text/plain");
    EXPECT_EQ(entries["Photos"].uti, "inode/directory");
    EXPECT_EQ(entries["Photos"].kind, "Folder");
    EXPECT_EQ(entries["Photos"].size, 1000);
    EXPECT_EQ(entries["Shortcut"].uti, "inode/symlink");
    EXPECT_EQ(entries["Shortcut"].kind, "Alias");
    EXPECT_EQ(entries["pipe"].uti, "inode/fifo");
    EXPECT_EQ(entries["null"].uti, "inode/chardevice");
    // The mount point stays in the index as a folder, but with nothing below it: covered is on
    // another file system.
    EXPECT_TRUE(entries["Inner"].isDir);
    EXPECT_EQ(entries["Inner"].itemCount, 0);

    struct statx stx;
    ASSERT_EQ(statx(AT_FDCWD, tree.path("notes.txt").c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &stx), 0);
    ASSERT_TRUE(stx.stx_mask & STATX_BTIME) << "ext4 with 256-byte inodes keeps birth times";
    // Whole seconds plus the nanoseconds as a fraction; value_or(0) makes a missing date fail the
    // comparison.
    EXPECT_DOUBLE_EQ(entries["notes.txt"].created.value_or(0), double(stx.stx_btime.tv_sec) + stx.stx_btime.tv_nsec / 1e9);

    // Files are IMG_0001.jpg, notes.txt, the name that is not UTF-8, pipe, null and Shortcut;
    // folders are Photos, 2024 and Inner. The root is not counted.
    EXPECT_EQ(result.files, 6);
    EXPECT_EQ(result.folders, 3);
    EXPECT_EQ(result.unreadable, 0);
}

// Every btrfs subvolume has a device number of its own without being a mount: its files are part
// of the drive, while a file system mounted inside is not.
TEST(RealVolume, AScanOfABtrfsVolumeTakesInItsSubvolumesButNothingMountedInside)
{
    LoopVolume::Options options;
    options.fileSystem = "btrfs";
    options.label = "Cairn Btrfs";
    std::string reason;
    const auto loop = LoopVolume::mounted("btrfs", options, reason);
    if (!loop)
        GTEST_SKIP() << reason;
    const QString mountPoint = loop->mountPoint();

    const FileTree tree(mountPoint.toStdString());
    // The subvolume has to exist before anything is written under its name, or Photos would be a
    // plain folder and the test would say nothing about subvolumes.
    const LoopVolume::ToolRun photos = loop->createSubvolume("Photos");
    ASSERT_TRUE(photos.ok) << photos.output;
    tree.file("Photos/2024/IMG_0001.jpg", 1000);
    tree.file("Photos/list.txt", 20);
    const LoopVolume::ToolRun nested = loop->createSubvolume("Photos/Archive");
    ASSERT_TRUE(nested.ok) << nested.output;
    tree.file("Photos/Archive/old.jpg", 300);
    tree.file("notes.txt", 10);
    tree.folder("Inner");
    const LoopVolume::ToolRun inner = loop->mountTmpfsInside("Inner");
    ASSERT_TRUE(inner.ok) << inner.output;
    tree.file("Inner/covered", 7);
    struct stat photosInfo { };
    struct stat rootInfo { };
    ASSERT_EQ(::stat(tree.path("Photos").c_str(), &photosInfo), 0);
    ASSERT_EQ(::stat(mountPoint.toLocal8Bit().constData(), &rootInfo), 0);
    // Shows that the case under test is there at all: a scan that stopped at every change of
    // st_dev would leave out what is in Photos.
    ASSERT_NE(photosInfo.st_dev, rootInfo.st_dev) << "a subvolume has a device number of its own";

    const auto volume = MountedVolume::describe(mountPoint.toStdString(), DeviceProbe());
    ASSERT_TRUE(volume);
    QTemporaryDir catalogDir;
    auto db = Database::open(catalogDir.path().toStdString());
    const int64_t driveId = db->addDrive(*volume, std::nullopt, std::nullopt);

    Scanner scanner(driveId, volume->url, volume->name, *db);
    const ScanProgress result = scanner.scan({});

    std::map<std::string, Stored> entries;
    Connection(catalogDir.filePath("catalog.sqlite").toStdString())
        .query("SELECT e.name, e.is_dir, e.size, e.item_count FROM entries e "
               "JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot",
               {}, [&](const Row& row) {
                   Stored& stored = entries[row.text(0)];
                   stored.isDir = row.int64(1) != 0;
                   stored.size = row.int64(2);
                   stored.itemCount = row.int64(3);
               });
    std::set<std::string> names;
    for (const auto& [name, entry] : entries)
        names.insert(name);
    EXPECT_EQ(names,
              (std::set<std::string>{"Cairn Btrfs", "Photos", "2024", "IMG_0001.jpg", "list.txt", "Archive", "old.jpg",
                                     "notes.txt", "Inner"}));
    EXPECT_EQ(entries["Photos"].size, 1000 + 20 + 300);
    // Counts files at any depth, the nested subvolume's included: IMG_0001.jpg, list.txt and
    // old.jpg. The folders 2024 and Archive add nothing.
    EXPECT_EQ(entries["Photos"].itemCount, 3);
    EXPECT_EQ(entries["Inner"].itemCount, 0);
    // 1330 bytes in all; the 7 bytes of covered are on the tmpfs and stay out.
    EXPECT_EQ(entries["Cairn Btrfs"].size, 1000 + 20 + 300 + 10);
    // The files are the three below Photos and notes.txt. The folders are Photos, 2024, Archive
    // and Inner, so a subvolume counts as one like any other.
    EXPECT_EQ(result.files, 4);
    EXPECT_EQ(result.folders, 4);
    EXPECT_EQ(result.unreadable, 0);
}

} // namespace

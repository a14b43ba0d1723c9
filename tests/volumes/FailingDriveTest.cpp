// A drive that fails while it is read: an ext4 image whose backing file is cut short while it is
// mounted, so that every read past the cut fails with EIO (the kernel logs "unable to read
// itable block"), as when a USB drive dies or is pulled half-way without the unmount coming
// first. Needs root and loop devices; skips with the reason elsewhere.
#include "catalog/Database.h"
#include "platform/DeviceProbe.h"
#include "platform/DirectoryWalk.h"
#include "platform/ParallelWalk.h"
#include "support/FakeTypeRegistry.h"
#include "support/LoopVolume.h"
#include "volumes/FileTree.h"
#include "volumes/MountedVolume.h"
#include "volumes/ScanError.h"
#include "volumes/Scanner.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

constexpr int topFolders = 40;
constexpr int filesPerFolder = 5;

class FailingDrive : public testing::Test {
protected:
    void SetUp() override
    {
        LoopVolume::Options options;
        options.label = QStringLiteral("Cairn Failing");
        // Folders made one after another land in different block groups, each with its own
        // inode table: cutting the image leaves the first group readable and the others not.
        options.spreadInodeTables = true;
        std::string reason;
        m_loop = LoopVolume::mounted(QStringLiteral("failing"), options, reason);
        if (!m_loop)
            GTEST_SKIP() << reason;
        const FileTree tree(root());
        for (int folder = 0; folder < topFolders; ++folder) {
            for (int file = 0; file < filesPerFolder; ++file)
                tree.file("Folder " + std::to_string(folder) + "/file " + std::to_string(file) + ".txt", 10);
        }
    }

    std::string root() const { return m_loop->mountPoint().toStdString(); }

    // Mounted afresh, read-only, so nothing of the tree is in the kernel's caches, then the
    // image is cut after its first block group (8 MiB of 1 KiB blocks in a 32 MiB image).
    void failReads()
    {
        const LoopVolume::ToolRun unmounted = m_loop->unmount();
        ASSERT_TRUE(unmounted.ok) << unmounted.output;
        const LoopVolume::ToolRun mounted = m_loop->mount(QStringLiteral("ro"));
        ASSERT_TRUE(mounted.ok) << mounted.output;
        const LoopVolume::ToolRun cut = m_loop->cutImageAfter(8 * 1024 * 1024);
        ASSERT_TRUE(cut.ok) << cut.output;
    }

    std::unique_ptr<LoopVolume> m_loop;
};

TEST_F(FailingDrive, TheWalkEndsWithTheDrivesErrorRatherThanCountingItsFoldersUnreadable)
{
    failReads();
    for (const int walkers : {1, 4}) {
        SCOPED_TRACE(walkers == 1 ? "one walker" : "four walkers");
        int itemsSeen = 0;
        int unreadable = 0;
        try {
            DirectoryWalk::Item item;
            if (walkers == 1) {
                DirectoryWalk walk(root());
                while (walk.next(item)) {
                    ++itemsSeen;
                    if (item.isFolder())
                        walk.enter();
                }
                unreadable = walk.unreadable();
            } else {
                ParallelWalk walk(root(), walkers, [](std::string_view) { return true; });
                while (walk.next(item))
                    ++itemsSeen;
                unreadable = walk.unreadable();
            }
            ADD_FAILURE() << "the walk finished with " << itemsSeen << " items and " << unreadable << " unreadable";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), EIO) << e.what();
        }
        EXPECT_LT(itemsSeen, topFolders * (filesPerFolder + 1));
    }
}

TEST_F(FailingDrive, ARescanThatMeetsTheFailureKeepsThePreviousIndexAndSaysSo)
{
    QTemporaryDir catalogDir;
    auto db = Database::open(catalogDir.path().toStdString());
    MountedVolume volume;
    volume.url = root();
    volume.uuid = "failing-uuid";
    volume.name = "Cairn Failing";
    volume.filesystem = "ext4";
    const int64_t driveId = db->addDrive(volume, std::nullopt, std::nullopt);
    FakeTypeRegistry types;
    {
        Scanner scanner(driveId, root(), volume.name, *db, types);
        ASSERT_EQ(scanner.scan({}).files, topFolders * filesPerFolder);
    }
    failReads();

    for (const int walkers : {1, Scanner::solidStateWalkers}) {
        SCOPED_TRACE(walkers == 1 ? "one walker" : "several walkers");
        Scanner scanner(driveId, root(), volume.name, *db, types);
        scanner.walkWith(walkers);
        try {
            const ScanProgress result = scanner.scan({});
            ADD_FAILURE() << "the scan replaced the index with " << result.files << " files and " << result.unreadable
                          << " unreadable";
        } catch (const ScanError& e) {
            EXPECT_EQ(e.code(), ScanError::Code::readFailed);
            const QString said = e.errorDescription();
            EXPECT_TRUE(said.contains(QStringLiteral("could not be read completely"))) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("The previous index was kept."))) << said.toStdString();
            EXPECT_TRUE(said.contains(QString::fromStdString(root()))) << said.toStdString();
        }
        const std::vector<Drive> drives = db->drives();
        ASSERT_EQ(drives.size(), 1u);
        EXPECT_EQ(drives.front().fileCount, topFolders * filesPerFolder);
        EXPECT_EQ(drives.front().folderCount, topFolders);
        // The previous index is whole, and nothing of the failed scan is left.
        Connection check(db->file(), SQLITE_OPEN_READONLY);
        EXPECT_EQ(check.scalar("SELECT COUNT(*) FROM entries e JOIN drives d ON d.id=e.drive_id AND d.snapshot=e.snapshot"),
                  1 + topFolders + topFolders * filesPerFolder);
        EXPECT_EQ(check.scalar("SELECT COUNT(*) FROM entries e JOIN drives d ON d.id=e.drive_id AND d.snapshot<>e.snapshot"),
                  0);
    }
}

TEST_F(FailingDrive, AMountedDriveWhoseRootCannotBeReadKeepsItsIdentityAndCarriesTheError)
{
    const DeviceProbe probe;
    const std::optional<MountedVolume> healthy = MountedVolume::describe(root(), probe);
    ASSERT_TRUE(healthy);
    EXPECT_EQ(healthy->rootError, 0);

    // Cut before the root folder's own blocks: mounted, the root lists nothing.
    const LoopVolume::ToolRun unmounted = m_loop->unmount();
    ASSERT_TRUE(unmounted.ok) << unmounted.output;
    const LoopVolume::ToolRun mounted = m_loop->mount(QStringLiteral("ro"));
    ASSERT_TRUE(mounted.ok) << mounted.output;
    const LoopVolume::ToolRun cut = m_loop->cutImageAfter(0);
    ASSERT_TRUE(cut.ok) << cut.output;
    // The kernel's copies of the device's blocks go too (but those the mount holds), as they do
    // in time: its superblock can no longer be read from the device.
    const int device = ::open(m_loop->device().toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(device, 0);
    constexpr unsigned long flushBuffers = _IO(0x12, 97); // BLKFLSBUF
    ::ioctl(device, flushBuffers, 0);
    ::close(device);
    std::error_code listing;
    std::filesystem::directory_iterator(root(), listing);
    ASSERT_EQ(listing.value(), EIO) << listing.message();

    // Still the same volume, so its drive shows connected; the error travels with it.
    const std::optional<MountedVolume> dying = MountedVolume::describe(root(), probe);
    ASSERT_TRUE(dying);
    EXPECT_EQ(dying->uuid, healthy->uuid);
    EXPECT_EQ(dying->name, healthy->name);
    EXPECT_EQ(dying->rootError, EIO);
}

} // namespace

// Scans a real ext4 file system: an image on a loop device, mounted under /media like a desktop
// would mount a drive, with another file system mounted inside it. Needs root and loop devices;
// skips with the reason elsewhere.
#include "catalog/Database.h"
#include "platform/DeviceProbe.h"
#include "volumes/FileTree.h"
#include "volumes/MountedVolume.h"
#include "volumes/Scanner.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

struct ToolRun {
    bool ok = false;
    QString output;
};

ToolRun run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60'000))
        return {false, program + " did not finish"};
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output};
}

QString tool(const QString& name)
{
    return QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
}

// Undoes whatever was set up, in reverse order, however the test ends.
struct Teardown {
    QString loopDevice;
    QString mountPoint;
    QString innerMount;
    QString mediaFolder;
    ~Teardown()
    {
        if (!innerMount.isEmpty())
            run(tool("umount"), {innerMount});
        if (!mountPoint.isEmpty())
            run(tool("umount"), {mountPoint});
        if (!loopDevice.isEmpty())
            run(tool("losetup"), {"--detach", loopDevice});
        if (!mediaFolder.isEmpty())
            QDir(mediaFolder).removeRecursively(); // empty once unmounted
    }
};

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
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to attach a loop device and mount it";
    if (!std::filesystem::exists("/dev/loop-control"))
        GTEST_SKIP() << "loop devices cannot be made here (no /dev/loop-control)";
    for (const char* name : {"mkfs.ext4", "losetup", "mount", "umount"}) {
        if (tool(name).isEmpty())
            GTEST_SKIP() << name << " is not installed (e2fsprogs, mount)";
    }

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString image = work.filePath("volume.img");
    {
        std::ofstream file(image.toStdString(), std::ios::binary);
        file.seekp(32 * 1024 * 1024 - 1);
        file.put('\0');
    }
    const QString label = "Cairn Scan";
    // Inodes large enough to keep birth times, which small ext4 file systems leave out.
    const ToolRun mkfs = run(tool("mkfs.ext4"), {"-q", "-F", "-I", "256", "-L", label, image});
    ASSERT_TRUE(mkfs.ok) << mkfs.output.toStdString();

    Teardown teardown;
    const ToolRun attach = run(tool("losetup"), {"--find", "--show", image});
    if (!attach.ok)
        GTEST_SKIP() << "loop devices cannot be made here: " << attach.output.toStdString();
    teardown.loopDevice = attach.output;

    teardown.mediaFolder = "/media/ck-scan-" + QUuid::createUuid().toString(QUuid::Id128);
    const QString mountPoint = teardown.mediaFolder + "/" + label;
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    const ToolRun mount = run(tool("mount"), {"-t", "ext4", teardown.loopDevice, mountPoint});
    if (!mount.ok)
        GTEST_SKIP() << "cannot mount a loop device here: " << mount.output.toStdString();
    teardown.mountPoint = mountPoint;

    const FileTree tree(mountPoint.toStdString());
    tree.file("Photos/2024/IMG_0001.jpg", 1000);
    tree.file("notes.txt", 10);
    tree.file("caf\xe9 \xff.txt", 5);
    tree.file("lost+found/#1234", 99);
    tree.fifo("pipe");
    ASSERT_EQ(mknod(tree.path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    tree.link("Shortcut", "Photos");
    tree.folder("Inner");
    const ToolRun inner = run(tool("mount"), {"-t", "tmpfs", "-o", "size=1m", "ck-inner", mountPoint + "/Inner"});
    ASSERT_TRUE(inner.ok) << inner.output.toStdString();
    teardown.innerMount = mountPoint + "/Inner";
    tree.file("Inner/covered", 7);

    const auto volume = MountedVolume::describe(mountPoint.toStdString(), DeviceProbe());
    ASSERT_TRUE(volume);
    QTemporaryDir catalogDir;
    auto db = Database::open(catalogDir.path().toStdString());
    const int64_t driveId = db->addDrive(*volume, std::nullopt, std::nullopt);

    Scanner scanner(driveId, volume->url, volume->name, *db);
    const ScanProgress result = scanner.scan({});

    std::map<std::string, Stored> entries;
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
    EXPECT_TRUE(entries["Inner"].isDir);
    EXPECT_EQ(entries["Inner"].itemCount, 0);

    struct statx stx;
    ASSERT_EQ(statx(AT_FDCWD, tree.path("notes.txt").c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &stx), 0);
    ASSERT_TRUE(stx.stx_mask & STATX_BTIME) << "ext4 with 256-byte inodes keeps birth times";
    EXPECT_DOUBLE_EQ(entries["notes.txt"].created.value_or(0), double(stx.stx_btime.tv_sec) + stx.stx_btime.tv_nsec / 1e9);

    EXPECT_EQ(result.files, 6);
    EXPECT_EQ(result.folders, 3);
    EXPECT_EQ(result.unreadable, 0);
}

} // namespace

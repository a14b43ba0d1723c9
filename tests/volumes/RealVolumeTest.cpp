// Describes a real ext4 file system: an image on a loop device, mounted under /media like a desktop
// would mount a drive. Needs root and loop devices; skips with the reason elsewhere.
#include "platform/DeviceProbe.h"
#include "volumes/MountedVolume.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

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
    QString mediaFolder;
    ~Teardown()
    {
        if (!mountPoint.isEmpty())
            run(tool("umount"), {mountPoint});
        if (!loopDevice.isEmpty())
            run(tool("losetup"), {"--detach", loopDevice});
        if (!mediaFolder.isEmpty())
            QDir(mediaFolder).removeRecursively(); // empty once unmounted
    }
};

TEST(RealVolume, AnExt4ImageMountedUnderMediaIsDescribedWithItsUuidAndLabel)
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
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString label = "Cairn Test";
    const ToolRun mkfs = run(tool("mkfs.ext4"), {"-q", "-F", "-L", label, "-U", uuid, image});
    ASSERT_TRUE(mkfs.ok) << mkfs.output.toStdString();

    Teardown teardown;
    const ToolRun attach = run(tool("losetup"), {"--find", "--show", image});
    if (!attach.ok)
        GTEST_SKIP() << "loop devices cannot be made here: " << attach.output.toStdString();
    teardown.loopDevice = attach.output;

    teardown.mediaFolder = "/media/ck-probe-" + QUuid::createUuid().toString(QUuid::Id128);
    const QString mountPoint = teardown.mediaFolder + "/" + label;
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    const ToolRun mount = run(tool("mount"), {"-t", "ext4", teardown.loopDevice, mountPoint});
    if (!mount.ok)
        GTEST_SKIP() << "cannot mount a loop device here: " << mount.output.toStdString();
    teardown.mountPoint = mountPoint;
    ASSERT_TRUE(QDir().mkpath(mountPoint + "/Backups.backupdb"));

    DeviceProbe probe;
    const auto volume = MountedVolume::describe(mountPoint.toStdString(), probe);
    ASSERT_TRUE(volume);
    const std::string loopName = std::filesystem::path(teardown.loopDevice.toStdString()).filename().string();
    EXPECT_EQ(volume->url, mountPoint.toStdString());
    EXPECT_EQ(volume->uuid, uuid.toStdString());
    EXPECT_EQ(volume->name, label.toStdString());
    EXPECT_EQ(volume->filesystem, "ext4");
    EXPECT_EQ(volume->bsdName, loopName);
    EXPECT_GT(volume->capacity, 16 * 1024 * 1024);
    EXPECT_LE(volume->capacity, 32 * 1024 * 1024);
    EXPECT_GT(volume->available, 0);
    EXPECT_LE(volume->available, volume->capacity);
    EXPECT_TRUE(volume->isDiskImage);
    EXPECT_EQ(volume->interconnect, "Virtual Interface");
    EXPECT_EQ(volume->detectedKind, std::nullopt);
    EXPECT_FALSE(volume->kindReported);
    EXPECT_EQ(volume->model, "");
    EXPECT_EQ(volume->manufacturer, std::nullopt);
    EXPECT_EQ(volume->suggestedIcon, IconStyle::auto_);
    EXPECT_TRUE(volume->isTimeMachine);
    EXPECT_FALSE(volume->isEncrypted);

    const auto current = MountedVolume::current(probe);
    EXPECT_EQ(std::count(current.begin(), current.end(), *volume), 1);
}

} // namespace

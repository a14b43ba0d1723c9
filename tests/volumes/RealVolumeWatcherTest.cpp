// Watches a real ext4 file system come, get a new label and go: an image on a loop device,
// mounted under /media like a desktop would mount a drive. Needs root and loop devices; skips
// with the reason elsewhere.
#include "volumes/VolumeWatcher.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

struct ToolRun {
    bool ok = false;
    std::string output;
};

QString tool(const QString& name)
{
    return QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
}

ToolRun run(const QString& name, const QStringList& arguments)
{
    QProcess process;
    process.start(tool(name), arguments);
    if (!process.waitForFinished(60'000))
        return {false, name.toStdString() + " did not finish"};
    const QByteArray output = (process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output.toStdString()};
}

// Undoes whatever was set up, in reverse order, however the test ends.
struct Teardown {
    QString loopDevice;
    QString mountPoint;
    QString mediaFolder;
    ~Teardown()
    {
        if (!mountPoint.isEmpty())
            run("umount", {mountPoint});
        if (!loopDevice.isEmpty())
            run("losetup", {"--detach", loopDevice});
        if (!mediaFolder.isEmpty())
            QDir(mediaFolder).removeRecursively(); // empty once unmounted
    }
};

TEST(RealVolumeWatcher, ReportsMountRelabelAndUnmountOfALoopDevice)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to attach a loop device and mount it";
    if (!std::filesystem::exists("/dev/loop-control"))
        GTEST_SKIP() << "loop devices cannot be made here (no /dev/loop-control)";
    for (const char* name : {"mkfs.ext4", "e2label", "losetup", "mount", "umount"}) {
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
    const ToolRun mkfs = run("mkfs.ext4", {"-q", "-F", "-L", "Cairn Watch", image});
    ASSERT_TRUE(mkfs.ok) << mkfs.output;

    Teardown teardown;
    const ToolRun attach = run("losetup", {"--find", "--show", image});
    if (!attach.ok)
        GTEST_SKIP() << "loop devices cannot be made here: " << attach.output;
    teardown.loopDevice = QString::fromStdString(attach.output);
    teardown.mediaFolder = "/media/ck-watch-" + QUuid::createUuid().toString(QUuid::Id128);
    const QString mountPoint = teardown.mediaFolder + "/Cairn Watch";
    ASSERT_TRUE(QDir().mkpath(mountPoint));

    // Only this test's volume counts; the machine may have others mounted.
    std::vector<std::string> reports;
    VolumeWatcher watcher;
    watcher.setOnMount([&](const MountedVolume& v, bool initial) {
        if (v.url.starts_with(teardown.mediaFolder.toStdString()))
            reports.push_back("mount " + v.name + (initial ? " initial" : ""));
    });
    watcher.setOnUnmount([&](const std::string& url) {
        if (url.starts_with(teardown.mediaFolder.toStdString()))
            reports.push_back("unmount " + url);
    });
    watcher.start();
    EXPECT_TRUE(reports.empty());
    const auto waitFor = [&](size_t count) {
        (void)QTest::qWaitFor([&] { return reports.size() >= count; }, 30'000);
    };

    const ToolRun mount = run("mount", {"-t", "ext4", teardown.loopDevice, mountPoint});
    if (!mount.ok)
        GTEST_SKIP() << "cannot mount a loop device here: " << mount.output;
    teardown.mountPoint = mountPoint;
    waitFor(1);
    EXPECT_EQ(reports, std::vector<std::string>{"mount Cairn Watch"});

    // A new label leaves the mount table alone; it shows at the next look, here a remount
    // (where udevd runs, its change announcement brings it at once).
    const ToolRun relabel = run("e2label", {teardown.loopDevice, "Renamed"});
    ASSERT_TRUE(relabel.ok) << relabel.output;
    const ToolRun remount = run("mount", {"-o", "remount,ro", mountPoint});
    ASSERT_TRUE(remount.ok) << remount.output;
    waitFor(3);
    EXPECT_EQ(reports, (std::vector<std::string>{"mount Cairn Watch", "unmount " + mountPoint.toStdString(),
                                                 "mount Renamed initial"}));

    const ToolRun unmount = run("umount", {mountPoint});
    ASSERT_TRUE(unmount.ok) << unmount.output;
    teardown.mountPoint.clear();
    waitFor(4);
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports.back(), "unmount " + mountPoint.toStdString());
}

} // namespace

// Describes a real ext4 file system: an image on a loop device, mounted under /media like a desktop
// would mount a drive. Needs root and loop devices; skips with the reason elsewhere.
#include "platform/DeviceProbe.h"
#include "volumes/MountedVolume.h"

#include "support/FailureBound.h"
#include "support/LoopVolume.h"

#include <QDir>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace {

TEST(RealVolume, AnExt4ImageMountedUnderMediaIsDescribedWithItsUuidAndLabel)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString label = "Cairn Test";
    LoopVolume::Options options;
    options.label = label;
    options.uuid = uuid;
    std::string reason;
    const auto loop = LoopVolume::mounted("probe", options, reason);
    if (!loop)
        GTEST_SKIP() << reason;
    const QString mountPoint = loop->mountPoint();
    ASSERT_TRUE(QDir().mkpath(mountPoint + "/Backups.backupdb"));

    DeviceProbe probe;
    const auto volume = MountedVolume::describe(mountPoint.toStdString(), probe);
    ASSERT_TRUE(volume);
    const std::string loopName = std::filesystem::path(loop->device().toStdString()).filename().string();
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

// Desktop indexers and file managers look at a fresh mount for a moment; the tests' volume waits
// for them rather than failing its unmount.
TEST(RealVolume, TheTestVolumeWaitsForAMomentarilyBusyMount)
{
    std::string reason;
    const auto loop = LoopVolume::mounted("busy", {}, reason);
    if (!loop)
        GTEST_SKIP() << reason;
    // The looker stays until it is told to go, however slowly the machine gets to the first umount.
    QProcess looker;
    looker.setWorkingDirectory(loop->mountPoint());
    looker.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(looker.waitForStarted(failureBoundMs));
    const LoopVolume::ToolRun once = LoopVolume::run(QStringLiteral("umount"), {loop->mountPoint()});
    if (once.ok)
        looker.kill();
    ASSERT_FALSE(once.ok) << "the mount is busy while the looker stays in it";

    // It leaves a moment after the unmount began; the unmount waits for it, however long that
    // moment takes on a loaded machine.
    const pid_t lookerId = pid_t(looker.processId());
    std::thread leave([lookerId] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(lookerId, SIGKILL);
    });
    const LoopVolume::ToolRun unmounted = loop->unmount();
    leave.join();
    EXPECT_TRUE(unmounted.ok) << unmounted.output;
    EXPECT_FALSE(loop->isMounted());
    looker.waitForFinished(failureBoundMs);
}

} // namespace

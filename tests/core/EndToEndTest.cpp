// The road of a real drive through the coordinator: a loop-mounted ext4 image plugged in while
// the application runs, offered, added and scanned by the real watcher, probe and scanner; then
// plugged in again and rescanned by policy. Needs root and loop devices; skips with the reason elsewhere.
#include "catalog/Database.h"
#include "core/AppState.h"
#include "core/ThumbnailJobBody.h"
#include "core/SystemServices.h"
#include "platform/Settings.h"
#include "support/CoreFakes.h"
#include "support/LoopVolume.h"
#include "volumes/DriveAccess.h"
#include "volumes/VolumeWatcher.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

std::set<std::string> namesOf(Database& db, int64_t driveId)
{
    std::set<std::string> names;
    db.sync([&] {
        db.connection().query("SELECT e.name FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot "
                              "WHERE d.id=?",
                              {driveId}, [&](const Row& row) { names.insert(row.text(0)); });
    });
    return names;
}

// A loop device is a disk image, and disk images are never offered for adding. The volume is
// shown to the coordinator as the external drive it stands for; everything else is real. Only
// this test's volume is passed on: other tests may mount theirs meanwhile.
class AsExternalDrive final : public VolumeEvents {
public:
    AsExternalDrive(VolumeEvents& real, std::string mediaFolder)
        : m_real(real)
        , m_mediaFolder(std::move(mediaFolder))
    {
    }
    void setHandlers(MountHandler onMount, UnmountHandler onUnmount) override
    {
        m_real.setHandlers(
            [this, onMount](const MountedVolume& v, bool initial) {
                if (v.url.starts_with(m_mediaFolder))
                    onMount(external(v), initial);
            },
            [this, onUnmount](const std::string& url) {
                if (url.starts_with(m_mediaFolder))
                    onUnmount(url);
            });
    }
    void start() override { m_real.start(); }
    void describe(const std::string& mountPoint, QObject* context, DescribeHandler done) override
    {
        m_real.describe(mountPoint, context, asExternal(std::move(done)));
    }
    void describeVolumeHolding(const std::string& folder, QObject* context, DescribeHandler done) override
    {
        m_real.describeVolumeHolding(folder, context, asExternal(std::move(done)));
    }

private:
    static DescribeHandler asExternal(DescribeHandler done)
    {
        return [done = std::move(done)](std::optional<MountedVolume> v) {
            done(v ? std::optional<MountedVolume>(external(*v)) : std::nullopt);
        };
    }
    static MountedVolume external(MountedVolume v)
    {
        v.isDiskImage = false;
        v.interconnect = "USB";
        return v;
    }
    VolumeEvents& m_real;
    std::string m_mediaFolder;
};

void writeFile(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
}

TEST(EndToEnd, APluggedDriveIsOfferedAddedScannedAndRescannedByPolicy)
{
    if (const auto reason = LoopVolume::unavailable())
        GTEST_SKIP() << *reason;
    LoopVolume::Options options;
    options.label = QStringLiteral("Cairn Road");
    LoopVolume loop("road", options);
    if (!loop.error().empty())
        GTEST_SKIP() << loop.error();

    QTemporaryDir dir;
    auto db = Database::open(dir.filePath(QStringLiteral("catalog")).toStdString(), BackgroundPriority::even);
    Settings settings(dir.filePath(QStringLiteral("settings.ini")));
    settings.setValue(QStringLiteral("rescanPolicy"), QStringLiteral("everyConnect"));
    VolumeWatcher watcher;
    WatcherVolumeEvents realEvents(watcher);
    AsExternalDrive events(realEvents, loop.mediaFolder().toStdString());
    DriveAccess access(settings, false);
    DriveVolumeAccess volumeAccess(access);
    CatalogDriveScanner scanner(*db);
    FakePrompts prompts;
    FakeScheduler scheduler;
    FakeClock clock;
    RealThumbnailJobBody thumbnails;
    FakeEjector ejector;
    FakeLoginItem loginItem;
    AppState state({*db, events, volumeAccess, prompts, scheduler, clock, settings, scanner, thumbnails, ejector,
                    loginItem, dir.filePath(QStringLiteral("catalog")).toStdString(), BackgroundPriority::even});

    const LoopVolume::ToolRun mount = loop.mount();
    if (!mount.ok)
        GTEST_SKIP() << "cannot mount a loop device here: " << mount.output;
    writeFile(loop.mountPoint() + QStringLiteral("/first.txt"));

    // Plugged in while running: the notice offers it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.pending != nullptr; }, 60'000));
    const std::string uuid = prompts.notices.back();
    EXPECT_TRUE(state.mounted().contains(uuid));
    prompts.answer(UserPrompts::ConnectChoice::add);
    ASSERT_EQ(state.drives().size(), 1u);
    const int64_t driveId = state.drives()[0].id;
    EXPECT_EQ(state.drives()[0].name, "Cairn Road");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.hasScanTask(driveId) && state.drive(driveId)->lastScanAt; }, 60'000));
    EXPECT_TRUE(namesOf(*db, driveId).contains("first.txt"));
    EXPECT_EQ(state.drive(driveId)->fileCount, 1);

    // Unplugged, changed elsewhere, plugged in again: every connect rescans.
    ASSERT_TRUE(loop.unmount().ok);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.mounted().contains(uuid); }, 60'000));
    ASSERT_TRUE(loop.mount().ok);
    writeFile(loop.mountPoint() + QStringLiteral("/second.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.mounted().contains(uuid); }, 60'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.hasScanTask(driveId) && state.drive(driveId)->fileCount == 2; },
                                60'000));
    EXPECT_TRUE(namesOf(*db, driveId).contains("second.txt"));
    EXPECT_EQ(prompts.notices.size(), 1u);
}

} // namespace

// Watches a real ext4 file system come, get a new label and go: an image on a loop device,
// mounted under /media like a desktop would mount a drive. Needs root and loop devices; skips
// with the reason elsewhere.
#include "volumes/VolumeWatcher.h"

#include "support/LoopVolume.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(RealVolumeWatcher, ReportsMountRelabelAndUnmountOfALoopDevice)
{
    if (const auto reason = LoopVolume::unavailable())
        GTEST_SKIP() << *reason;
    LoopVolume::Options options;
    options.label = QStringLiteral("Cairn Watch");
    LoopVolume loop("watch", options);
    if (!loop.error().empty())
        GTEST_SKIP() << loop.error();
    const std::string mediaFolder = loop.mediaFolder().toStdString();
    const std::string mountPoint = loop.mountPoint().toStdString();

    // Only this test's volume counts; the machine may have others mounted.
    std::vector<std::string> reports;
    VolumeWatcher watcher;
    watcher.setOnMount([&](const MountedVolume& v, bool initial) {
        if (v.url.starts_with(mediaFolder))
            reports.push_back("mount " + v.name + (initial ? " initial" : ""));
    });
    watcher.setOnUnmount([&](const std::string& url) {
        if (url.starts_with(mediaFolder))
            reports.push_back("unmount " + url);
    });
    watcher.start();
    EXPECT_TRUE(reports.empty());
    const auto waitFor = [&](size_t count) {
        (void)QTest::qWaitFor([&] { return reports.size() >= count; }, 60'000);
    };

    const LoopVolume::ToolRun mount = loop.mount();
    if (!mount.ok)
        GTEST_SKIP() << "cannot mount a loop device here: " << mount.output;
    waitFor(1);
    EXPECT_EQ(reports, std::vector<std::string>{"mount Cairn Watch"});

    // A new label leaves the mount table alone; it shows at the next look, here a remount
    // (where udevd runs, its change announcement brings it at once).
    const LoopVolume::ToolRun relabel = loop.relabel(QStringLiteral("Renamed"));
    ASSERT_TRUE(relabel.ok) << relabel.output;
    const LoopVolume::ToolRun remount = loop.remountReadOnly();
    ASSERT_TRUE(remount.ok) << remount.output;
    waitFor(3);
    EXPECT_EQ(reports,
              (std::vector<std::string>{"mount Cairn Watch", "unmount " + mountPoint, "mount Renamed initial"}));

    const LoopVolume::ToolRun unmount = loop.unmount();
    ASSERT_TRUE(unmount.ok) << unmount.output;
    waitFor(4);
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports.back(), "unmount " + mountPoint);
}

} // namespace

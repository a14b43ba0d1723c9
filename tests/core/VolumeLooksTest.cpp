/*
 * Checks how questions about a mounted volume behave when the disk is slow to answer. A fake
 * system tree describes one USB disk, and its probe blocks in the space query until the test gives
 * it a permit. The query runs away from the test's thread, so each test waits for a callback while
 * its own event loop turns. The shared state is the probe's flag, which says the look has begun,
 * and its semaphore, which lets one query end.
 */
#include "../volumes/ProbeFixture.h"

#include "core/SystemServices.h"
#include "support/CoreFakes.h"
#include "volumes/VolumeSource.h"
#include "volumes/VolumeWatcher.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <semaphore>

namespace {

const std::string disk = "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host4/target4:0:0/4:0:0:0/block/sdb";

// Gives the watcher an empty list and never reports a change, so what the tests learn about a
// volume comes from the probe.
class NoVolumes final : public VolumeSource {
public:
    void start() override {}
    std::vector<MountedVolume> current() override { return {}; }
};

// A USB disk whose space figures take as long as the test wants, as a spun-down disk's do.
class SlowProbe final : public FixtureProbe {
public:
    explicit SlowProbe(const FixtureTree& tree)
        : FixtureProbe(tree)
    {
    }
    std::optional<VolumeSpace> space(const std::string& mountPoint) const override
    {
        // Set before blocking, so a test that sees it true knows the look is under way and held
        // here.
        asked = true;
        answer.acquire();
        return FixtureProbe::space(mountPoint);
    }
    mutable std::atomic<bool> asked{false};
    // Starts with no permit. One release lets one query through, and a permit left over must be
    // taken back before the next release, as a binary semaphore need not count past one.
    mutable std::binary_semaphore answer{0};
};

struct SlowDisk {
    FixtureTree tree;
    // Built from the tree, so the tree has to be declared first.
    std::shared_ptr<SlowProbe> probe = std::make_shared<SlowProbe>(tree);
    SlowDisk()
    {
        tree.mountinfo("28 1 254:0 / / rw,relatime - ext4 /dev/vda rw");
        // The device number 8:17 links this mount to the partition and to its udev record below,
        // where the UUID comes from.
        tree.mountinfo("40 28 8:17 / /media/u/Photos rw,nosuid - exfat /dev/sdb1 rw");
        tree.attributes("pci0000:00/0000:00:14.0/usb2/2-1", {{"idVendor", "04e8\n"}});
        tree.blockDevice(disk, 8, 16);
        tree.blockDevice(disk + "/sdb1", 8, 17, true);
        tree.attributes(disk, {{"removable", "1\n"}});
        tree.udev(8, 17, {{"ID_FS_UUID", "1234-ABCD"}, {"ID_FS_LABEL_ENC", "Photos"}, {"ID_FS_TYPE", "exfat"}});
        probe->spaces["/media/u/Photos"] = VolumeSpace{2'000'000, 500'000};
    }
};

TEST(VolumeLooks, AVolumeLookThatHangsLeavesTheEventLoopRunning)
{
    SlowDisk d;
    VolumeWatcher watcher(std::make_unique<NoVolumes>());
    WatcherVolumeEvents events(watcher, d.probe);
    QObject context;

    // Two layers: the outer one is filled once the callback has run, the inner one is empty when
    // no volume was found.
    std::optional<std::optional<MountedVolume>> described;
    events.describe("/media/u/Photos", &context, [&](std::optional<MountedVolume> v) { described = std::move(v); });
    ASSERT_TRUE(waitUntil([&] { return d.probe->asked.load(); }));

    // The disk has not answered: timers still fire on this thread meanwhile.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(5);
    // Three ticks can be counted only if this thread keeps handling events while the query is
    // stuck.
    ASSERT_TRUE(waitUntil([&] { return ticks >= 3; }));
    EXPECT_FALSE(described.has_value());

    d.probe->answer.release();
    ASSERT_TRUE(waitUntil([&] { return described.has_value(); }));
    ASSERT_TRUE(described->has_value());
    EXPECT_EQ((*described)->uuid, "1234-ABCD");
    EXPECT_EQ((*described)->url, "/media/u/Photos");
}

TEST(VolumeLooks, TheVolumeHoldingAChosenFolderIsDescribed)
{
    SlowDisk d;
    VolumeWatcher watcher(std::make_unique<NoVolumes>());
    WatcherVolumeEvents events(watcher, d.probe);
    QObject context;

    // The mount point and a folder deep inside it give the volume, even with dots in the path.
    // PhotosOld merely begins with the same letters, so a plain prefix comparison would wrongly
    // accept it.
    const struct {
        std::string folder;
        std::optional<std::string> uuid;
    } cases[] = {
        {"/media/u/Photos", "1234-ABCD"},
        {"/media/u/Photos/DCIM/../DCIM/100CANON", "1234-ABCD"},
        {"/media/u/PhotosOld", std::nullopt},
        {"/", std::nullopt},
    };
    for (const auto& c : cases) {
        // The permit is laid out in advance, so a query made for this case passes without waiting.
        d.probe->answer.release();
        std::optional<std::optional<MountedVolume>> described;
        events.describeVolumeHolding(c.folder, &context, [&](std::optional<MountedVolume> v) { described = std::move(v); });
        ASSERT_TRUE(waitUntil([&] { return described.has_value(); })) << c.folder;
        EXPECT_EQ(described->has_value() ? std::optional((*described)->uuid) : std::nullopt, c.uuid) << c.folder;
        // A folder outside every volume never reaches the device.
        d.probe->answer.try_acquire();
    }
}

TEST(VolumeLooks, NoAnswerReachesAContextThatIsGone)
{
    SlowDisk d;
    VolumeWatcher watcher(std::make_unique<NoVolumes>());
    WatcherVolumeEvents events(watcher, d.probe);
    bool answered = false;
    {
        QObject context;
        events.describe("/media/u/Photos", &context, [&](std::optional<MountedVolume>) { answered = true; });
        // The context must die in the middle of the look, not before it starts.
        ASSERT_TRUE(waitUntil([&] { return d.probe->asked.load(); }));
    }
    d.probe->answer.release();
    // The look ends and its answer is dropped.
    bool waited = false;
    // An answer that should not come cannot be waited for, so the event loop gets 100 ms in which
    // a wrong one would show.
    QTimer::singleShot(100, [&] { waited = true; });
    ASSERT_TRUE(waitUntil([&] { return waited; }));
    EXPECT_FALSE(answered);
}

} // namespace

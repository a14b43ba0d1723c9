#include "volumes/VolumeWatcher.h"

#include "volumes/VolumeSource.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Holds looks back until the test lets them go. Owned by the test, so that letting go from
// another thread never touches a source that is being destroyed.
class Gate {
public:
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = false;
        }
        m_changed.notify_all();
    }
    // Called by a look: waits while the gate is closed. Gives up after a while, so that a look
    // made on the test's own thread fails the test instead of hanging it.
    void pass()
    {
        std::unique_lock lock(m_mutex);
        if (m_closed)
            ++m_waiting;
        (void)m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return !m_closed; });
    }
    int waiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false;
    int m_waiting = 0; // looks that found the gate closed
};

// Opens the gate when the test ends, failed or not, so that no watcher waits for ever.
struct OpenOnExit {
    Gate& gate;
    ~OpenOnExit() { gate.open(); }
};

// Volumes as the test sets them; changes are announced by the test. Looks run on the watcher's
// worker, so what they read is behind a lock.
class ScriptedSource : public VolumeSource {
public:
    explicit ScriptedSource(Gate* gate = nullptr)
        : m_gate(gate)
    {
    }

    bool announceOnStart = false;

    void setVolumes(std::vector<MountedVolume> volumes)
    {
        std::lock_guard lock(m_mutex);
        m_volumes = std::move(volumes);
    }
    void addVolume(MountedVolume volume)
    {
        std::lock_guard lock(m_mutex);
        m_volumes.push_back(std::move(volume));
    }
    int looks() const { return m_looks; }
    int finishedLooks() const { return m_finished; }

    void start() override
    {
        if (announceOnStart)
            emit changed();
    }
    // What was mounted when the look began, handed over once the gate lets it.
    std::vector<MountedVolume> current() override
    {
        std::vector<MountedVolume> found;
        {
            std::lock_guard lock(m_mutex);
            ++m_looks;
            found = m_volumes;
        }
        if (m_gate)
            m_gate->pass();
        ++m_finished;
        return found;
    }

private:
    Gate* m_gate;
    std::mutex m_mutex;
    std::vector<MountedVolume> m_volumes;
    std::atomic<int> m_looks = 0;
    std::atomic<int> m_finished = 0;
};

MountedVolume volume(const std::string& device, const std::string& name)
{
    MountedVolume v;
    v.bsdName = device;
    v.name = name;
    v.url = "/media/u/" + name;
    v.uuid = "uuid-" + device;
    v.capacity = 64'000'000'000;
    v.available = 10'000'000'000;
    return v;
}

// One line per report: "mount Travel", "mount Travel initial", "unmount /media/u/Travel".
class VolumeWatcherTest : public testing::Test {
protected:
    VolumeWatcherTest()
    {
        auto source = std::make_unique<ScriptedSource>();
        m_source = source.get();
        m_watcher = std::make_unique<VolumeWatcher>(std::move(source));
        m_watcher->setOnMount([this](const MountedVolume& v, bool initial) {
            m_reports.push_back("mount " + v.name + (initial ? " initial" : ""));
        });
        m_watcher->setOnUnmount([this](const std::string& url) { m_reports.push_back("unmount " + url); });
    }

    // Announces a change and waits until `count` reports in all have arrived.
    void announceAndWait(size_t count)
    {
        emit m_source->changed();
        (void)QTest::qWaitFor([&] { return m_reports.size() >= count; }, 60'000);
    }

    ScriptedSource* m_source;
    std::unique_ptr<VolumeWatcher> m_watcher;
    std::vector<std::string> m_reports;
};

using Reports = std::vector<std::string>;

TEST_F(VolumeWatcherTest, StartReportsMountedVolumesAsInitialBeforeAnyChange)
{
    m_source->setVolumes({volume("sdb1", "Travel"), volume("sdc1", "CARD"), volume("loop3", "Image")});
    m_source->announceOnStart = true;
    m_watcher->start();
    EXPECT_EQ(m_reports, (Reports{"mount Travel initial", "mount CARD initial", "mount Image initial"}));

    // The change announced while starting finds nothing new.
    m_source->addVolume(volume("sdd1", "Backup"));
    announceAndWait(4);
    EXPECT_EQ(m_reports.back(), "mount Backup");
    EXPECT_EQ(m_reports.size(), 4u);
}

TEST_F(VolumeWatcherTest, MountsUnmountsAndRenames)
{
    struct Case {
        const char* title;
        std::vector<MountedVolume> after;
        Reports reports;
    };
    MountedVolume renamed = volume("sdb1", "Holiday");
    renamed.url = "/media/u/Travel"; // a label written while mounted leaves the mount point
    MountedVolume reformatted = volume("sdb1", "Travel");
    reformatted.uuid = "another";
    MountedVolume emptier = volume("sdb1", "Travel");
    emptier.available = 1;
    // Kernel names are given again: another card under another name in one look.
    MountedVolume swapped = volume("sdb1", "CARD2");
    swapped.uuid = "another";
    MountedVolume elsewhere = volume("sdb1", "Travel");
    elsewhere.url = "/media/u/Travel1";
    const MountedVolume travel = volume("sdb1", "Travel");
    const MountedVolume card = volume("sdc1", "CARD");
    const Case cases[] = {
        {"connect", {travel, card, volume("sdd1", "Backup")}, {"mount Backup"}},
        {"disconnect", {card}, {"unmount /media/u/Travel"}},
        {"label changed while mounted", {renamed, card}, {"unmount /media/u/Travel", "mount Holiday initial"}},
        {"remounted under the new label", {volume("sdb1", "Holiday"), card},
         {"unmount /media/u/Travel", "mount Holiday initial"}},
        {"same device, another file system", {reformatted, card}, {"unmount /media/u/Travel", "mount Travel"}},
        {"same device name, another file system under another name",
         {swapped, card},
         {"unmount /media/u/Travel", "mount CARD2"}},
        {"same device mounted elsewhere", {elsewhere, card}, {"unmount /media/u/Travel", "mount Travel"}},
        {"another device at the same mount point", {volume("sde1", "Travel"), card},
         {"unmount /media/u/Travel", "mount Travel"}},
        {"free space alone is no news", {emptier, card, volume("sdd1", "Backup")}, {"mount Backup"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto source = std::make_unique<ScriptedSource>();
        ScriptedSource* s = source.get();
        s->setVolumes({travel, card});
        VolumeWatcher watcher(std::move(source));
        Reports reports;
        watcher.setOnMount([&](const MountedVolume& v, bool initial) {
            reports.push_back("mount " + v.name + (initial ? " initial" : ""));
        });
        watcher.setOnUnmount([&](const std::string& url) { reports.push_back("unmount " + url); });
        watcher.start();
        reports.clear();
        s->setVolumes(c.after);
        emit s->changed();
        (void)QTest::qWaitFor([&] { return reports.size() >= c.reports.size(); }, 60'000);
        EXPECT_EQ(reports, c.reports);
    }
}

TEST_F(VolumeWatcherTest, BurstOfChangesIsLookedAtOnce)
{
    m_watcher->start();
    ASSERT_EQ(m_source->looks(), 1);
    for (const char* device : {"sdb1", "sdb2", "sdb3"}) {
        m_source->addVolume(volume(device, std::string("Part-") + device));
        emit m_source->changed();
    }
    (void)QTest::qWaitFor([&] { return m_reports.size() >= 3; }, 60'000);
    EXPECT_EQ(m_reports, (Reports{"mount Part-sdb1", "mount Part-sdb2", "mount Part-sdb3"}));
    EXPECT_EQ(m_source->looks(), 2);
}

TEST_F(VolumeWatcherTest, WithoutHandlersNothingIsReportedButTheStateIsKept)
{
    auto source = std::make_unique<ScriptedSource>();
    ScriptedSource* s = source.get();
    s->setVolumes({volume("sdb1", "Travel")});
    VolumeWatcher watcher(std::move(source));
    watcher.start();
    s->setVolumes({volume("sdc1", "CARD")});
    emit s->changed();
    (void)QTest::qWaitFor([&] { return s->looks() == 2; }, 60'000);
    // The second look has been taken in once a third one begins: looks follow one another.
    emit s->changed();
    (void)QTest::qWaitFor([&] { return s->looks() == 3; }, 60'000);

    Reports reports;
    watcher.setOnUnmount([&](const std::string& url) { reports.push_back("unmount " + url); });
    s->setVolumes({});
    emit s->changed();
    (void)QTest::qWaitFor([&] { return !reports.empty(); }, 60'000);
    EXPECT_EQ(reports, (Reports{"unmount /media/u/CARD"}));
}

TEST_F(VolumeWatcherTest, VolumeWithoutDeviceIsKnownByItsMountPoint)
{
    MountedVolume share = volume("x", "Share");
    share.bsdName.reset();
    m_source->setVolumes({share});
    m_watcher->start();
    m_source->setVolumes({});
    announceAndWait(2);
    EXPECT_EQ(m_reports, (Reports{"mount Share initial", "unmount /media/u/Share"}));
}

TEST(VolumeWatcherLooks, SlowLookLeavesTheEventLoopRunningAndIsFollowedByOneMore)
{
    Gate gate;
    auto source = std::make_unique<ScriptedSource>(&gate);
    ScriptedSource* s = source.get();
    s->setVolumes({volume("sdb1", "Travel")});
    VolumeWatcher watcher(std::move(source));
    const OpenOnExit openOnExit{gate};
    Reports reports;
    watcher.setOnMount([&](const MountedVolume& v, bool initial) {
        reports.push_back("mount " + v.name + (initial ? " initial" : ""));
    });
    watcher.setOnUnmount([&](const std::string& url) { reports.push_back("unmount " + url); });
    watcher.start();
    ASSERT_EQ(reports, (Reports{"mount Travel initial"}));
    reports.clear();

    gate.close();
    s->setVolumes({volume("sdb1", "Travel"), volume("sdc1", "CARD")});
    emit s->changed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.waiting() == 1; }, 60'000));

    // The look hangs, yet timers and queued calls keep being served; the changes that come
    // meanwhile are folded as usual (the timer below is due after the fold).
    s->setVolumes({volume("sdc1", "CARD")});
    emit s->changed();
    emit s->changed();
    bool served = false;
    QTimer::singleShot(2 * VolumeWatcher::foldMs, qApp, [&] { served = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return served; }, 60'000));
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(s->looks(), 2);
    EXPECT_EQ(s->finishedLooks(), 1);

    gate.open();
    (void)QTest::qWaitFor([&] { return reports.size() >= 2; }, 60'000);
    EXPECT_EQ(reports, (Reports{"mount CARD", "unmount /media/u/Travel"}));
    EXPECT_EQ(s->looks(), 3);
}

TEST(VolumeWatcherLooks, WatcherDestroyedWhileALookRunsDropsItsResult)
{
    Gate gate;
    auto source = std::make_unique<ScriptedSource>(&gate);
    ScriptedSource* s = source.get();
    Reports reports;
    auto watcher = std::make_unique<VolumeWatcher>(std::move(source));
    const OpenOnExit openOnExit{gate};
    watcher->setOnMount([&](const MountedVolume& v, bool) { reports.push_back("mount " + v.name); });
    watcher->setOnUnmount([&](const std::string& url) { reports.push_back("unmount " + url); });
    watcher->start();

    gate.close();
    s->setVolumes({volume("sdb1", "Travel")});
    emit s->changed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.waiting() == 1; }, 60'000));

    // Let go from another thread, most likely while the watcher is being destroyed (the pause
    // only makes that order likely; the other one must be just as safe): either way the
    // finished look is never taken in.
    std::atomic<bool> destroying = false;
    std::thread opener([&] {
        while (!destroying)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.open();
    });
    destroying = true;
    watcher.reset();
    opener.join();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(reports.empty());
}

} // namespace

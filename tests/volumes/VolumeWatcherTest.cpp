#include "volumes/VolumeWatcher.h"

#include "volumes/VolumeSource.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Volumes as the test sets them; changes are announced by the test.
class ScriptedSource : public VolumeSource {
public:
    std::vector<MountedVolume> volumes;
    int looks = 0;
    bool announceOnStart = false;

    void start() override
    {
        if (announceOnStart)
            emit changed();
    }
    std::vector<MountedVolume> current() override
    {
        ++looks;
        return volumes;
    }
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
        (void)QTest::qWaitFor([&] { return m_reports.size() >= count; }, 30000);
    }

    ScriptedSource* m_source;
    std::unique_ptr<VolumeWatcher> m_watcher;
    std::vector<std::string> m_reports;
};

using Reports = std::vector<std::string>;

TEST_F(VolumeWatcherTest, StartReportsMountedVolumesAsInitialBeforeAnyChange)
{
    m_source->volumes = {volume("sdb1", "Travel"), volume("sdc1", "CARD"), volume("loop3", "Image")};
    m_source->announceOnStart = true;
    m_watcher->start();
    EXPECT_EQ(m_reports, (Reports{"mount Travel initial", "mount CARD initial", "mount Image initial"}));

    // The change announced while starting finds nothing new.
    m_source->volumes.push_back(volume("sdd1", "Backup"));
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
        {"same device mounted elsewhere", {elsewhere, card}, {"unmount /media/u/Travel", "mount Travel"}},
        {"another device at the same mount point", {volume("sde1", "Travel"), card},
         {"unmount /media/u/Travel", "mount Travel"}},
        {"free space alone is no news", {emptier, card, volume("sdd1", "Backup")}, {"mount Backup"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto source = std::make_unique<ScriptedSource>();
        ScriptedSource* s = source.get();
        s->volumes = {travel, card};
        VolumeWatcher watcher(std::move(source));
        Reports reports;
        watcher.setOnMount([&](const MountedVolume& v, bool initial) {
            reports.push_back("mount " + v.name + (initial ? " initial" : ""));
        });
        watcher.setOnUnmount([&](const std::string& url) { reports.push_back("unmount " + url); });
        watcher.start();
        reports.clear();
        s->volumes = c.after;
        emit s->changed();
        (void)QTest::qWaitFor([&] { return reports.size() >= c.reports.size(); }, 30000);
        EXPECT_EQ(reports, c.reports);
    }
}

TEST_F(VolumeWatcherTest, BurstOfChangesIsLookedAtOnce)
{
    m_watcher->start();
    ASSERT_EQ(m_source->looks, 1);
    for (const char* device : {"sdb1", "sdb2", "sdb3"}) {
        m_source->volumes.push_back(volume(device, std::string("Part-") + device));
        emit m_source->changed();
    }
    (void)QTest::qWaitFor([&] { return m_reports.size() >= 3; }, 30000);
    EXPECT_EQ(m_reports, (Reports{"mount Part-sdb1", "mount Part-sdb2", "mount Part-sdb3"}));
    EXPECT_EQ(m_source->looks, 2);
}

TEST_F(VolumeWatcherTest, WithoutHandlersNothingIsReportedButTheStateIsKept)
{
    auto source = std::make_unique<ScriptedSource>();
    ScriptedSource* s = source.get();
    s->volumes = {volume("sdb1", "Travel")};
    VolumeWatcher watcher(std::move(source));
    watcher.start();
    s->volumes = {volume("sdc1", "CARD")};
    emit s->changed();
    (void)QTest::qWaitFor([&] { return s->looks == 2; }, 30000);

    Reports reports;
    watcher.setOnUnmount([&](const std::string& url) { reports.push_back("unmount " + url); });
    s->volumes = {};
    emit s->changed();
    (void)QTest::qWaitFor([&] { return !reports.empty(); }, 30000);
    EXPECT_EQ(reports, (Reports{"unmount /media/u/CARD"}));
}

TEST_F(VolumeWatcherTest, VolumeWithoutDeviceIsKnownByItsMountPoint)
{
    MountedVolume share = volume("x", "Share");
    share.bsdName.reset();
    m_source->volumes = {share};
    m_watcher->start();
    m_source->volumes = {};
    announceAndWait(2);
    EXPECT_EQ(m_reports, (Reports{"mount Share initial", "unmount /media/u/Share"}));
}

} // namespace

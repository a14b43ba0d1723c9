// What a screen reader hears of a drive: its card, its list row and its sidebar row carry the
// texts they show as their accessible description, read through QAccessible, and keep them
// current through a scan.

#include "support/CoordinatorHarness.h"
#include "support/FailureBound.h"
#include "ui/window/DriveCard.h"
#include "ui/window/DriveRow.h"
#include "ui/window/DrivesGridView.h"
#include "ui/window/SidebarView.h"

#include <QAccessible>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class HeardFactsTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        MountedVolume v = volume("P", "Photos");
        v.capacity = 2'000'000'000'000;
        v.available = v.capacity;
        driveId = m_db->addDrive(v, v.manufacturer, std::nullopt);
        m_watcher.mountedAtStart.push_back(v);
        m_settings->setValue(QStringLiteral("thumbsEnabled"), QStringLiteral("false"));
        state = &start();
    }
    void TearDown() override
    {
        m_scanner.released = true;
        CoordinatorFixture::TearDown();
    }

    template <typename Tile>
    static QString heard(QWidget& view)
    {
        QList<Tile*> tiles = view.findChildren<Tile*>();
        // Only those on screen: a layout keeps the other's tiles hidden.
        tiles.removeIf([&](const Tile* tile) { return !tile->isVisibleTo(&view); });
        if (tiles.size() != 1)
            return QStringLiteral("%1 tiles").arg(tiles.size());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tiles.front());
        return face ? face->text(QAccessible::Name) + QStringLiteral(": ") + face->text(QAccessible::Description)
                    : QString();
    }

    static QString heardRow(SidebarView& sidebar, const QString& name)
    {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar.list());
        if (!list)
            return {};
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* row = list->child(i);
            if (row && row->text(QAccessible::Name) == name)
                return name + QStringLiteral(": ") + row->text(QAccessible::Description);
        }
        return {};
    }

    int64_t driveId = 0;
    AppState* state = nullptr;
};

TEST_F(HeardFactsTest, CardsRowsAndSidebarRowsDescribeWhatTheyShowBeforeDuringAndAfterAScan)
{
    QWidget window;
    auto* overview = new DrivesGridView(*state, nullptr, &window);
    auto* sidebar = new SidebarView(*state, &window);
    overview->setGeometry(0, 0, 900, 600);
    sidebar->setGeometry(900, 0, 250, 600);
    window.resize(1150, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, failureBoundMs));
    settle();

    const QString before = QStringLiteral("Photos: 2 TB · HDD · Seagate · 0.00 KB of 2.00 TB used · Connected · not scanned yet");
    EXPECT_EQ(heard<DriveCard>(*overview), before);
    EXPECT_EQ(heardRow(*sidebar, QStringLiteral("Photos")), QStringLiteral("Photos: 2 TB · HDD · Seagate"));

    // During the scan the sidebar row tells its count, as it shows it.
    m_scanner.hold = true;
    m_scanner.report.files = 1234;
    state->startScan(driveId, false);
    ASSERT_TRUE(waitUntil([&] { return heardRow(*sidebar, QStringLiteral("Photos")).contains(QStringLiteral("1,234")); }));
    EXPECT_EQ(heardRow(*sidebar, QStringLiteral("Photos")), QStringLiteral("Photos: Scanning… 1,234 files"));

    // The scan writes its index; its end brings the drive's new figures to the card.
    m_db->sync([&] {
        m_db->connection().run("UPDATE drives SET file_count=12345, total_size=600000000000, last_scan_at=? WHERE id=?",
                               {Date::now().secondsSince1970 - 3 * 3600, driveId});
    });
    m_scanner.released = true;
    ASSERT_TRUE(waitUntil([&] { return !state->isScanning(*state->drive(driveId)); }));
    settle();
    const QString after = QStringLiteral(
        "Photos: 2 TB · HDD · Seagate · 600.00 GB of 2.00 TB used · Connected · Last scan 3 hours ago · 12,345 files");
    EXPECT_TRUE(waitUntil([&] { return heard<DriveCard>(*overview) == after; })) << heard<DriveCard>(*overview).toStdString();
    EXPECT_EQ(heardRow(*sidebar, QStringLiteral("Photos")), QStringLiteral("Photos: 2 TB · HDD · Seagate"));

    // The list layout's row says the same.
    m_settings->setValue(QStringLiteral("drivesLayout"), QStringLiteral("list"));
    EXPECT_TRUE(waitUntil([&] { return heard<DriveRow>(*overview) == after; })) << heard<DriveRow>(*overview).toStdString();

    // Unplugged, it says so.
    state->handleUnmount("/media/user/Photos");
    EXPECT_TRUE(waitUntil([&] { return heard<DriveRow>(*overview).contains(QStringLiteral("· Offline ·")); }))
        << heard<DriveRow>(*overview).toStdString();
}

} // namespace

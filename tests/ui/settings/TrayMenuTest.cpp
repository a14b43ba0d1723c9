#include "catalog/SizeFormat.h"
#include "platform/Settings.h"
#include "ui/settings/MenuBarView.h"

#include "support/CoordinatorHarness.h"

#include <QAction>
#include <QSignalSpy>

#include <gtest/gtest.h>


namespace {

// A drive's name as menus show it: isolated from the text around it.
QString iso(const char* name)
{
    // U+2068 opens a first-strong isolate and U+2069 closes it, so a right-to-left name cannot
    // reorder the lamp or size beside it.
    return QString(QChar(0x2068)) + QString::fromUtf8(name) + QChar(0x2069);
}

// The visible items of a menu, "-" for a separator, "(off)" after a disabled item.
QStringList visibleItems(const QMenu& menu)
{
    QStringList texts;
    for (QAction* a : menu.actions()) {
        // Hidden actions stay in the menu's list, so this result can be shorter than actions().
        if (!a->isVisible())
            continue;
        if (a->isSeparator())
            texts << QStringLiteral("-");
        else
            texts << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    return texts;
}

// Finds the first visible action with exactly this text, or null. Callers use the result
// unchecked, so the item must be showing under that text at that moment.
QAction* visibleItem(const QMenu& menu, const QString& text)
{
    for (QAction* a : menu.actions()) {
        if (a->isVisible() && a->text() == text)
            return a;
    }
    return nullptr;
}

class TrayMenuTest : public CoordinatorFixture {
protected:
    // Puts a drive straight into the catalog. A connected one also joins the list of volumes
    // mounted at start, so add it before start().
    int64_t addDrive(const char* uuid, const char* name, bool connected, bool scanned, const char* label = "")
    {
        MountedVolume v = volume(uuid, name);
        // Titles show this capacity as "2 TB", in decimal units.
        v.capacity = 2'000'000'000'000;
        const int64_t id = m_db->addDrive(v, std::nullopt, std::nullopt);
        // With an empty label the drive keeps its volume name as title.
        if (*label)
            m_db->updateDrive(id, label, "", DriveKind::hdd);
        // A recorded scan time is what turns "Scan Now" into "Rescan Now"; writing it directly
        // avoids running a scan.
        if (scanned)
            m_db->sync([&] { m_db->connection().run("UPDATE drives SET last_scan_at=1000 WHERE id=?", {id}); });
        if (connected)
            m_watcher.mountedAtStart.push_back(v);
        return id;
    }
    // Starts a held scan of the drive and waits for its first report.
    void scanning(int64_t id)
    {
        // Set before the scan starts, so that it cannot finish before the wait below sees its
        // report.
        m_scanner.hold = true;
        m_state->startScan(id, true);
        // Compares with the report's file count, so a test must set m_scanner.report before
        // calling this. ASSERT_TRUE also requires the function to return void, and a failure
        // leaves only this helper, not the test.
        ASSERT_TRUE(waitUntil([&] {
            const auto it = m_state->scans().find(id);
            return it != m_state->scans().end() && it->second.files == m_scanner.report.files;
        }));
    }
};

// One row of the table: the drive's situation, then the submenu title and visible items expected
// for it. The text in `what` labels failures.
struct DriveCase {
    const char* what;
    const char* name;
    const char* label;
    bool connected;
    bool scanned; // scanned before
    bool scanning; // a held scan runs now
    QString title;
    QStringList items;
};

TEST_F(TrayMenuTest, AnEmptyArchiveShowsTheSixItems)
{
    MenuBarView menu(start());
    EXPECT_EQ(visibleItems(menu), (QStringList{"No drives in the archive yet (off)", "-", "Open Cairnkeeper",
                                        "Launch at Login", "-", "Quit Cairnkeeper"}));
    // Counts hidden actions too, so nothing invisible is left in an empty archive's menu.
    EXPECT_EQ(menu.actions().size(), 6);
    EXPECT_EQ(visibleItem(menu, QStringLiteral("Open Cairnkeeper"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(visibleItem(menu, QStringLiteral("Quit Cairnkeeper"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_TRUE(menu.launchAtLoginAction()->isCheckable());
    EXPECT_FALSE(menu.launchAtLoginAction()->isChecked());
}

TEST_F(TrayMenuTest, EachDriveShowsItsStateTitleAndItems)
{
    // A filled lamp means connected, a hollow one offline. A running scan replaces the size with
    // the file count and leaves just two items. The ampersand is doubled because Qt reads a single
    // one in a menu text as a mnemonic mark.
    const DriveCase cases[] = {
        {"offline, scanned", "Photos", "Holiday", false, true, false,
         QStringLiteral("○ ") + iso("Holiday") + QStringLiteral(" · 2 TB"), {"Open", "Rescan Now (off)", "Eject (off)"}},
        {"connected, never scanned, no label", "Photos", "", true, false, false,
         QStringLiteral("● ") + iso("Photos") + QStringLiteral(" · 2 TB"), {"Open", "Scan Now", "Eject"}},
        {"connected, scanned", "Photos", "", true, true, false,
         QStringLiteral("● ") + iso("Photos") + QStringLiteral(" · 2 TB"), {"Open", "Rescan Now", "Eject"}},
        {"scanning", "Photos", "", true, true, true,
         QStringLiteral("● ") + iso("Photos") + QStringLiteral(" — scanning (12,345 files)"), {"Open", "Cancel Scan"}},
        {"an ampersand", "Cartoons", "Tom & Jerry", false, true, false,
         QStringLiteral("○ ") + iso("Tom && Jerry") + QStringLiteral(" · 2 TB"),
         {"Open", "Rescan Now (off)", "Eject (off)"}},
    };
    for (const DriveCase& c : cases) {
        startOver();
        // Each row reuses the uuid "A". Without this, the volume connected by the scanning row
        // would still be mounted for the offline ampersand row after it.
        m_watcher.mountedAtStart.clear();
        m_scanner.report = ScanProgress{12345, 0, 10, "DCIM", 0};
        m_scanner.hold = false;
        const int64_t id = addDrive("A", c.name, c.connected, c.scanned, c.label);
        AppState& state = start();
        MenuBarView menu(state);
        // Started after the menu is built, so the scanning title must arrive through an update.
        if (c.scanning)
            scanning(id);
        QMenu* sub = menu.driveMenu(id);
        ASSERT_NE(sub, nullptr) << c.what;
        EXPECT_EQ(visibleItems(menu), (QStringList{c.title, "-", "Open Cairnkeeper", "Launch at Login", "-", "Quit Cairnkeeper"}))
            << c.what;
        EXPECT_EQ(visibleItems(*sub), c.items) << c.what;
        m_scanner.released = true;
        if (c.scanning) {
            // The released scan has to end before the next row starts over.
            ASSERT_TRUE(waitUntil([&] { return !state.isScanning(*state.drive(id)); }));
        }
        // Back to false, so that a scan in a later row would be held again.
        m_scanner.released = false;
    }
}

// Every action of the menu and its submenus.
QList<QAction*> allActions(const QMenu& menu)
{
    // Goes one level deep and includes hidden actions. Comparing two such lists compares pointers,
    // so equality means the same objects in the same order.
    QList<QAction*> all;
    for (QAction* a : menu.actions()) {
        all << a;
        if (a->menu())
            all << a->menu()->actions();
    }
    return all;
}

TEST_F(TrayMenuTest, AScanChangesItsDrivesTitleInPlace)
{
    const int64_t photos = addDrive("A", "Photos", true, true);
    const int64_t music = addDrive("B", "Music", true, true);
    AppState& state = start();
    MenuBarView menu(state);
    const QList<QAction*> before = allActions(menu);
    const QString musicTitle = menu.driveMenu(music)->title();

    m_scanner.report = ScanProgress{12345, 0, 10, "DCIM", 0};
    scanning(photos);
    // Rebuilding the menu would give new pointers here; only texts and visibility may change.
    EXPECT_EQ(allActions(menu), before);
    EXPECT_EQ(menu.driveMenu(photos)->title(), QStringLiteral("● ") + iso("Photos") + " — scanning (12,345 files)");
    EXPECT_EQ(menu.driveMenu(music)->title(), musicTitle);
    EXPECT_EQ(visibleItems(*menu.driveMenu(photos)), (QStringList{"Open", "Cancel Scan"}));

    // Cancel Scan ends it; the items come back on the same actions.
    visibleItem(*menu.driveMenu(photos), QStringLiteral("Cancel Scan"))->trigger();
    // The scan is still held and was never released, so it is the cancel that ends it.
    ASSERT_TRUE(waitUntil([&] { return !state.isScanning(*state.drive(photos)); }));
    settle();
    EXPECT_EQ(allActions(menu), before);
    EXPECT_EQ(menu.driveMenu(photos)->title(), QStringLiteral("● ") + iso("Photos") + " · 2 TB");
    EXPECT_EQ(visibleItems(*menu.driveMenu(photos)), (QStringList{"Open", "Rescan Now", "Eject"}));
}

TEST_F(TrayMenuTest, SubmenusFollowDrivesThatComeGoAndReorder)
{
    const int64_t alpha = addDrive("A", "Alpha", false, true);
    const int64_t beta = addDrive("B", "Beta", false, true);
    AppState& state = start();
    MenuBarView menu(state);
    QMenu* alphaMenu = menu.driveMenu(alpha);
    QMenu* betaMenu = menu.driveMenu(beta);
    ASSERT_NE(alphaMenu, nullptr);
    ASSERT_NE(betaMenu, nullptr);
    // Starts at index 1 because the empty archive's line stays at index 0, hidden, while there are
    // drives.
    EXPECT_EQ(menu.actions().mid(1, 2), (QList<QAction*>{alphaMenu->menuAction(), betaMenu->menuAction()}));

    // Renamed past the other: the same submenus, swapped.
    m_db->updateDrive(alpha, "Zulu", "", DriveKind::hdd);
    // updateDrive writes only to the catalog; the reload brings the new label to the state and the
    // menu.
    state.reloadDrives();
    EXPECT_EQ(menu.driveMenu(alpha), alphaMenu);
    EXPECT_EQ(menu.actions().mid(1, 2), (QList<QAction*>{betaMenu->menuAction(), alphaMenu->menuAction()}));
    EXPECT_EQ(alphaMenu->title(), QStringLiteral("○ ") + iso("Zulu") + " · 2 TB");

    // A new drive gets a submenu of its own; the others stay.
    const int64_t gamma = addDrive("C", "Gamma", false, true);
    state.reloadDrives();
    ASSERT_NE(menu.driveMenu(gamma), nullptr);
    EXPECT_EQ(menu.driveMenu(beta), betaMenu);
    // The new drive is placed by name, not appended: Gamma lands between Beta and Zulu.
    EXPECT_EQ(visibleItems(menu).mid(0, 3), (QStringList{QStringLiteral("○ ") + iso("Beta") + " · 2 TB",
                                                  QStringLiteral("○ ") + iso("Gamma") + " · 2 TB",
                                                  QStringLiteral("○ ") + iso("Zulu") + " · 2 TB"}));

    // All gone: the empty archive's line is back.
    for (const int64_t id : {alpha, beta, gamma})
        state.removeDrive(*state.drive(id));
    // The removed drive has no submenu any more, so betaMenu must not be used from here on.
    EXPECT_EQ(menu.driveMenu(beta), nullptr);
    EXPECT_EQ(visibleItems(menu), (QStringList{"No drives in the archive yet (off)", "-", "Open Cairnkeeper",
                                        "Launch at Login", "-", "Quit Cairnkeeper"}));
    // Six again, so the removed drives' actions are gone rather than hidden.
    EXPECT_EQ(menu.actions().size(), 6);
}

TEST_F(TrayMenuTest, DriveItemsCallTheCoordinator)
{
    const int64_t id = addDrive("A", "Photos", true, true);
    AppState& state = start();
    MenuBarView menu(state);
    QSignalSpy opened(&menu, &MenuBarView::openMainWindowRequested);
    QMenu* sub = menu.driveMenu(id);

    visibleItem(*sub, QStringLiteral("Open"))->trigger();
    // Open on a drive does two things: it selects the drive and asks for the main window.
    EXPECT_EQ(state.selection(), SidebarItem::drive(id));
    EXPECT_EQ(opened.size(), 1);

    visibleItem(*sub, QStringLiteral("Eject"))->trigger();
    // The request reaches the ejector later, not during trigger().
    ASSERT_TRUE(waitUntil([&] { return !m_ejector.requests.empty(); }));
    EXPECT_EQ(m_ejector.waiting(), (std::vector<std::string>{"eject /media/user/Photos"}));
    // The pending request is answered before going on. Rescan Now must still be enabled
    // afterwards, since triggering a disabled action does nothing.
    m_ejector.answer(false);
    settle();

    // Counted beforehand, so the check below asks for exactly one more run.
    const std::size_t runs = m_scanner.runsSoFar().size();
    visibleItem(*sub, QStringLiteral("Rescan Now"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return m_scanner.runsSoFar().size() == runs + 1; }));
    EXPECT_EQ(m_scanner.runsSoFar().back().driveId, id);

    QSignalSpy quit(&menu, &MenuBarView::quitRequested);
    visibleItem(menu, QStringLiteral("Quit Cairnkeeper"))->trigger();
    EXPECT_EQ(quit.size(), 1);
    visibleItem(menu, QStringLiteral("Open Cairnkeeper"))->trigger();
    // The second request comes from the general item; the first came from the drive's own Open.
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(TrayMenuTest, LaunchAtLoginShowsTheSystemsRecord)
{
    AppState& state = start();
    MenuBarView menu(state);
    QAction* launch = menu.launchAtLoginAction();

    // Read again when the menu opens.
    m_loginItem.enabled = true;
    // Emitted by hand, so the record is read again without showing a menu on screen.
    emit menu.aboutToShow();
    EXPECT_TRUE(launch->isChecked());

    // Triggering a checkable action flips its tick first, here from on to off, and the system's
    // record must follow.
    launch->trigger();
    EXPECT_FALSE(m_loginItem.enabled);
    EXPECT_FALSE(launch->isChecked());

    // Refused: the action ticked itself, the record puts it back.
    m_loginItem.refusal = QStringLiteral("The folder is read-only");
    launch->trigger();
    EXPECT_FALSE(launch->isChecked());
    // The refusal's own text is appended to a fixed opening.
    EXPECT_EQ(state.errorMessage(), QStringLiteral("Could not change Launch at Login: The folder is read-only"));

    // Changed elsewhere: the coordinator's announcement shows it.
    m_loginItem.refusal.reset();
    m_loginItem.enabled = true;
    state.notifyChanged();
    EXPECT_TRUE(waitUntil([&] { return launch->isChecked(); }));
}

TEST(TrayIcon, SquareRendersCentreTheDesign)
{
    for (const int side : MenuBarView::squareSides) {
        const QImage image = MenuBarView::drawIcon(1.0, side).toImage();
        ASSERT_EQ(image.size(), QSize(side, side)) << side;
        // Design coordinates are 18 wide and 16 high, scaled to the square's width and centred
        // vertically. For side 36, k is 2 and top is 2, so the point (5, 8) is read at pixel (10,
        // 18).
        const qreal k = side / 18.0;
        const qreal top = (side - 16 * k) / 2;
        const auto alphaAt = [&](qreal x, qreal y) { return qAlpha(image.pixel(int(x * k), int(top + y * k))); };
        // Slab beside the middle lamp, the lamp's hole, and the clear band above the design.
        EXPECT_GT(alphaAt(5.0, 8.0), 200) << side;
        // The hole is checked only in squares of 32 pixels and more.
        if (side >= 32) {
            EXPECT_LT(alphaAt(15.0, 8.0), 60) << side;
        }
        // Both the first and last rows must be fully transparent, so a design pushed against
        // either edge fails.
        EXPECT_EQ(qAlpha(image.pixel(side / 2, 0)), 0) << side;
        EXPECT_EQ(qAlpha(image.pixel(side / 2, side - 1)), 0) << side;
    }
    const QList<QSize> sizes = MenuBarView::icon().availableSizes();
    for (const int side : MenuBarView::squareSides)
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    // The icon also carries the design's own size, which is not square.
    EXPECT_TRUE(sizes.contains(QSize(18, 16)));
}

} // namespace

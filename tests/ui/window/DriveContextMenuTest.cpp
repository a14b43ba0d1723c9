/*
 * Builds context menus for drives named by single letters and checks what they show and what their
 * items do. Tests seed the database and the watcher first, call start() so that the state takes
 * the drives in, and then build a menu from the state. Menus are read as lists of Item, and
 * actions are triggered directly, except where closing the menu matters. Results are checked in
 * the database as well as in the shown state, since the two can differ after a failed write. SQL
 * triggers log the writes where their order or absence is the point.
 */
#include "ui/window/DriveContextMenu.h"

#include "core/LetteredDrives.h"
#include "support/DesktopOpener.h"
#include "support/FailureBound.h"
#include "support/FakeFileManager.h"
#include "ui/kit/ColorMenuItems.h"
#include "ui/kit/DriveIcon.h"
#include "ui/kit/Palette.h"
#include "ui/window/DriveCard.h"
#include "ui/window/DriveRow.h"
#include "ui/window/SessionBus.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The initializer is what counts: it registers the environment before main runs, so the session
// bus is set up ahead of the first test. GoogleTest takes ownership of the object, which must
// therefore not be deleted here.
[[maybe_unused]] testing::Environment* const sessionBus = testing::AddGlobalTestEnvironment(new SessionBusEnvironment);

// An item as a menu shows it: its text ("-" for a divider), and whether it is enabled and ticked.
struct Item {
    QString text;
    // The defaults describe an ordinary item, so an expected list can say {"Open"} and spell out
    // only the states that differ, as in {"Eject", false}.
    bool enabled = true;
    bool checked = false;
    bool operator==(const Item&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Item.
// It names only unusual states: a greyed item prints as "Eject" disabled, an ordinary one as its
// text alone.
void PrintTo(const Item& item, std::ostream* os)
{
    *os << '"' << item.text.toStdString() << '"' << (item.enabled ? "" : " disabled")
        << (item.checked ? " ticked" : "");
}

// Reads the menu without opening it. The result holds copies, so it stays valid when the menu was
// a temporary that dies at the end of the statement.
std::vector<Item> itemsOf(const QMenu* menu)
{
    std::vector<Item> items;
    for (const QAction* action : menu->actions()) {
        // QMenu::actions() also returns hidden actions. Leaving them out makes a hidden item equal
        // to one that was never added, which is how a user sees it.
        if (!action->isVisible())
            continue;
        // A divider keeps the default states whatever its action reports, so a plain {"-"} matches
        // it.
        if (action->isSeparator())
            items.push_back({QStringLiteral("-")});
        else
            items.push_back({action->text(), action->isEnabled(), action->isChecked()});
    }
    return items;
}

// Compares the raw action text, so a caller must write the ellipsis and any doubled ampersand
// exactly. A miss is recorded as a failure and gives null, while the callers use the result at
// once. The action belongs to its menu: with a temporary menu it may be used only within the same
// statement.
QAction* actionNamed(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    ADD_FAILURE() << "no item " << text.toStdString();
    return nullptr;
}

class DriveContextMenuTest : public LetteredDrives {
protected:
    // Runs before the members of the base are destroyed, so a scan still held back by a test is
    // released while the scanner exists.
    ~DriveContextMenuTest() override { m_scanner.released = true; }

    // A drive of the archive, connected at start.
    void connectAtStart(char letter)
    {
        // The letter serves as both arguments of the volume. This has to come before start(),
        // because the list describes what is mounted at that moment.
        m_watcher.mountedAtStart.push_back(volume(std::string(1, letter), std::string(1, letter)));
    }
    std::unique_ptr<DriveContextMenu> menuOf(char letter) const
    {
        // The lookup is dereferenced unchecked, so the drive must already be in the state: added
        // before start() or brought in by a reload. Tests build a second menu to read the ticks
        // after a change.
        return std::make_unique<DriveContextMenu>(*m_state, *m_state->drive(id(letter)));
    }
    // Goes to the database and not to the state, so a test can tell a stored change from one that
    // is merely shown. An unknown letter records a failure and gives a default Drive.
    Drive stored(char letter) const
    {
        for (const Drive& d : m_db->drives()) {
            if (d.id == id(letter))
                return d;
        }
        ADD_FAILURE() << "no drive " << letter;
        return {};
    }
    // From here on, every change of a drive's group is written down in order, by drive name.
    void recordGroupWrites()
    {
        exec("CREATE TABLE moved(name TEXT)");
        // SQLite fires an UPDATE OF trigger whenever the statement sets that column, even to the
        // value it already had. The log therefore counts writes, not differences. Being an AFTER
        // trigger, it has no entry for an update that was refused.
        exec("CREATE TRIGGER moved AFTER UPDATE OF group_id ON drives BEGIN INSERT INTO moved VALUES(NEW.name); END");
    }
    std::string moved()
    {
        return m_db->sync([&] {
            std::string names;
            // Without the ORDER BY, SQLite promises no row order. Rows are only added here, so
            // rowid follows the order of the writes, and moving P, then Q, then S reads as "PQS".
            m_db->connection().query("SELECT name FROM moved ORDER BY rowid", {},
                                     [&](const Row& row) { names += row.text(0); });
            return names;
        });
    }
};

// A single ellipsis character, not three dots; item texts are compared exactly.
const QString ellipsis = QStringLiteral("…");

TEST_F(DriveContextMenuTest, AConnectedDriveNeverScannedOffersEverythingInOrder)
{
    addDrives("P");
    connectAtStart('P');
    start();
    const auto menu = menuOf('P');
    // Comparing the whole list also catches an extra item, a missing divider or a changed order.
    // The item reads "Scan" because P has no earlier scan; with one it would read "Rescan".
    EXPECT_EQ(itemsOf(menu.get()),
              (std::vector<Item>{{"Open"},
                                 {"Scan"},
                                 {"Show in File Manager"},
                                 {"Eject"},
                                 {"-"},
                                 {"Color"},
                                 {"Icon"},
                                 {"Manufacturer"},
                                 {"Group"},
                                 {"-"},
                                 {"Add Note" + ellipsis},
                                 {"Drive Settings" + ellipsis}}));
    // Ties the accessors to the submenus a user opens, so the later tests can go straight to
    // colorMenu(), iconMenu() and the others.
    EXPECT_EQ(actionNamed(menu.get(), "Color")->menu(), menu->colorMenu());
    EXPECT_EQ(actionNamed(menu.get(), "Icon")->menu(), menu->iconMenu());
    EXPECT_EQ(actionNamed(menu.get(), "Manufacturer")->menu(), menu->manufacturerMenu());
    EXPECT_EQ(actionNamed(menu.get(), "Group")->menu(), menu->groupMenu());
}

TEST_F(DriveContextMenuTest, OfflineScanningAndNotedDrivesChangeTheirItems)
{
    // Three drives cover the cases: P is connected and scanned, Q is offline with an earlier scan,
    // and R is offline, never scanned and has a note.
    addDrives("PQR");
    m_db->updateDrive(id('R'), "", "Spare, in the drawer", DriveKind::hdd);
    exec("UPDATE drives SET last_scan_at=1700000000, root_id=1 WHERE name='Q'");
    markScanned(id('P'));
    connectAtStart('P');
    // Keeps the scan from finishing, so that the menu can be read while it is running.
    m_scanner.hold = true;
    start();
    m_state->startScan(id('P'), true);
    ASSERT_TRUE(waitUntil([&] { return m_state->isScanning(*m_state->drive(id('P'))); }));

    // Scanning: "Cancel Scan" in the scan item's place, "Eject" disabled.
    const std::vector<Item> scanning = itemsOf(menuOf('P').get());
    // The first five items cover the part that depends on the volume, divider included. The rest
    // is the same as in the test above.
    EXPECT_EQ(std::vector<Item>(scanning.begin(), scanning.begin() + 5),
              (std::vector<Item>{{"Open"}, {"Cancel Scan"}, {"Show in File Manager"}, {"Eject", false}, {"-"}}));
    actionNamed(menuOf('P').get(), "Cancel Scan")->trigger();
    // The cancelled task has to be gone before the eject begins, or the next menu could still show
    // the scanning state.
    EXPECT_TRUE(waitUntil([&] { return !m_state->hasScanTask(id('P')); }));

    // Being ejected: no scan may start under the unmount.
    m_state->eject(*m_state->drive(id('P')));
    ASSERT_TRUE(m_state->isEjecting(id('P')));
    // Read straight after eject() with no wait between, while isEjecting() still holds. Index 1 is
    // the place of the scan item.
    EXPECT_EQ(itemsOf(menuOf('P').get()).at(1), (Item{"Scan", false}));

    // Offline: the scan item disabled, nothing of the volume; a note to edit.
    const std::vector<Item> offline = itemsOf(menuOf('Q').get());
    EXPECT_EQ(std::vector<Item>(offline.begin(), offline.begin() + 3),
              (std::vector<Item>{{"Open"}, {"Rescan", false}, {"-"}}));
    // The last item is "Drive Settings…", so the note item is second from the end. Counting from
    // the back works for menus of different lengths.
    EXPECT_EQ(offline.at(offline.size() - 2).text, "Add Note" + ellipsis);
    const std::vector<Item> noted = itemsOf(menuOf('R').get());
    EXPECT_EQ(noted.at(1), (Item{"Scan", false}));
    EXPECT_EQ(noted.at(noted.size() - 2).text, "Edit Note" + ellipsis);
}

TEST_F(DriveContextMenuTest, TheItemsCallTheCoordinatorForTheDriveAsItStandsNow)
{
    addDrives("PQ");
    start();
    auto menu = menuOf('P');
    // A label given while the menu is open: the note editor and the sheet get the new record.
    m_db->updateDrive(id('P'), "Holidays", "", DriveKind::hdd);
    // The update went to the database alone; the reload brings the new label into the state. The
    // menu was built before both, so an item that used the record from its construction would hand
    // over the old, empty label.
    m_state->reloadDrives();
    actionNamed(menu.get(), "Add Note" + ellipsis)->trigger();
    ASSERT_TRUE(m_state->noteDrive());
    EXPECT_EQ(m_state->noteDrive()->label, "Holidays");
    actionNamed(menu.get(), "Drive Settings" + ellipsis)->trigger();
    ASSERT_TRUE(m_state->settingsDrive());
    EXPECT_EQ(m_state->settingsDrive()->id, id('P'));
    EXPECT_EQ(m_state->settingsDrive()->label, "Holidays");
    actionNamed(menu.get(), "Open")->trigger();
    EXPECT_EQ(m_state->selection(), SidebarItem::drive(id('P')));
}

TEST_F(DriveContextMenuTest, TheIconItemsShowEveryStyleInTheDrivesColourAndTheTickedOneWritesNothing)
{
    addDrives("P");
    m_db->setIconStyle(id('P'), IconStyle::rugged);
    m_db->setColor(id('P'), "teal");
    exec("CREATE TABLE styled(style TEXT)");
    // Created after the style was seeded above, so the log starts empty and holds nothing but
    // writes caused by the menu.
    exec("CREATE TRIGGER styled AFTER UPDATE OF icon_style ON drives BEGIN INSERT INTO styled VALUES(NEW.icon_style); "
         "END");
    start();
    const auto menu = menuOf('P');
    QMenu* icons = menu->iconMenu();
    const QList<QAction*> items = icons->actions();
    // Stops the test here if the count differs, because the loop below indexes both lists up to
    // 27.
    ASSERT_EQ(items.size(), 28);
    for (int i = 0; i < 28; ++i) {
        const IconStyle style = IconStyle::allCases()[i];
        EXPECT_EQ(items[i]->text(), style.displayName()) << i;
        EXPECT_TRUE(items[i]->isCheckable()) << i;
        EXPECT_EQ(items[i]->isChecked(), style == IconStyle::rugged) << i;
        // Its picture: the style in the drive's colour, at 30 px and crisp at twice the density.
        const QImage expected = DriveIcon::image(DriveKind::hdd, style, QStringLiteral("teal"),
                                                 Palette::color(QStringLiteral("teal")), Appearance::light)
                                    .pixmap(QSize(30, 30), 2.0)
                                    .toImage();
        // Compares pixels at the size and density the expected picture was made for. A wrong
        // colour, style or a scaled-up small picture would all differ.
        EXPECT_EQ(items[i]->icon().pixmap(QSize(30, 30), 2.0).toImage(), expected) << i;
    }
    // The larger size comes from the style as seen by this one menu, so it is asked for with the
    // menu as the widget.
    EXPECT_EQ(icons->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, icons), 30);
    // The other menus keep the application's small icons.
    EXPECT_EQ(menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu.get()),
              QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize));

    // The ticked style: it stays ticked and nothing is written.
    items[5]->trigger();
    // Triggering a checkable action normally toggles it, which would leave the current style
    // unticked. The tick has to survive the click.
    EXPECT_TRUE(items[5]->isChecked());
    // A query without a value becomes -1, so it can't pass for the expected zero.
    EXPECT_EQ(m_db->sync([&] { return m_db->connection().scalar("SELECT COUNT(*) FROM styled").value_or(-1); }), 0);
    // Another one is stored and shown.
    items[1]->trigger();
    // The database and the state are checked separately: the choice has to be stored and the shown
    // drive has to follow.
    EXPECT_EQ(stored('P').iconStyle, IconStyle::t7);
    EXPECT_EQ(m_state->drive(id('P'))->iconStyle, IconStyle::t7);
}

TEST_F(DriveContextMenuTest, TheManufacturerItemsTickTheBrandAndUnknownClearsIt)
{
    addDrives("P");
    m_db->setManufacturer(id('P'), Manufacturer::samsung);
    start();
    auto menu = menuOf('P');
    const std::vector<Item> items = itemsOf(menu->manufacturerMenu());
    // One "Unknown" item and 22 brands. The brands therefore start at index 1, which is why brand
    // i is compared with item i + 1.
    ASSERT_EQ(items.size(), 23u);
    EXPECT_EQ(items.front(), (Item{"Unknown"}));
    for (size_t i = 0; i < 22; ++i) {
        const Manufacturer brand = Manufacturer::allCases()[i];
        EXPECT_EQ(items[i + 1], (Item{brand.displayName(), true, brand == Manufacturer::samsung})) << i;
    }
    actionNamed(menu->manufacturerMenu(), "Western Digital")->trigger();
    EXPECT_EQ(stored('P').manufacturer, Manufacturer::westernDigital);
    // A new menu is built from the drive as it now stands; the assignment destroys the old one
    // with its actions.
    menu = menuOf('P');
    actionNamed(menu->manufacturerMenu(), "Unknown")->trigger();
    // "Unknown" is stored as no value at all, not as a brand of that name.
    EXPECT_EQ(stored('P').manufacturer, std::nullopt);
    EXPECT_EQ(m_state->drive(id('P'))->manufacturer, std::nullopt);
    EXPECT_TRUE(itemsOf(menuOf('P')->manufacturerMenu()).front().checked);
}

TEST_F(DriveContextMenuTest, TheColourItemsTickTheColourAndStoreTheOneChosen)
{
    addDrives("P");
    start();
    const auto menu = menuOf('P');
    ASSERT_EQ(menu->colorMenu()->actions().size(), 3);
    EXPECT_EQ(itemsOf(menu->colorMenu()).front(), (Item{"Default Color", true, true}));
    const QString chosen = Palette::all().at(5).id;
    // The colours are widgets inside the menu and not actions with a text, so they are found as
    // children and matched by id.
    for (ColorMenuSwatch* swatch : menu->colorMenu()->findChildren<ColorMenuSwatch*>()) {
        if (swatch->id() == chosen)
            swatch->click();
    }
    EXPECT_EQ(stored('P').color, chosen.toStdString());
    // Default and chosen colour exclude each other: the tick leaves the default item once a colour
    // is stored. Choosing the default again clears the column.
    EXPECT_EQ(itemsOf(menuOf('P')->colorMenu()).front(), (Item{"Default Color", true, false}));
    actionNamed(menuOf('P')->colorMenu(), "Default Color")->trigger();
    EXPECT_EQ(stored('P').color, std::nullopt);
}

TEST_F(DriveContextMenuTest, WithOnlyTheMainSectionTheGroupItemsAreItsNameTickedThenNewGroup)
{
    addDrives("P");
    start();
    // Even without any created group the main section is listed and ticked, since a drive outside
    // the groups belongs to it.
    EXPECT_EQ(itemsOf(menuOf('P')->groupMenu()),
              (std::vector<Item>{{"MAIN", true, true}, {"-"}, {"New Group" + ellipsis}}));
}

TEST_F(DriveContextMenuTest, NamesFromDataKeepTheirAmpersands)
{
    addDrives("P");
    const int64_t rock = m_db->createGroup("Rock & Roll");
    m_db->setGroup(id('P'), rock);
    start();
    m_state->renameMainGroup(QStringLiteral("R&D"));
    const std::vector<Item> items = itemsOf(menuOf('P')->groupMenu());
    // The created group, the main section, the divider and the "New Group…" item.
    ASSERT_EQ(items.size(), 4u);
    // Qt takes a single ampersand in an action's text as a mnemonic mark and hides it, so a name
    // from data has to double it. "R&D" left alone would be drawn as "RD".
    EXPECT_EQ(items[0], (Item{"Rock && Roll", true, true}));
    EXPECT_EQ(items[1], (Item{"R&&D", true, false}));
    // What the menu draws: the text with its mnemonic marks taken out.
    EXPECT_EQ(menuOf('P')->groupMenu()->actions().at(0)->iconText(), QStringLiteral("Rock & Roll"));
}

TEST_F(DriveContextMenuTest, AGroupChosenOnASelectedDriveMovesTheWholeSelectionInListOrder)
{
    addDrives("PQRS");
    const int64_t g = addGroup('G');
    recordGroupWrites();
    start();
    // The order written here has no effect, since the set sorts by id. R is left out so that a
    // move of the whole list would show.
    const std::set<int64_t> selection{id('S'), id('P'), id('Q')};
    m_state->setSelectedDrives(selection);
    const auto menu = menuOf('Q');
    // Q is in the main section, so the group is offered unticked.
    EXPECT_EQ(itemsOf(menu->groupMenu()).at(0), (Item{"G", true, false}));
    actionNamed(menu->groupMenu(), "G")->trigger();
    EXPECT_EQ(moved(), "PQS");
    // One character for each drive in the order P, Q, R, S, with a dash for the main section:
    // "GG-G" means that R alone stayed behind.
    EXPECT_EQ(storedGroups(), "GG-G");
    EXPECT_EQ(shownGroups(), "GG-G");
    EXPECT_EQ(m_state->selectedDrives(), selection);
    (void)g;

    // "New Group…" on a selected drive starts the editor for the same drives.
    actionNamed(menuOf('S')->groupMenu(), "New Group" + ellipsis)->trigger();
    EXPECT_TRUE(m_state->groupEditorShown());
    EXPECT_EQ(m_state->groupEditorAssign(), ids("PQS"));
}

TEST_F(DriveContextMenuTest, AGroupChosenOnAnUnselectedDriveMovesOnlyThatDrive)
{
    addDrives("PQRS");
    addGroup('G');
    recordGroupWrites();
    start();
    const std::set<int64_t> selection{id('P'), id('Q')};
    m_state->setSelectedDrives(selection);
    // R is outside the selection of P and Q, so the click concerns R alone and leaves the
    // selection as it was.
    actionNamed(menuOf('R')->groupMenu(), "G")->trigger();
    EXPECT_EQ(moved(), "R");
    EXPECT_EQ(shownGroups(), "--G-");
    EXPECT_EQ(m_state->selectedDrives(), selection);
    actionNamed(menuOf('S')->groupMenu(), "New Group" + ellipsis)->trigger();
    EXPECT_EQ(m_state->groupEditorAssign(), ids("S"));
}

TEST_F(DriveContextMenuTest, AnAssignmentFailingPartWayKeepsTheEarlierOnesAndShowsTheError)
{
    addDrives("PQRS");
    addGroup('G');
    recordGroupWrites();
    // Aborts the one UPDATE that would move R. The drives are written one after another, so the
    // earlier write for P stands, and the error ends the run before S.
    exec("CREATE TRIGGER refuse BEFORE UPDATE OF group_id ON drives WHEN NEW.name='R' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    start();
    m_state->setSelectedDrives({id('P'), id('R'), id('S')});
    actionNamed(menuOf('P')->groupMenu(), "G")->trigger();
    EXPECT_EQ(m_state->errorMessage(), QStringLiteral("Database error: refused"));
    // P was moved before R failed; S was not tried. The shown list was not reloaded.
    EXPECT_EQ(moved(), "P");
    EXPECT_EQ(storedGroups(), "G---");
    EXPECT_EQ(shownGroups(), "----");
}

TEST_F(DriveContextMenuTest, ShowInFileManagerAsksTheSessionsFileManagerForTheMountPoint)
{
    ASSERT_TRUE(SessionBusEnvironment::running());
    addDrives("P");
    connectAtStart('P');
    start();
    FakeFileManager fileManager;
    // The manager has to be on the bus before the item asks for it, or the request would take the
    // fallback path of the next test.
    ASSERT_TRUE(fileManager.publish(SessionBusEnvironment::desktop()));
    DesktopOpener desktop;
    const auto menu = menuOf('P');
    menu->setAnswerTimeout(FakeFileManager::patientMs);
    actionNamed(menu.get(), "Show in File Manager")->trigger();
    ASSERT_TRUE(waitUntil([&] { return !fileManager.shown.isEmpty(); }));
    // One request with exactly one address: the mount point as a file URL, not a bare path.
    EXPECT_EQ(fileManager.shown.front(), QStringList{QStringLiteral("file:///media/user/P")});
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(DriveContextMenuTest, ShowInFileManagerWithoutAFileManagerOpensTheMountPoint)
{
    ASSERT_TRUE(SessionBusEnvironment::running());
    addDrives("P");
    connectAtStart('P');
    start();
    DesktopOpener desktop;
    // The menu is a temporary and is destroyed at the end of this statement, before the wait
    // below. The fallback therefore has to work without the menu that started it.
    actionNamed(menuOf('P').get(), "Show in File Manager")->trigger();
    ASSERT_TRUE(waitUntil([&] { return !desktop.opened.isEmpty(); }));
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/media/user/P"))});
}

TEST_F(DriveContextMenuTest, ACardOpensTheMenuOfItsDriveAndTheMenuOutlivesTheCard)
{
    addDrives("PQ");
    start();
    QWidget window;
    window.resize(400, 300);
    // Both views are children of the window on the stack, which deletes whatever is left of them.
    // One deleted by hand in the loop takes itself off that list.
    auto* card = new DriveCard(1, &window);
    auto* row = new DriveRow(1, &window);
    card->setDrive(*m_state->drive(id('P')));
    row->setDrive(*m_state->drive(id('Q')));
    card->setGeometry(0, 0, 180, card->heightForWidth(180));
    row->setGeometry(0, 220, 400, row->heightForWidth(400));
    DriveContextMenu::attach(*m_state, *card);
    DriveContextMenu::attach(*m_state, *row);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, failureBoundMs));

    for (DriveTileView* view : {static_cast<DriveTileView*>(row), static_cast<DriveTileView*>(card)}) {
        const QPoint at = view->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
        QApplication::sendEvent(view, &click);
        // A QPointer turns null when the menu is destroyed, which is what the wait at the end of
        // the round observes. A plain pointer would dangle.
        QPointer<DriveContextMenu> menu = qobject_cast<DriveContextMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        // The window is the parent, not the view. As a child of the view the menu would be
        // destroyed along with it below.
        EXPECT_EQ(menu->parentWidget(), &window);
        // The secondary click selected nothing.
        EXPECT_TRUE(m_state->selectedDrives().empty());

        // The view goes while the menu is open (the drives were reloaded); its items still work,
        // and the menu goes once it has closed.
        const int64_t driveId = view->drive().id;
        delete view;
        QAction* settings = actionNamed(menu, "Drive Settings" + ellipsis);
        // A real click, unlike trigger(), also closes the menu, and its deletion depends on that.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(settings).center());
        ASSERT_TRUE(m_state->settingsDrive());
        EXPECT_EQ(m_state->settingsDrive()->id, driveId);
        EXPECT_TRUE(waitUntil([&] { return menu.isNull(); }));
        // Clears the result of this round, so that the next one can't pass on a settings drive
        // left over from here.
        m_state->setSettingsDrive(std::nullopt);
    }
}

} // namespace

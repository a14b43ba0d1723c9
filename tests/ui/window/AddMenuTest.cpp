/*
 * Checks the round add button and its menu: which items it offers for the volumes that are
 * mounted, archived or ignored, and what triggering an item does to the catalog and the
 * coordinator. A test first prepares the catalog (m_db) and the mounted volumes, then calls
 * start(), and only then builds the button on m_state. The menu is filled as it opens, so both
 * helpers open it before they read its actions. Results are read from the catalog as well as from
 * the coordinator, since the two can differ when a write is refused.
 */
#include "ui/window/AddMenu.h"

#include "core/LetteredDrives.h"
#include "support/FailureBound.h"
#include "ui/kit/AlertDialog.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/Presentations.h"
#include "ui/window/ToolbarRow.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// What the menu shows: each item's text ("-" for the divider), "(off)" after a disabled one.
QStringList shown(AddMenu& button)
{
    // Opening fills it, as a click on the button does.
    button.items()->popup(QPoint(0, 0));
    QStringList texts;
    for (const QAction* action : button.items()->actions()) {
        if (action->isSeparator())
            texts << QStringLiteral("-");
        else
            texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    // Closed again, so that each call goes through an opening of its own and sees the state of
    // that moment; tests compare the menu before and after a change this way.
    button.items()->hide();
    return texts;
}

// Finds an item by its exact text after a fresh opening. A missing item records a failure and
// gives null. Callers use the pointer at once, before another opening fills the menu again.
QAction* item(AddMenu& button, const QString& text)
{
    button.items()->popup(QPoint(0, 0));
    button.items()->hide();
    for (QAction* action : button.items()->actions()) {
        // This is the raw action text, so an ampersand in a volume's name has to be given doubled.
        if (action->text() == text)
            return action;
    }
    ADD_FAILURE() << "no item " << text.toStdString();
    return nullptr;
}

class AddMenuTest : public LetteredDrives {
protected:
    // The capacity is in bytes and is shown in decimal units: 5'120'000'000 reads as 5.12 GB.
    static MountedVolume connected(const std::string& uuid, const std::string& name, int64_t capacity,
                                   bool diskImage = false)
    {
        MountedVolume v = volume(uuid, name);
        v.capacity = capacity;
        v.isDiskImage = diskImage;
        return v;
    }
    // Mounted before the coordinator starts, so no notice asks about them.
    void mountAtStart(const MountedVolume& v) { m_watcher.mountedAtStart.push_back(v); }
    // The ignored volumes as the catalog holds them, to set against m_state->ignored(), the
    // coordinator's own copy. A set, so that the order of the rows does not matter.
    std::set<std::string> storedIgnored()
    {
        // Kept in a variable because both iterators must come from the same vector; two calls
        // would give two.
        const std::vector<std::string> list = m_db->ignoredVolumes();
        return {list.begin(), list.end()};
    }
};

// A volume's item as the menu shows it: the name kept apart from the capacity that follows it.
QString volumeItem(const char* name, const char* rest)
{
    // U+2068 and U+2069 are Unicode's first strong isolate and its end: a name written right to
    // left cannot reorder the capacity after it.
    return QChar(0x2068) + QString::fromUtf8(name) + QChar(0x2069) + QString::fromUtf8(rest);
}

// Compared with the menu character by character; the ellipsis is the single character, not three
// dots.
const QString addDrive = QStringLiteral("Add Drive…");
const QString newGroup = QStringLiteral("New Group…");
const QString askAgain = QStringLiteral("Ask Again for Ignored Drives");

TEST_F(AddMenuTest, IsARoundPlusButtonWithItsHelpAndGrowsWhileHovered)
{
    start();
    AddMenu button(*m_state);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button, failureBoundMs));
    EXPECT_EQ(button.size(), QSize(32, 32));
    // The circle is 30 wide, which leaves a margin of one on each side of the 32 × 32 button.
    EXPECT_EQ(ControlBackground::of(&button)->glassRect(), QRectF(1, 1, 30, 30));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Add a drive or create a group"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Add"));
    ASSERT_NE(ControlBackground::of(&button), nullptr);
    EXPECT_TRUE(ControlBackground::of(&button)->round());
    // (Shown under the pointer, it may have been entered already.)
    QEvent leave(QEvent::Leave);
    // Sent first so that the scale is measured from a known state, without the hover.
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.hoverScale(), 1);
    // The event is sent straight to the button, so the result does not hang on where the
    // platform's pointer is.
    QEnterEvent enter(QPointF(15, 15), QPointF(15, 15), button.mapToGlobal(QPointF(15, 15)));
    QApplication::sendEvent(&button, &enter);
    EXPECT_DOUBLE_EQ(button.hoverScale(), 1.06);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.hoverScale(), 1);

    // Only the circle takes clicks: a click in a corner opens nothing.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    // The point (1, 1) is inside the widget but about 21 from its centre (16, 16), beyond the
    // circle's radius of 15.
    EXPECT_FALSE(button.items()->isVisible());
}

TEST_F(AddMenuTest, WithNothingConnectedItSaysSo)
{
    start();
    AddMenu button(*m_state);
    // The disabled line stands where the volumes would be. Nothing is ignored, so the item to ask
    // again is missing too.
    EXPECT_EQ(shown(button), (QStringList{addDrive, QStringLiteral("No other drives connected (off)"), "-", newGroup}));
}

TEST_F(AddMenuTest, ListsTheConnectedVolumesOutsideTheArchiveIgnoredOnesAndDiskImagesIncluded)
{
    // P is both mounted and in the archive, so the menu must leave it out.
    addDrives("P");
    mountAtStart(volume("P", "P"));
    mountAtStart(connected("B", "Backup", 2'000'000'000'000));
    mountAtStart(connected("I", "Installer", 5'120'000'000, true));
    mountAtStart(connected("O", "Old Card", 64'300'000));
    // O is mounted and ignored: it is still listed, and it alone brings the item to ask again.
    m_db->ignoreVolume(connected("O", "Old Card", 64'300'000));
    start();
    AddMenu button(*m_state);
    EXPECT_EQ(shown(button),
              (QStringList{addDrive, QStringLiteral("Connected drives (off)"), volumeItem("Backup", " — 2 TB"),
                           volumeItem("Installer", " — 5.12 GB (disk image)"), volumeItem("Old Card", " — 64.3 MB"),
                           askAgain, "-", newGroup}));

    // The ignored volume can be added from here: it joins the archive and is no longer ignored.
    item(button, volumeItem("Old Card", " — 64.3 MB"))->trigger();
    const std::vector<Drive> drives = m_db->drives();
    // P from the start and O, just added.
    EXPECT_EQ(drives.size(), 2u);
    EXPECT_TRUE(std::any_of(drives.begin(), drives.end(), [](const Drive& d) { return d.volumeUUID == "O"; }));
    EXPECT_FALSE(m_state->ignored().contains("O"));
    // With O in the archive no ignored volume is left, so the item to ask again goes along with
    // O's own.
    EXPECT_EQ(shown(button),
              (QStringList{addDrive, QStringLiteral("Connected drives (off)"), volumeItem("Backup", " — 2 TB"),
                           volumeItem("Installer", " — 5.12 GB (disk image)"), "-", newGroup}));
}

TEST_F(AddMenuTest, AVolumeNameShowsItsAmpersand)
{
    mountAtStart(connected("T", "Tom & Jerry", 1'000'000'000'000));
    start();
    AddMenu button(*m_state);
    // In an action's text a single ampersand marks the shortcut letter and is not drawn, so the
    // menu needs it doubled.
    QAction* found = item(button, volumeItem("Tom && Jerry", " — 1 TB"));
    ASSERT_NE(found, nullptr);
    // Qt derives iconText() from the text with the shortcut marks taken out, which gives the name
    // as the user reads it.
    EXPECT_EQ(found->iconText(), volumeItem("Tom & Jerry", " — 1 TB"));
    EXPECT_EQ(AddMenu::volumeLabel(connected("T", "Tom & Jerry", 1'000'000'000'000)),
              volumeItem("Tom & Jerry", " — 1 TB"));
}

TEST_F(AddMenuTest, AskAgainForgetsTheIgnoredVolumesThenLeavesTheMenu)
{
    // Neither volume is mounted: the offer to ask again depends on the ignored list, not on what
    // is connected.
    m_db->ignoreVolume(connected("A", "Away", 1000));
    m_db->ignoreVolume(connected("C", "Camera", 1000));
    start();
    AddMenu button(*m_state);
    EXPECT_EQ(shown(button),
              (QStringList{addDrive, QStringLiteral("No other drives connected (off)"), askAgain, "-", newGroup}));
    item(button, askAgain)->trigger();
    EXPECT_TRUE(storedIgnored().empty());
    EXPECT_TRUE(m_state->ignored().empty());
    EXPECT_EQ(m_state->errorMessage(), std::nullopt);
    EXPECT_FALSE(shown(button).contains(askAgain));
}

TEST_F(AddMenuTest, AskAgainRefusedByTheCatalogKeepsWhatItHoldsAndShowsTheError)
{
    m_db->ignoreVolume(connected("A", "Away", 1000));
    start();
    // Ignored since the coordinator last read the list (by another part of the program).
    m_db->ignoreVolume(connected("C", "Camera", 1000));
    // Comes after both volumes are stored. From here on the catalog turns down the delete that
    // asking again needs.
    refuse("DELETE ON ignored_volumes");
    AddMenu button(*m_state);
    item(button, askAgain)->trigger();
    EXPECT_EQ(m_state->errorMessage(), QStringLiteral("Database error: refused"));
    EXPECT_EQ(storedIgnored(), (std::set<std::string>{"A", "C"}));
    // The volumes count as ignored, as they will after the next start.
    EXPECT_EQ(m_state->ignored(), (std::set<std::string>{"A", "C"}));
    EXPECT_TRUE(shown(button).contains(askAgain));
}

TEST_F(AddMenuTest, NewGroupFromTheToolbarGroupsExactlyTheSelectedDrives)
{
    addDrives("PQRST");
    start();
    MainWindow window(m_state.get());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, failureBoundMs));
    auto* button = qobject_cast<AddMenu*>(window.contentView()->toolbarRow()->addMenu());
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());

    // P and S stay unselected, to show that the group takes no other drives.
    m_state->setSelectedDrives({id('T'), id('Q'), id('R')});
    item(*button, newGroup)->trigger();
    EXPECT_EQ(m_state->groupEditorAssign(), ids("QRT"));
    AlertDialog* editor = window.contentView()->presentations().openAlert();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor->findChild<QLineEdit*>(QStringLiteral("groupName")), QStringLiteral("Trip"));
    // The button is found by its text, so the order of the buttons does not matter, and the loop
    // ends with the click.
    for (int i = 0; i < editor->buttonCount(); ++i) {
        if (editor->button(i)->text() == QStringLiteral("Create")) {
            QTest::mouseClick(editor->button(i), Qt::LeftButton);
            break;
        }
    }
    ASSERT_EQ(m_db->groups().size(), 1u);
    EXPECT_EQ(m_db->groups().front().name, "Trip");
    const int64_t trip = m_db->groups().front().id;
    // Gives the new group the letter that storedGroups() prints for it, so it must be set before
    // that call. The result has one character per drive, P to T: "-TT-T" means Q, R and T are in
    // the group, P and S in none. The T here is the group's letter, not the drive's.
    m_groupLetters[trip] = 'T';
    EXPECT_EQ(storedGroups(), "-TT-T");

    // With nothing selected the new group starts empty.
    m_state->setSelectedDrives({});
    item(*button, newGroup)->trigger();
    EXPECT_TRUE(m_state->groupEditorAssign().empty());
}

} // namespace

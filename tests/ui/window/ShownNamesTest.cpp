// A name that would reorder itself, seen in every text of the window that shows a name: alone, or
// joined into a sentence or a menu item.

#include "catalog/IsolatedName.h"
#include "core/LetteredDrives.h"
#include "support/CoreFakes.h"
#include "ui/kit/AlertDialog.h"
#include "ui/window/AddMenu.h"
#include "ui/window/ContentRules.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/Presentations.h"
#include "ui/window/TaskListModel.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Drawn as stored, the override turns "gnp.exe" into "exe.png" and, joined into a sentence,
// everything after the name too.
const std::string spoof = "\u202egnp.exe";
// U+2068 opens an isolate and U+2069 closes it, so the name's direction cannot reach the text
// around it. Inside, a visible mark stands where the stored name has U+202E.
const QString shownSpoof = QStringLiteral("\u2068\u27e8RLO\u27e9gnp.exe\u2069");

class ShownNamesTest : public LetteredDrives {
protected:
    // Returns the first action whose text holds the part, or an empty string if there is none,
    // which then fails the caller's check for the mark. Searching for "gnp.exe" finds the item
    // whether or not its override was replaced, so an unmarked name is reported with its text.
    QString menuText(QMenu& menu, const QString& part)
    {
        for (const QAction* action : menu.actions()) {
            if (action->iconText().contains(part))
                return action->iconText();
        }
        return {};
    }
};

TEST_F(ShownNamesTest, ANameShowsItsOwnDirectionControlsInEveryTextThatHoldsIt)
{
    // The image is mounted but not catalogued, for the add menu; the same name goes to a
    // catalogued drive and a group for the other texts. Its size of 10^12 bytes and its disk image
    // flag give the ending " — 1 TB (disk image)".
    MountedVolume hostileImage = volume("I", spoof);
    hostileImage.capacity = 1'000'000'000'000;
    hostileImage.isDiskImage = true;
    m_watcher.mountedAtStart.push_back(hostileImage);
    const int64_t driveId = m_db->addDrive(volume("H", spoof), std::nullopt, std::nullopt);
    m_db->createGroup(spoof);
    AppState& state = start();
    MainWindow window(&state);
    window.show();
    const Drive drive = *state.drive(driveId);

    AddMenu add(state);

    struct Case {
        const char* what;
        std::function<QString()> text;
        QString after; // what follows the name in the text, untouched by it
    };
    // The lambdas capture by reference and run only in the loop below, one after another on the
    // same window and state.
    const std::vector<Case> cases{
        {"add menu item",
         [&] {
             // Unlike exec, popup returns at once, so the test can hide the menu and read its
             // actions.
             add.items()->popup(QPoint(0, 0));
             add.items()->hide();
             return menuText(*add.items(), QStringLiteral("gnp.exe"));
         },
         QStringLiteral(" — 1 TB (disk image)")},
        {"search prompt",
         [&] {
             ContentRules::Facts facts;
             facts.selection = SidebarItem::drive(driveId);
             facts.selectedDrive = drive;
             return ContentRules::searchPrompt(facts);
         },
         QStringLiteral("”")},
        {"note alert",
         [&] {
             state.beginNote(drive);
             AlertDialog* alert = window.contentView()->presentations().openAlert();
             // The message is read while the alert is open, before the state is cleared for the
             // next case. A missing alert gives an empty text, which fails the check for the mark.
             const QString message = alert ? alert->message() : QString();
             state.setNoteDrive(std::nullopt);
             return message;
         },
         QStringLiteral("”")},
        {"delete group alert",
         [&] {
             state.setGroupToDelete(state.groups().front());
             AlertDialog* alert = window.contentView()->presentations().openAlert();
             const QString message = alert ? alert->message() : QString();
             state.setGroupToDelete(std::nullopt);
             return message;
         },
         QStringLiteral("”?")},
        {"task row",
         [&] {
             FakeClock clock;
             ScanStartStore starts;
             TaskListModel model(clock, starts, TaskCommands::of(state));
             return model.scanItem(drive, ScanProgress{1, 0, 0, "DCIM", 0}).label;
         },
         {}},
        {"task row folder",
         [&] {
             FakeClock clock;
             ScanStartStore starts;
             TaskListModel model(clock, starts, TaskCommands::of(state));
             // Here the override is in the scanned folder's last component. The drive's name holds
             // it too, so the detail is read, not the label.
             const TaskItem item = model.scanItem(drive, ScanProgress{1, 0, 0, "DCIM/\u202egnp.exe", 0});
             return item.details.empty() ? QString() : item.details.back().meta;
         },
         {}},
    };
    for (const Case& c : cases) {
        const QString text = c.text();
        EXPECT_FALSE(text.contains(QChar(0x202E))) << c.what << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\u27e8RLO\u27e9gnp.exe"))) << c.what << ": " << text.toStdString();
        // An empty ending skips this stricter check, which also needs the isolate closed right
        // before the ending.
        if (!c.after.isEmpty()) {
            EXPECT_TRUE(text.endsWith(shownSpoof + c.after)) << c.what << ": " << text.toStdString();
        }
    }
    // Only what is shown changes: the catalog keeps the bytes.
    EXPECT_EQ(m_db->drives().front().name, spoof);
}

} // namespace

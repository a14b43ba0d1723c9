// A drive label or volume name of 250 bytes, in every place of the window that shows one alone or
// nearly so: each stays inside its window or screen, shows "…" where it is shortened, and keeps the
// whole name as its tooltip and accessible name.

#include "catalog/IsolatedName.h"
#include "core/LetteredDrives.h"
#include "support/FailureBound.h"
#include "ui/browser/DriveHeader.h"
#include "ui/browser/PathBar.h"
#include "ui/kit/ShortenedLabel.h"
#include "ui/kit/ShortenedMenuItems.h"
#include "ui/window/AddMenu.h"
#include "ui/window/MainWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>

namespace {

// 5 + 242 + 3 = 250 bytes. The different start and end make it possible to see which part was cut
// out.
const std::string longLabel = "Start" + std::string(242, 'n') + "End";

// The tooltip the widget shows when the pointer rests at `at` (its own coordinates).
QString tipAt(QWidget* widget, QPoint at)
{
    QToolTip::hideText();
    // The event is sent directly, so no hover delay has to pass. An empty result means that no
    // tooltip is visible afterwards.
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// A missing interface gives an empty name, which then fails the comparison instead of crashing the
// test.
QString accessibleName(QAccessibleInterface* access)
{
    return access ? access->text(QAccessible::Name) : QString();
}

class LongNamesTest : public LetteredDrives {};

// The same long name comes in twice: as the label of a catalogued drive, seen in the header and
// the path bar, and as the name of a mounted volume, seen in the add menu. One table of places
// then puts all three through the same checks.
TEST_F(LongNamesTest, ALongDriveNameIsShortenedInItsMiddleWhereverItStandsAlone)
{
    ASSERT_EQ(longLabel.size(), 250u);
    const int64_t driveId = driveWithPhoto("D");
    // Written to the database before start(), so the state has the long label from the beginning.
    m_db->sync([&] { m_db->connection().run("UPDATE drives SET label=? WHERE id=?", {longLabel, driveId}); });
    MountedVolume stranger = volume("S", longLabel);
    stranger.capacity = 2'000'000'000'000;
    m_watcher.mountedAtStart.push_back(stranger);
    AppState& state = start();
    MainWindow window(&state);
    window.resize(1024, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, failureBoundMs));
    state.setSelection(SidebarItem::drive(driveId));
    DriveHeader* header = nullptr;
    PathBar* bar = nullptr;
    // The lookups are repeated on each poll, since the selection's widgets may not be there or
    // visible at once. The pointers are captured by reference and used below.
    ASSERT_TRUE(waitUntil([&] {
        header = window.findChild<DriveHeader*>();
        bar = window.findChild<PathBar*>();
        return header && bar && header->isVisible() && !bar->crumbs().empty() && bar->crumbs().front()->isVisible();
    }));
    QApplication::processEvents();
    auto* add = window.findChild<AddMenu*>();
    ASSERT_NE(add, nullptr);
    QMenu* menu = add->items();
    // popup() returns at once, unlike exec(), so the test can examine the menu while it is open.
    menu->popup(add->mapToGlobal(QPoint(0, add->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, failureBoundMs));
    QAction* item = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text().contains(QStringLiteral("Start")))
            item = action;
    }
    ASSERT_NE(item, nullptr);

    const QString name = isolatedName(longLabel);
    const QRect screen = window.screen()->availableGeometry();
    // The readings are functions, so each is taken when its place is checked. This matters for the
    // tooltip, of which only one shows at a time.
    struct Place {
        const char* what;
        // Where it is drawn, in global coordinates, and the bounds it must keep to.
        std::function<QRect()> drawn;
        QRect bounds;
        std::function<QString()> shown;
        QString whole;
        std::function<QString()> tip;
        std::function<QString()> heard;
    };
    ShortenedLabel* title = header->nameLabel();
    QToolButton* crumb = bar->crumbs().front();
    // Position and size in global coordinates, so that a widget can be compared with its container
    // or the screen.
    const auto global = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    const Place places[] = {
        {"drive header title", [&] { return global(title); }, global(header), [&] { return title->shownText(); }, name,
         [&] { return tipAt(title, title->rect().center()); },
         [&] { return accessibleName(QAccessible::queryAccessibleInterface(title)); }},
        {"path bar's first crumb", [&] { return global(crumb); }, global(bar->crumbArea()->viewport()),
         [&] { return crumb->text(); }, name, [&] { return tipAt(crumb, crumb->rect().center()); },
         [&] { return accessibleName(QAccessible::queryAccessibleInterface(crumb)); }},
        {"add menu's item",
         [&] { return menu->actionGeometry(item).translated(menu->mapToGlobal(QPoint(0, 0))); }, screen,
         [&] { return ShortenedMenuItems::shownText(*menu, item->text()); }, AddMenu::volumeLabel(stranger),
         [&] { return tipAt(menu, menu->actionGeometry(item).center()); },
         [&] {
             // A menu item is no widget of its own, so its accessible name is read from the menu's
             // child at the action's index.
             QAccessibleInterface* access = QAccessible::queryAccessibleInterface(menu);
             return access ? accessibleName(access->child(int(menu->actions().indexOf(item)))) : QString();
         }},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        const QRect drawn = p.drawn();
        EXPECT_TRUE(p.bounds.contains(drawn)) << drawn.x() << "," << drawn.y() << " " << drawn.width() << "×"
                                              << drawn.height();
        const QString shown = p.shown();
        // U+2026 is the single ellipsis character; three separate dots would not pass.
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        // Shortened in its middle: the name's start and its end both stay.
        EXPECT_TRUE(shown.startsWith(QStringLiteral("\u2068Start"))) << shown.left(12).toStdString();
        // The closing isolate must directly follow "End", so the cut has spared it. Using
        // contains() lets more text follow the name.
        EXPECT_TRUE(shown.contains(QStringLiteral("End\u2069"))) << shown.right(30).toStdString();
        EXPECT_EQ(p.tip(), p.whole);
        EXPECT_EQ(p.heard(), p.whole);
    }
    // The table checks only the one item's rectangle; this covers the width of the menu as a
    // whole.
    EXPECT_LE(menu->width(), screen.width());
    menu->hide();
    QToolTip::hideText();
}

} // namespace

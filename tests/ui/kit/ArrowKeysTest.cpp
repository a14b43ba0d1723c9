/*
 * Runs ArrowKeys hooks in real windows, with keys, clicks and focus changes delivered by Qt. The
 * ArrowKeysWindow fixture gives a sidebar and a content view a hook each; their handlers log the
 * keys offered and answer with a flag the test can flip. KeyLog records the keys that get past the
 * hooks, so a test can compare both sides. The fixture waits until its window is active, which the
 * key tests depend on. DelayedFocus adds another content hook on a fake scheduler, so its delay
 * ends when the test says so.
 */
#include "ui/kit/ArrowKeys.h"

#include "support/CoreFakes.h"
#include "support/FailureBound.h"
#include "ui/kit/CurrentEvent.h"
#include "ui/kit/PreviewPanelControl.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A preview panel as the hook sees one: a window of its own.
class PanelWindow : public QWidget, public PreviewPanelControl {
public:
    // Null while hidden is how the hook learns that there is no panel to close. The cast is needed
    // because a const method hands out a mutable widget.
    QWidget* shownPanel() const override { return isVisible() ? const_cast<PanelWindow*>(this) : nullptr; }
    // Hides and doesn't delete, since the tests keep their panels on the stack.
    void closePanel() override { hide(); }
};

using Key = ArrowKeys::Key;
using Role = ArrowKeys::Role;

// A view that keeps the keys that reach it, so a test sees what the hooks let through.
class KeyLog : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // QTest presses the modifier key itself before the key it modifies, so Shift+Down would
        // otherwise log two keys.
        if (event->key() != Qt::Key_Shift && event->key() != Qt::Key_Control)
            keys.push_back(event->key());
        // An ignored press would climb to the parent widget.
        event->accept();
    }
};

// The current row starts at 0, so a Down that reaches the list shows as row 1. The parent owns the
// list.
QListWidget* listOf(int rows, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    for (int i = 0; i < rows; ++i)
        list->addItem(QStringLiteral("Row %1").arg(i));
    list->setCurrentRow(0);
    return list;
}

// A window with a sidebar (a list under the sidebar hook) and an overview (a view under the
// content hook, with a field in it).
class ArrowKeysWindow : public testing::Test {
protected:
    void SetUp() override
    {
        CurrentEvent::install();
        window = std::make_unique<QWidget>();
        window->resize(600, 400);
        // Adding the two views to this layout makes them children of the window, so resetting the
        // window deletes them and the raw pointers below need no cleanup.
        auto* row = new QHBoxLayout(window.get());
        sidebar = new QWidget;
        sidebar->setFixedWidth(180);
        auto* sidebarColumn = new QVBoxLayout(sidebar);
        sidebarList = listOf(5, sidebar);
        sidebarColumn->addWidget(sidebarList);
        overview = new KeyLog;
        auto* overviewColumn = new QVBoxLayout(overview);
        field = new QLineEdit(QStringLiteral("drive"), overview);
        overviewColumn->addWidget(field);
        overviewColumn->addStretch();
        row->addWidget(sidebar);
        row->addWidget(overview, 1);

        sidebarHook = new ArrowKeys(sidebar, Role::sidebar);
        sidebarHook->setHandler([this](Key key, ArrowKeys& hook) {
            sidebarKeys.push_back(key);
            EXPECT_EQ(&hook, sidebarHook);
            return sidebarTakes;
        });
        contentHook = new ArrowKeys(overview, Role::content);
        contentHook->setHandler([this](Key key, ArrowKeys& hook) {
            contentKeys.push_back(key);
            // keyEvent() is read inside the handler because it is null again once the handler has
            // returned; 0 stands for no event.
            seenEvent = hook.keyEvent() ? hook.keyEvent()->key() : 0;
            return contentTakes;
        });
        window->show();
        window->activateWindow();
        // Hooks pass every key while their window is inactive, so without this wait the logs could
        // stay empty. A failed ASSERT here skips the test body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), failureBoundMs));
    }
    void TearDown() override
    {
        // The panel is set on the class and not on a hook, so it would carry over into the next
        // test.
        ArrowKeys::setPreviewPanel(nullptr);
        window.reset();
    }

    void type(int key, Qt::KeyboardModifiers modifiers = {}, QWidget* in = nullptr)
    {
        // Sent to the native window and not to a widget, so that Qt picks the focus widget as it
        // does for a real press. A widget passed in must therefore be a shown top-level window, or
        // it may have no window handle.
        QTest::keyClick((in ? in : window.get())->windowHandle(), Qt::Key(key), modifiers);
    }

    std::unique_ptr<QWidget> window;
    QWidget* sidebar = nullptr;
    QListWidget* sidebarList = nullptr;
    KeyLog* overview = nullptr;
    QLineEdit* field = nullptr;
    ArrowKeys* sidebarHook = nullptr;
    ArrowKeys* contentHook = nullptr;
    // The handlers' answers: true consumes the key, false lets it go on. Set them before typing.
    bool sidebarTakes = true;
    bool contentTakes = true;
    std::vector<Key> sidebarKeys;
    std::vector<Key> contentKeys;
    int seenEvent = 0;
};

TEST_F(ArrowKeysWindow, ShownHooksAreReachableFromEverywhere)
{
    EXPECT_EQ(ArrowKeys::sidebarHook(), sidebarHook);
    EXPECT_EQ(ArrowKeys::contentHook(), contentHook);
    EXPECT_EQ(sidebarHook->window(), window.get());
    // bounds() is in window coordinates, not in those of the hook's own view.
    EXPECT_EQ(contentHook->bounds().topLeft(), overview->mapTo(window.get(), QPoint()));
    // The content area can hold the focus itself.
    EXPECT_NE(overview->focusPolicy(), Qt::NoFocus);
}

TEST_F(ArrowKeysWindow, DownInTheSidebarReachesOnlyTheSidebarHandlerOnce)
{
    // The focused list lies inside the sidebar hook and counts as a list elsewhere for the content
    // hook, which therefore stays silent.
    sidebarList->setFocus();
    type(Qt::Key_Down);
    EXPECT_EQ(sidebarKeys, std::vector<Key>{Key::down});
    EXPECT_TRUE(contentKeys.empty());
    // Taken by the handler, so the list never saw it.
    EXPECT_EQ(sidebarList->currentRow(), 0);
}

TEST_F(ArrowKeysWindow, AKeyTheHandlerDeclinesGoesOnUnchanged)
{
    sidebarTakes = false;
    sidebarList->setFocus();
    type(Qt::Key_Down);
    EXPECT_EQ(sidebarKeys, std::vector<Key>{Key::down});
    EXPECT_TRUE(contentKeys.empty());
    // The move from row 0 to row 1 proves that the list handled the same press after the handler
    // was asked.
    EXPECT_EQ(sidebarList->currentRow(), 1);
}

TEST_F(ArrowKeysWindow, ADeclinedKeyIsOfferedOnceWhileItClimbsThroughTheParents)
{
    // A focusable view of the sidebar that ignores keys: the press goes on to each parent. Focus
    // on a view that is no list leaves the key to the content hook too.
    sidebarTakes = false;
    // Both must decline: a hook that took the key would end its journey, and the climb would not
    // be tested.
    contentTakes = false;
    auto* plain = new QWidget(sidebar);
    plain->setFocusPolicy(Qt::StrongFocus);
    plain->setFixedHeight(40);
    sidebar->layout()->addWidget(plain);
    // Qt shows a view added to a visible parent's layout through a queued call, and until that has
    // run the view can't take the focus.
    QApplication::processEvents();
    plain->setFocus();
    type(Qt::Key_Down);
    EXPECT_EQ(sidebarKeys, std::vector<Key>{Key::down});
    EXPECT_EQ(contentKeys, std::vector<Key>{Key::down});
}

TEST_F(ArrowKeysWindow, AHandlerMayRemoveItsOwnViewWhileHandlingAKey)
{
    // Opening an item can replace the view that held the hook.
    auto* page = new QWidget(overview);
    overview->layout()->addWidget(page);
    page->setFixedHeight(40);
    QApplication::processEvents();
    auto* hook = new ArrowKeys(page, Role::inner);
    // Deleting page also ends the hook whose handler is running, so after this call the filter
    // must not touch the hook, yet still has to honour the returned true.
    hook->setHandler([page](Key, ArrowKeys&) {
        delete page;
        return true;
    });
    // The fixture's content handler takes every key, so it would swallow the second Return that
    // has to reach the overview.
    delete contentHook;
    contentHook = nullptr;
    overview->setFocus();
    type(Qt::Key_Return);
    // The first Return was consumed although its hook died on the way. The second finds no hook
    // and arrives in the log.
    EXPECT_TRUE(overview->keys.empty());
    type(Qt::Key_Return);
    EXPECT_EQ(overview->keys, std::vector<int>{Qt::Key_Return});
}

TEST_F(ArrowKeysWindow, KeysInAFieldPassToTheField)
{
    field->setFocus();
    // The text has five letters, so this is its end; Left then moves the cursor to 4, which shows
    // that the field handled the key.
    field->setCursorPosition(5);
    type(Qt::Key_Left);
    type(Qt::Key_Down);
    EXPECT_TRUE(sidebarKeys.empty());
    EXPECT_TRUE(contentKeys.empty());
    EXPECT_EQ(field->cursorPosition(), 4);
}

TEST_F(ArrowKeysWindow, ReturnAndKeypadEnterBothGiveEnter)
{
    overview->setFocus();
    type(Qt::Key_Return);
    type(Qt::Key_Enter, Qt::KeypadModifier);
    // The extra parentheses keep the macro from reading the comma in the braces as the start of
    // another argument.
    EXPECT_EQ(contentKeys, (std::vector<Key>{Key::enter, Key::enter}));
    EXPECT_TRUE(sidebarKeys.empty());
    // The handler could read the press while it ran, and only then.
    EXPECT_EQ(seenEvent, int(Qt::Key_Enter));
    EXPECT_EQ(contentHook->keyEvent(), nullptr);
}

TEST_F(ArrowKeysWindow, ModifiedAndOtherKeysReachTheFocusedView)
{
    overview->setFocus();
    // Four presses that pass for different reasons: two carry a modifier, Escape has no panel to
    // close, and a letter is no key the hooks offer.
    type(Qt::Key_Down, Qt::ShiftModifier);
    type(Qt::Key_Left, Qt::ControlModifier);
    type(Qt::Key_Escape);
    type(Qt::Key_A);
    EXPECT_EQ(overview->keys, (std::vector<int>{Qt::Key_Down, Qt::Key_Left, Qt::Key_Escape, Qt::Key_A}));
    // Tab still moves the focus on.
    type(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(contentKeys.empty());
}

TEST_F(ArrowKeysWindow, EscapeClosesAShownPreviewPanelAndGoesNoFurther)
{
    PanelWindow panel;
    panel.resize(200, 200);
    // Registered while still hidden, so shownPanel() returns null and the first Escape goes on to
    // the view.
    ArrowKeys::setPreviewPanel(&panel);
    overview->setFocus();
    type(Qt::Key_Escape);
    EXPECT_EQ(overview->keys, std::vector<int>{Qt::Key_Escape}); // no panel shown: passes

    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, failureBoundMs));
    // Showing the panel can take the activation away, and an inactive main window would let Escape
    // pass.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), failureBoundMs));
    type(Qt::Key_Escape);
    EXPECT_FALSE(panel.isVisible());
    // Still the one Escape from before: the second closed the panel and was consumed.
    EXPECT_EQ(overview->keys, std::vector<int>{Qt::Key_Escape});
}

TEST_F(ArrowKeysWindow, KeysTypedInThePreviewPanelReachTheMainWindowsHooks)
{
    overview->setFocus();
    PanelWindow panel;
    panel.resize(200, 200);
    ArrowKeys::setPreviewPanel(&panel);
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel, failureBoundMs));
    // The main window is inactive now, so the key is accepted only because it was typed in the
    // registered panel.
    type(Qt::Key_Down, {}, &panel);
    EXPECT_EQ(contentKeys, std::vector<Key>{Key::down});
    EXPECT_EQ(seenEvent, int(Qt::Key_Down));

    // A window that is not the panel does not count.
    ArrowKeys::setPreviewPanel(nullptr);
    type(Qt::Key_Down, {}, &panel);
    // The panel is still open and active; unregistering it was enough to make the same press pass.
    EXPECT_EQ(contentKeys.size(), 1u);
}

TEST_F(ArrowKeysWindow, WithASheetOpenNoHookTakesKeys)
{
    overview->setFocus();
    // Destroyed at the end of the test, before TearDown deletes its parent. In the other order the
    // parent would delete an object on the stack.
    QDialog sheet(window.get());
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet, failureBoundMs));
    type(Qt::Key_Down, {}, &sheet);
    EXPECT_TRUE(contentKeys.empty());
    EXPECT_TRUE(sidebarKeys.empty());
}

TEST_F(ArrowKeysWindow, FocusPrefersAListWhoseMiddleLiesInsideTheHook)
{
    overview->setFocus();
    // With true the hook looks for a list within its bounds first and focuses that.
    sidebarHook->focus(true);
    EXPECT_EQ(QApplication::focusWidget(), sidebarList);
    EXPECT_TRUE(sidebarHook->hasFocusInside());
    EXPECT_FALSE(contentHook->hasFocusInside());
    EXPECT_TRUE(contentHook->focusElsewhere());
    EXPECT_FALSE(sidebarHook->focusElsewhere());

    // The overview has no list: the content hook takes the focus itself either way.
    contentHook->focus(true);
    EXPECT_EQ(QApplication::focusWidget(), overview);
    EXPECT_TRUE(contentHook->hasFocusInside());
    sidebarList->setFocus();
    // The focus was moved to the sidebar first, so that this call has something to change.
    contentHook->focus(false);
    EXPECT_EQ(QApplication::focusWidget(), overview);
}

TEST_F(ArrowKeysWindow, SidebarAndInnerHooksNeverTakeTheFocusThemselves)
{
    // With its only list hidden the sidebar hook finds nothing to focus, and unlike a content hook
    // it does not fall back on its own view.
    sidebarList->hide();
    field->setFocus();
    sidebarHook->focus(true);
    sidebarHook->focus(false);
    EXPECT_EQ(QApplication::focusWidget(), field);

    // This hook shares its view with the content hook, but its role is neither of the two that can
    // be looked up, so both lookups must stay as they were.
    auto* inner = new ArrowKeys(overview, Role::inner);
    inner->focus(false);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(ArrowKeys::contentHook(), contentHook);
    EXPECT_EQ(ArrowKeys::sidebarHook(), sidebarHook);
}

TEST_F(ArrowKeysWindow, FindTableViewSkipsHiddenAndScrolledAwayLists)
{
    // Inside the sidebar, in this order: a hidden list, a list scrolled out of sight, a shown one.
    delete sidebarList;
    // The order of creation matters: the two lists to be skipped come before the shown one, so a
    // search that took the first list would fail.
    auto* hidden = listOf(3, sidebar);
    hidden->hide();
    auto* scroller = new QScrollArea(sidebar);
    auto* page = new QWidget;
    // The page is far taller than the 120 pixels the scroller shows, and the list fills only its
    // top 100, so scrolling to the end moves the list out of sight.
    page->setFixedSize(150, 2000);
    auto* away = listOf(3, page);
    away->setGeometry(0, 0, 150, 100);
    scroller->setWidget(page);
    scroller->setFixedHeight(120);
    auto* shown = listOf(3, sidebar);
    sidebar->layout()->addWidget(hidden);
    sidebar->layout()->addWidget(scroller);
    sidebar->layout()->addWidget(shown);
    QApplication::processEvents();
    // The scroll range is known only after the layout has run, hence the processEvents() before
    // this line.
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_TRUE(away->isVisible());
    // A list scrolled away still reports isVisible(), so that check alone would not skip it.
    ASSERT_TRUE(away->visibleRegion().isEmpty());

    EXPECT_EQ(ArrowKeys::findTableView(window.get(), sidebarHook->bounds()), shown);
    field->setFocus();
    sidebarHook->focus(true);
    EXPECT_EQ(QApplication::focusWidget(), shown);

    // Scrolled back into sight, it comes first.
    scroller->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(ArrowKeys::findTableView(window.get(), sidebarHook->bounds()), away);
    // No list of the sidebar has its middle in the overview.
    EXPECT_EQ(ArrowKeys::findTableView(window.get(), contentHook->bounds()), nullptr);
}

TEST_F(ArrowKeysWindow, FindTableViewFindsAFramelessTableItsViewportAndHeadersCover)
{
    auto* table = new QTableWidget(20, 3, overview);
    // Without a frame the viewport and headers cover the whole table. The search must not depend
    // on a visible spot of the table itself.
    table->setFrameShape(QFrame::NoFrame);
    overview->layout()->addWidget(table);
    QApplication::processEvents();
    ASSERT_TRUE(table->isVisible());
    EXPECT_EQ(ArrowKeys::findTableView(window.get(), contentHook->bounds()), table);
}

TEST_F(ArrowKeysWindow, AHiddenPageTakesNoKeysAndTheNewestContentHookIsReachable)
{
    // Two pages of a stack, each a content area with a hook of its own.
    auto* stack = new QStackedWidget;
    auto* first = new QWidget;
    auto* second = new QWidget;
    stack->addWidget(first);
    stack->addWidget(second);
    overview->layout()->addWidget(stack);
    std::vector<Key> firstKeys;
    std::vector<Key> secondKeys;
    auto* firstHook = new ArrowKeys(first, Role::content);
    firstHook->setHandler([&](Key key, ArrowKeys&) {
        firstKeys.push_back(key);
        return true;
    });
    auto* secondHook = new ArrowKeys(second, Role::content);
    secondHook->setHandler([&](Key key, ArrowKeys&) {
        secondKeys.push_back(key);
        return true;
    });
    QApplication::processEvents();
    // The second hook was created later, but its page is not shown, so it doesn't count as the
    // newest yet.
    EXPECT_EQ(ArrowKeys::contentHook(), firstHook);

    stack->setCurrentWidget(second);
    EXPECT_EQ(ArrowKeys::contentHook(), secondHook);
    delete contentHook; // the overview's own hook goes; its view stays
    // With the overview's hook gone, no outer content hook can take the keys meant for the pages.
    contentHook = nullptr;
    second->setFocus();
    type(Qt::Key_Up);
    EXPECT_TRUE(firstKeys.empty());
    EXPECT_EQ(secondKeys, std::vector<Key>{Key::up});

    // When the newest goes, the reference is empty, not the older hook.
    delete secondHook;
    EXPECT_EQ(ArrowKeys::contentHook(), nullptr);
    type(Qt::Key_Up);
    // The first page's hook still exists, but its page is hidden, so it is offered nothing.
    EXPECT_TRUE(firstKeys.empty());

    stack->setCurrentWidget(first);
    // Showing the page again is enough to make its hook reachable; no new hook is created.
    EXPECT_EQ(ArrowKeys::contentHook(), firstHook);
    first->setFocus();
    type(Qt::Key_Up);
    EXPECT_EQ(firstKeys, std::vector<Key>{Key::up});
}

// A content view that hands the focus to its list 0.2 s after it was shown by a click.
class DelayedFocus : public ArrowKeysWindow {
protected:
    void SetUp() override
    {
        ArrowKeysWindow::SetUp();
        browser = new QWidget(overview);
        // An explicit hide keeps the layout from showing the view by itself, so each test's show()
        // is the moment the hook reacts to.
        browser->hide();
        overview->layout()->addWidget(browser);
        auto* column = new QVBoxLayout(browser);
        browserList = listOf(4, browser);
        column->addWidget(browserList);
        browserHook = new ArrowKeys(browser, Role::content, true, &scheduler);
    }

    // Outlives the hook that was given its address, because TearDown deletes the window before the
    // fixture's members go.
    FakeScheduler scheduler;
    QWidget* browser = nullptr;
    QListWidget* browserList = nullptr;
    ArrowKeys* browserHook = nullptr;
};

TEST_F(DelayedFocus, AfterAClickOutsideTheSidebarTheListTakesTheFocus)
{
    field->setFocus();
    // The point lies in the empty stretch below the field, so the click lands on the overview
    // itself.
    QTest::mouseClick(overview, Qt::LeftButton, {}, QPoint(300, 300));
    browser->show();
    EXPECT_EQ(scheduler.pending(200), 1);
    // Showing the view only schedules the change; the focus stays put until the 200 ms have
    // passed.
    EXPECT_EQ(QApplication::focusWidget(), field);
    scheduler.fireAfter(200);
    EXPECT_EQ(QApplication::focusWidget(), browserList);
}

TEST_F(DelayedFocus, AfterAClickInTheSidebarsListTheSidebarKeepsTheFocus)
{
    // The viewport, not the list, receives the mouse in a scroll area; this point is in the first
    // row.
    QTest::mouseClick(sidebarList->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_EQ(QApplication::focusWidget(), sidebarList);
    browser->show();
    EXPECT_EQ(scheduler.pending(200), 0);
}

TEST_F(DelayedFocus, AfterAKeyNothingIsScheduled)
{
    sidebarList->setFocus();
    type(Qt::Key_Return);
    // Takes the focus out of the sidebar, so that the key press before show() is the only thing
    // left to prevent the scheduling.
    sidebarList->clearFocus();
    browser->show();
    EXPECT_EQ(scheduler.pending(200), 0);
}

TEST_F(DelayedFocus, AHookTakenOutOfItsWindowBeforeTheDelayDoesNothing)
{
    field->setFocus();
    QTest::mouseClick(overview, Qt::LeftButton, {}, QPoint(300, 300));
    browser->show();
    browser->hide();
    // The call is run although the view is hidden again, so the hook has to check its state when
    // the delay ends, not just when it starts.
    scheduler.fireAfter(200);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

} // namespace

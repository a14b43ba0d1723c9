/*
 * Checks a real window's content against a running coordinator: the error alert, the work started
 * when the window is shown, the choice of detail view, the toolbar, the sidebar and the animated
 * changes. Tests change the state or a setting, or click a control, and then look at the widgets
 * or at the value written back. Most of them use ContentViewDrives, which has two scanned drives
 * and puts counted, empty widgets in place of the real detail views. Where the window answers on a
 * later turn of the event loop, the test calls settle() or waitUntil() before it looks.
 */
#include "ui/window/ContentView.h"

#include "core/TaskBoard.h"

#include "support/CoordinatorHarness.h"
#include "ui/browser/ColumnSortMenu.h"
#include "ui/kit/AlertDialog.h"
#include "ui/kit/GlassSearchField.h"
#include "ui/kit/GlassSegmented.h"
#include "ui/kit/GlassSlider.h"
#include "ui/kit/GlassTextSegmented.h"
#include "ui/kit/Motion.h"
#include "ui/kit/NotificationCenter.h"
#include "ui/kit/ScrollIndicators.h"
#include "ui/window/DetailStack.h"
#include "ui/window/MainWindow.h"
#include "ui/window/Presentations.h"
#include "ui/window/ToolbarRow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using ContentViewTest = CoordinatorFixture;

ContentView* content(MainWindow& window)
{
    return window.contentView();
}

TEST_F(ContentViewTest, AnErrorMessageShowsUntilOkClearsIt)
{
    AppState& state = start();
    MainWindow window(&state);
    window.show();
    ContentView* view = content(window);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->presentations().openAlert(), nullptr);

    state.setErrorMessage(QStringLiteral("Database error: disk I/O error"));
    // The alert is there as soon as the message is set, with no turn of the event loop between.
    AlertDialog* alert = view->presentations().openAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Cairnkeeper"));
    EXPECT_EQ(alert->message(), QStringLiteral("Cairnkeeper"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Database error: disk I/O error"));

    // A newer message replaces the text in the same alert.
    state.setErrorMessage(QStringLiteral("“<b>Disk</b>” was disconnected during the scan. The previous index was kept."));
    // The same pointer shows that no second dialog was stacked on the first.
    EXPECT_EQ(view->presentations().openAlert(), alert);
    // The angle brackets come back just as they were given: a drive's name may hold them.
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("“<b>Disk</b>” was disconnected during the scan. The previous index was kept."));

    // The click clears the coordinator's message as well as closing the alert; the alert and the
    // message have to go together.
    QTest::mouseClick(alert->button(0), Qt::LeftButton);
    EXPECT_EQ(state.errorMessage(), std::nullopt);
    EXPECT_EQ(view->presentations().openAlert(), nullptr);

    // A message that arrives while the closed alert is still being taken down gets its own.
    state.setErrorMessage(QStringLiteral("Scanning Disk failed: Database error: disk I/O error"));
    // Lets the pending events run, so that taking down the old alert has its chance to disturb the
    // new one before the checks.
    QTest::qWait(0);
    ASSERT_NE(view->presentations().openAlert(), nullptr);
    EXPECT_TRUE(view->presentations().openAlert()->isVisible());
    EXPECT_EQ(view->presentations().openAlert()->informativeText(),
              QStringLiteral("Scanning Disk failed: Database error: disk I/O error"));
}

TEST_F(ContentViewTest, ShowingTheWindowStartsThumbnailsAndOffersUnusedStoresOnce)
{
    const MountedVolume v = volume("A", "Photos");
    const int64_t id = m_db->addDrive(v, v.manufacturer, std::nullopt);
    markScanned(id);
    m_watcher.mountedAtStart.push_back(v);
    {
        // A thumbnail store that belongs to no drive in the catalog, which gives the window
        // something to ask about. The block closes the file before the coordinator starts.
        QFile orphan(QString::fromStdString(thumbsFolder() + "/Gone.thumbs"));
        ASSERT_TRUE(orphan.open(QIODevice::WriteOnly));
    }
    // Holds the thumbnail work back, so that its task is still there when the test looks for it.
    m_thumbs.hold = true;
    AppState& state = start();
    // Set so that its clearing below shows that the thumbnails were started.
    state.setThumbNotice(QStringLiteral("full"));
    MainWindow window(&state);
    window.show();
    settle();
    EXPECT_TRUE(state.hasThumbnailTask(id));
    EXPECT_EQ(state.thumbNotice(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return m_prompts.unusedAsked.size() == 1; }));
    // A second showing of the same window, which must not ask again.
    window.hide();
    window.show();
    settle();
    // One running body is left, the held thumbnails. Counting the questions sooner could pass only
    // because a second one had not come up yet.
    ASSERT_TRUE(waitUntil([&] { return state.tasks().runningBodies() == 1; }));
    settle();
    EXPECT_EQ(m_prompts.unusedAsked.size(), 1u);
}

TEST_F(ContentViewTest, EachShowingRunsTheTwoCallsInOrderOnTheNextTurn)
{
    // QFile does not create missing folders, and this test adds no drive beforehand.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(thumbsFolder())));
    {
        QFile orphan(QString::fromStdString(thumbsFolder() + "/Gone.thumbs"));
        ASSERT_TRUE(orphan.open(QIODevice::WriteOnly));
    }
    AppState& state = start();
    std::vector<std::string> calls;
    // Starting thumbnails clears the notice first; the question is the unused stores'.
    QObject::connect(&state, &AppState::thumbNoticeChanged, [&] {
        // The signal also comes when the test sets the notice to "full"; only the clearing marks a
        // start.
        if (!state.thumbNotice())
            calls.push_back("start");
    });
    // Runs while the question is being asked, so the list records its place in the order.
    m_prompts.whileAsking = [&] { calls.push_back("unused"); };
    MainWindow window(&state);

    // There must be a notice to clear, or the start would leave no trace in the list.
    state.setThumbNotice(QStringLiteral("full"));
    window.show();
    // Never inside the show: the question is modal.
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(waitUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "unused"}));

    window.close();
    // The first showing cleared the notice, so it is set again for the second one to clear.
    state.setThumbNotice(QStringLiteral("full"));
    window.show();
    settle();
    // The second showing starts the thumbnails again; the question is asked once per run.
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "unused", "start"}));
    EXPECT_EQ(state.thumbNotice(), std::nullopt);
}

// Records what the window asks of its detail views.
struct CountingViews {
    // Count the views made; an update raises none of them.
    int searches = 0, browsers = 0, stats = 0, overviews = 0;
    // One entry for each making and each updating of a search view, in step with the scopes below,
    // so back() is what the view was told last.
    std::vector<QString> queries;
    std::vector<std::optional<int64_t>> scopes;
    // Likewise for the browser: the record it was made with, then each one handed to it later.
    std::vector<Drive> records;

    // The functions hold a pointer to this object, so it must outlive the window they are given
    // to. Each make function returns a new widget without a parent, so a test can tell a rebuilt
    // view from a kept one by its pointer.
    DetailViews views()
    {
        return DetailViews{
            .makeSearch =
                [this](const QString& q, std::optional<int64_t> d) {
                    ++searches;
                    queries.push_back(q);
                    scopes.push_back(d);
                    return new QWidget;
                },
            .updateSearch =
                [this](QWidget*, const QString& q, std::optional<int64_t> d) {
                    queries.push_back(q);
                    scopes.push_back(d);
                },
            .makeBrowser =
                [this](const Drive& drive) {
                    ++browsers;
                    records.push_back(drive);
                    return new QWidget;
                },
            .updateBrowser = [this](QWidget*, const Drive& drive) { records.push_back(drive); },
            .makeStats =
                [this] {
                    ++stats;
                    return new QWidget;
                },
            .makeOverview =
                [this] {
                    ++overviews;
                    return new QWidget;
                },
        };
    }
};

// A shown window over two scanned drives, Photos and Films, with nothing selected yet. The drives
// are stored before start(), so the coordinator knows them from the beginning.
class ContentViewDrives : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        a = m_db->addDrive(volume("A", "Photos"), std::nullopt, std::nullopt);
        b = m_db->addDrive(volume("B", "Films"), std::nullopt, std::nullopt);
        markScanned(a);
        markScanned(b);
        state = &start();
        window = std::make_unique<MainWindow>(state);
        view = window->contentView();
        // Set before the window is shown, so that the tests count the overview it opens with.
        view->setDetailViews(counted.views());
        window->show();
    }
    void TearDown() override
    {
        // The window goes first, while the coordinator and the counters it uses still exist. Left
        // to the destructor it would outlast `counted`, which is declared after it and so
        // destroyed before it.
        window.reset();
        CoordinatorFixture::TearDown();
    }

    ToolbarRow& toolbar() const { return *view->toolbarRow(); }
    // Asks whether the widget would be visible if the window were, so the answer does not depend
    // on the window itself being on screen.
    bool shown(QWidget* w) const { return w->isVisibleTo(window.get()); }

    int64_t a = 0, b = 0;
    AppState* state = nullptr;
    std::unique_ptr<MainWindow> window;
    ContentView* view = nullptr;
    CountingViews counted;
};

TEST_F(ContentViewDrives, TheScopeIsResetOnlyWhenTheSelectionReallyChanges)
{
    state->setSelection(SidebarItem::drive(a));
    state->setSearchAllDrives(true);
    EXPECT_EQ(toolbar().searchField()->prompt(), QStringLiteral("Search all drives"));
    // True stands for all drives, false for the selected one.
    EXPECT_TRUE(toolbar().scopeSwitch()->selection());

    // The same value written again is no change.
    state->setSelection(SidebarItem::drive(a));
    EXPECT_TRUE(state->searchAllDrives());

    state->setSelection(SidebarItem::drive(b));
    // A search widened while looking at Photos must not stay wide after the move to Films.
    EXPECT_FALSE(state->searchAllDrives());
    EXPECT_FALSE(toolbar().scopeSwitch()->selection());
    EXPECT_EQ(toolbar().searchField()->prompt(), QStringLiteral("Search “\u2068Films\u2069”"));

    // A window made while "All Drives" is chosen keeps it.
    state->setSearchAllDrives(true);
    // Building a window reads the selection for the first time, which must not count as a change
    // and reset the scope.
    MainWindow second(state);
    EXPECT_TRUE(state->searchAllDrives());
    EXPECT_TRUE(second.contentView()->toolbarRow()->scopeSwitch()->selection());

    // The scope switch writes the coordinator.
    toolbar().scopeSwitch()->segment(0)->click();
    // Segment 0 is the selected drive, so clicking it narrows the search again.
    EXPECT_FALSE(state->searchAllDrives());
}

TEST_F(ContentViewDrives, ABrowserPerDriveAndOneSearchViewWhileTheTextChanges)
{
    // With no selection the window opens on the overview, made once.
    EXPECT_EQ(counted.overviews, 1);
    state->setSelection(SidebarItem::drive(a));
    EXPECT_EQ(counted.browsers, 1);
    QWidget* browser = view->detailView();

    // A new record of the same drive goes to the same browser.
    m_db->updateDrive(a, "Travel", "", DriveKind::ssd);
    // The catalog was written behind the coordinator's back, so it has to read the drives again.
    state->reloadDrives();
    EXPECT_EQ(view->detailView(), browser);
    EXPECT_EQ(counted.browsers, 1);
    // One record from the making, one from the update with the new label.
    ASSERT_EQ(counted.records.size(), 2u);
    EXPECT_EQ(counted.records.back().label, "Travel");
    EXPECT_EQ(toolbar().searchField()->prompt(), QStringLiteral("Search “\u2068Travel\u2069”"));

    // Progress reports and the same record again rebuild nothing.
    emit state->changed();
    state->reloadDrives();
    // The drive's record is equal to the last one, so it is not handed over again.
    EXPECT_EQ(counted.records.size(), 2u);
    EXPECT_EQ(view->detailView(), browser);

    state->setSelection(SidebarItem::drive(b));
    EXPECT_EQ(counted.browsers, 2);
    EXPECT_NE(view->detailView(), browser);

    // Typing: one search view, given the text as typed and the scope.
    toolbar().searchField()->lineEdit()->setFocus();
    // Three keystrokes: the first space is not a search yet, the letter makes the view with " a",
    // and the last space updates it to " a ". So one view is made, and the last query keeps both
    // spaces.
    QTest::keyClicks(toolbar().searchField()->lineEdit(), QStringLiteral(" a "));
    EXPECT_EQ(state->searchText(), QStringLiteral(" a "));
    EXPECT_EQ(counted.searches, 1);
    EXPECT_EQ(counted.queries.back(), QStringLiteral(" a "));
    // The search is narrowed to Films, the drive selected when typing began.
    EXPECT_EQ(counted.scopes.back(), b);
    state->setSearchAllDrives(true);
    // A change of scope reaches the view that is already there.
    EXPECT_EQ(counted.searches, 1);
    EXPECT_EQ(counted.scopes.back(), std::nullopt);

    // Only spaces: back to the browser, a new one.
    state->setSearchText(QStringLiteral("  "));
    // One for Photos, one for Films, and one more for Films, because the search view had taken the
    // place of its browser.
    EXPECT_EQ(counted.browsers, 3);
    // The spaces stay in the field: they end the search but are not removed.
    EXPECT_EQ(toolbar().searchField()->text(), QStringLiteral("  "));
}

TEST_F(ContentViewDrives, TheToolbarAndTheTaskListFollowTheSettings)
{
    state->setSelection(SidebarItem::drive(a));
    EXPECT_TRUE(shown(toolbar().layoutPicker()));
    EXPECT_EQ(toolbar().layoutPicker()->selection(), QStringLiteral("detail"));
    // In the details layout the window does not show the task list itself.
    EXPECT_FALSE(shown(view->statusBarSlot()));
    EXPECT_EQ(toolbar().slider()->minimum(), 0.75);

    // Clicking "Columns" writes the setting; the window places the task list then.
    toolbar().layoutPicker()->segment(1)->click();
    // The click goes through the stored setting, and the window follows the setting, so a click
    // and a change from elsewhere take the same path.
    EXPECT_EQ(m_settings->text(QStringLiteral("driveLayout")), QStringLiteral("columns"));
    EXPECT_TRUE(shown(view->statusBarSlot()));
    EXPECT_EQ(toolbar().items().sortMenu, true);
    // The window's own sort menu shows then, and only then.
    EXPECT_NE(qobject_cast<ColumnSortMenu*>(toolbar().sortMenu()), nullptr);
    EXPECT_TRUE(shown(toolbar().sortMenu()));

    // A value written elsewhere shows too; an unknown one selects no segment.
    m_settings->setValue(QStringLiteral("driveLayout"), QStringLiteral("tiles"));
    // The toolbar shows no choice, while the rest of the window treats the unknown value as the
    // details layout: the task list and the sort menu go.
    EXPECT_EQ(toolbar().layoutPicker()->selectedIndex(), std::nullopt);
    EXPECT_FALSE(shown(view->statusBarSlot()));
    EXPECT_FALSE(shown(toolbar().sortMenu()));
    m_settings->setValue(QStringLiteral("browserScale"), 1.3);
    // Near, not equal: the slider need not hold exactly the number stored.
    EXPECT_NEAR(toolbar().slider()->value(), 1.3, 0.01);

    state->setSelection(SidebarItem::overview());
    EXPECT_EQ(toolbar().layoutPicker()->items().size(), 2);
    // The slider now serves gridScale, whose range starts at 0.6; with the list chosen below, it
    // changes to listScale and 0.7.
    EXPECT_EQ(toolbar().slider()->minimum(), 0.6);
    m_settings->setValue(QStringLiteral("drivesLayout"), QStringLiteral("list"));
    EXPECT_EQ(toolbar().layoutPicker()->selection(), QStringLiteral("list"));
    EXPECT_EQ(toolbar().slider()->minimum(), 0.7);
    // The overview's zoom writes the scale: the slider follows.
    m_settings->setValue(QStringLiteral("listScale"), 1.4);
    EXPECT_NEAR(toolbar().slider()->value(), 1.4, 0.01);
    // Sends the signal of a user's edit without a drag, so the value is known exactly.
    emit toolbar().slider()->valueEdited(0.9);
    EXPECT_EQ(m_settings->real(QStringLiteral("listScale"), 0), 0.9);
    // Stored rounded, as the slider's arithmetic may not land on the value shown.
    emit toolbar().slider()->valueEdited(0.9000000000000001);
    // Read as text, because the digits show whether the tail was stored; a comparison with some
    // tolerance would let it pass.
    EXPECT_EQ(m_settings->value(QStringLiteral("listScale")).toString(), QStringLiteral("0.9"));
    // The grid's scale was never written, so the fallback 1 comes back: the edits went to the
    // list's key alone.
    EXPECT_EQ(m_settings->real(QStringLiteral("gridScale"), 1), 1);

    state->setSelection(SidebarItem::stats());
    EXPECT_FALSE(shown(toolbar().searchField()));
    EXPECT_FALSE(shown(toolbar().layoutPicker()));
    EXPECT_FALSE(shown(toolbar().slider()));
    EXPECT_FALSE(shown(toolbar().scopeSwitch()));
    EXPECT_EQ(counted.stats, 1);
}

TEST_F(ContentViewDrives, FindFocusesTheSearchFieldOnlyWhileItIsShown)
{
    // Gives the focus somewhere to be, so that a wrong move to the search field can be seen.
    auto* sidebar = new QListWidget;
    view->setSidebar(sidebar);
    window->activateWindow();
    sidebar->setFocus();
    state->setSelection(SidebarItem::stats());
    // The statistics page has no search field, so the request must be dropped, not kept for later.
    NotificationCenter::shared().post(NotificationCenter::focusSearch());
    EXPECT_EQ(window->focusWidget(), sidebar);

    // Shown later, the field does not take a focus asked for while it was hidden.
    state->setSelection(SidebarItem::overview());
    settle();
    EXPECT_EQ(window->focusWidget(), sidebar);

    NotificationCenter::shared().post(NotificationCenter::focusSearch());
    // The same request works once the field is shown, which proves that the earlier one was
    // ignored only because of the hiding.
    EXPECT_EQ(window->focusWidget(), toolbar().searchField()->lineEdit());
}

TEST_F(ContentViewDrives, F9HidesAndShowsTheSidebar)
{
    QSplitter* split = view->findChild<QSplitter*>(QStringLiteral("split"));
    ASSERT_NE(split, nullptr);
    // The splitter has its real sizes only after the layout has run.
    settle();
    // The content's least size where the screen has room, else the room (the offscreen screen is
    // 800 pixels wide).
    const QSize least = view->minimumSize();
    EXPECT_EQ(least.height(), ContentView::leastSize.height());
    EXPECT_LE(least.width(), ContentView::leastSize.width());
    EXPECT_EQ(split->sizes().value(0), ContentView::sidebarIdealWidth);
    EXPECT_EQ(view->sidebarAction()->text(), QStringLiteral("Hide Sidebar"));
    EXPECT_EQ(view->sidebarAction()->shortcut(), QKeySequence(Qt::Key_F9));

    view->sidebarAction()->trigger();
    EXPECT_FALSE(view->sidebarShown());
    // A splitter gives a hidden child no width.
    EXPECT_EQ(split->sizes().value(0), 0);
    EXPECT_EQ(view->sidebarAction()->text(), QStringLiteral("Show Sidebar"));
    // The row's leading padding stays: the title bar is the desktop's. Its empty parts drag the window.
    EXPECT_EQ(toolbar().layout()->contentsMargins().left(), ToolbarRow::padding);
    EXPECT_EQ(toolbar().height(), 52);
    EXPECT_NE(qobject_cast<WindowDragArea*>(&toolbar()), nullptr);

    view->sidebarAction()->trigger();
    EXPECT_TRUE(view->sidebarShown());
    // Showing it again brings the former width back, not whatever the splitter would hand out.
    EXPECT_EQ(split->sizes().value(0), ContentView::sidebarIdealWidth);
    EXPECT_EQ(view->sidebarAction()->text(), QStringLiteral("Hide Sidebar"));
    EXPECT_GE(window->minimumSizeHint().width(), least.width());
    // Hiding and showing must leave the least size as it was.
    EXPECT_EQ(view->minimumSize(), least);
}

TEST_F(ContentViewDrives, AtTheLeastWidthNoTwoToolbarItemsOverlap)
{
    // The window is made 860 wide, or wider if its own minimum asks for more; in that case the
    // check below stops the test, as the width would not be the one it is about.
    window->resize(window->minimumSizeHint().expandedTo(QSize(860, 539)).width(), 539);
    settle();
    ASSERT_EQ(view->width(), 860);
    // Returns an empty string when all is well, else which item leaves the row or which two
    // overlap, so that the failure message tells the reason.
    const auto overlaps = [&]() -> std::string {
        QWidget* items[] = {toolbar().searchField(), toolbar().scopeSwitch(), toolbar().sortMenu(),
                            toolbar().layoutPicker(), toolbar().slider(), toolbar().addMenu()};
        std::vector<QWidget*> shownItems;
        // Hidden items keep an old geometry that means nothing, so only the shown ones are
        // compared.
        for (QWidget* item : items)
            if (item && shown(item))
                shownItems.push_back(item);
        for (std::size_t i = 0; i < shownItems.size(); ++i) {
            // The items' places are in the row's own coordinates, as is rect().
            const QRect place = shownItems[i]->geometry();
            if (!toolbar().rect().contains(place))
                return shownItems[i]->objectName().toStdString() + " leaves the row";
            // Starts after i, so each pair is looked at once. Items that merely touch share no
            // pixel and do not intersect.
            for (std::size_t j = i + 1; j < shownItems.size(); ++j)
                if (place.intersects(shownItems[j]->geometry()))
                    return shownItems[i]->objectName().toStdString() + " overlaps "
                        + shownItems[j]->objectName().toStdString();
        }
        return {};
    };
    state->setSelection(SidebarItem::drive(a));
    // Each layout shows other items, and the sidebar changes the row's width, so all six
    // combinations are tried.
    for (const char* layout : {"detail", "columns", "gallery"}) {
        m_settings->setValue(QStringLiteral("driveLayout"), QString::fromLatin1(layout));
        for (const bool sidebar : {true, false}) {
            SCOPED_TRACE(std::string(layout) + (sidebar ? ", sidebar shown" : ", sidebar hidden"));
            // The action toggles, so it is triggered only when the sidebar is not yet as wanted.
            if (view->sidebarShown() != sidebar)
                view->sidebarAction()->trigger();
            settle();
            EXPECT_EQ(overlaps(), "");
        }
    }
    state->setSelection(SidebarItem::overview());
    settle();
    // The loop ended with the sidebar hidden, so the overview is checked in that state.
    EXPECT_EQ(overlaps(), "");
}

TEST_F(ContentViewDrives, ScrollAreasInTheWindowShowNoScrollBarsUnlessKept)
{
    auto* plain = new QScrollArea;
    auto* kept = new QScrollArea;
    // Marked before the widgets enter the window, which turns off the bars of the scroll areas it
    // finds.
    ScrollIndicators::keep(kept);
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->addWidget(plain);
    layout->addWidget(kept);
    view->setSidebar(holder);
    settle();
    EXPECT_EQ(plain->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(plain->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // This is Qt's default policy, so the marked area was left alone.
    EXPECT_EQ(kept->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST_F(ContentViewDrives, DetailChangesMoveOnlyInsideAnAnimatedChange)
{
    // With instant motion a change would be over before the checks could see it move.
    Motion::setInstant(false);
    auto* stack = view->findChild<DetailStack*>();
    // Outside an AnimatedChange the new view stands in place at once, even with motion switched
    // on.
    state->setSelection(SidebarItem::drive(a));
    EXPECT_FALSE(stack->moving());
    EXPECT_EQ(view->detailView()->pos(), QPoint(0, 0));

    // The overview comes in from the leading edge, the browser from the trailing one, the
    // statistics fade in where they stand.
    {
        // The animation applies to changes made while this object lives, so the selection must
        // change inside the block.
        const AnimatedChange animated(Theme::ease());
        state->setSelection(SidebarItem::overview());
    }
    EXPECT_TRUE(stack->moving());
    EXPECT_LT(view->detailView()->x(), 0);
    {
        const AnimatedChange animated(Theme::ease());
        // Begins while the overview may still be moving in; the new view must take over all the
        // same.
        state->setSelection(SidebarItem::drive(b));
    }
    EXPECT_GT(view->detailView()->x(), 0);
    {
        const AnimatedChange animated(Theme::ease());
        state->setSelection(SidebarItem::stats());
    }
    EXPECT_EQ(view->detailView()->x(), 0);
    // The fade is drawn by a graphics effect on the view, whose position does not change.
    EXPECT_NE(view->detailView()->graphicsEffect(), nullptr);
    // The setting is shared by the whole process, so it is put back for the tests that follow.
    Motion::setInstant(true);
    // At rest every view stands in place.
    ASSERT_TRUE(waitUntil([&] { return !stack->moving(); }));
    // The effect must be gone at the end, or the view would go on being painted through it.
    EXPECT_EQ(view->detailView()->graphicsEffect(), nullptr);
    EXPECT_EQ(view->detailView()->geometry(), stack->rect());
}

} // namespace

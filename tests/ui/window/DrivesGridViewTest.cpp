#include "ui/window/DrivesGridView.h"

#include "OverviewFixture.h"
#include "SteppedScanner.h"
#include "catalog/IsolatedName.h"
#include "support/CoordinatorHarness.h"
#include "support/FailureBound.h"
#include "ui/browser/QuickLook.h"
#include "ui/kit/ArrowKeys.h"
#include "ui/kit/GlyphButton.h"
#include "ui/kit/Motion.h"
#include "ui/window/ContentView.h"
#include "ui/window/DetailViews.h"
#include "ui/window/DriveActions.h"
#include "ui/window/DriveCard.h"
#include "ui/window/DriveContextMenu.h"
#include "ui/window/DriveRow.h"
#include "ui/window/GroupSection.h"
#include "ui/window/MainWindow.h"
#include "ui/window/OverviewParts.h"
#include "ui/window/ScanStatusBar.h"
#include "ui/window/SectionHints.h"
#include "ui/window/UnarchivedRow.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

class DrivesGridViewTest : public OverviewFixture {
protected:
    // Tiles made and let go, and placements, so far.
    struct Counts {
        int made, dropped, relayouts;
        bool operator==(const Counts&) const = default;
    };
    Counts counts() const { return {view->tilesMade(), view->tilesDropped(), view->relayouts()}; }
};

TEST_F(DrivesGridViewTest, TheColumnsLaidOutAreTheColumnsTheKeysUse)
{
    startWith(12);
    for (const auto& [width, scale, columns] :
         std::vector<std::tuple<int, double, int>>{{800, 1.0, 3}, {1000, 0.6, 5}, {520, 1.6, 1}}) {
        m_settings->setValue(QStringLiteral("gridScale"), scale);
        DrivesGridView& v = show(width);
        SCOPED_TRACE(testing::Message() << width << " at " << scale);
        EXPECT_EQ(v.scrollArea()->viewport()->width(), width);
        EXPECT_EQ(v.columnCount(), columns);
        EXPECT_EQ(v.laidColumns(), columns);
        std::set<int> lefts;
        for (const int64_t id : ids) {
            if (DriveTileView* t = v.tile(id); t && t->isVisible())
                lefts.insert(t->x());
        }
        EXPECT_EQ(int(lefts.size()), columns);
        // The first row holds the first drives in order, left to right.
        ASSERT_NE(v.tile(ids[0]), nullptr);
        if (columns > 1) {
            EXPECT_LT(v.tile(ids[0])->x(), v.tile(ids[1])->x());
        }
    }
}

TEST_F(DrivesGridViewTest, ASecondaryClickOnACardOpensItsMenuAndSelectsNothing)
{
    startWith(3);
    DrivesGridView& v = show(800, 600);
    DriveTileView* card = v.tile(ids[1]);
    ASSERT_NE(card, nullptr);
    const QPoint at = card->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, card->mapToGlobal(at));
    QApplication::sendEvent(card, &click);
    QPointer<DriveContextMenu> menu = qobject_cast<DriveContextMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_TRUE(state->selectedDrives().empty());
    menu->close();
    EXPECT_TRUE(waitUntil([&] { return menu.isNull(); }));
}

TEST_F(DrivesGridViewTest, CardsAreMadeAsTheyComeNearAndKept)
{
    startWith(120);
    DrivesGridView& v = show(800, 600);
    const std::vector<int64_t> order = v.orderedDriveIds();
    ASSERT_EQ(order.size(), 120u);
    // Three columns, a viewport and one below it made ahead: far fewer than all.
    EXPECT_GT(v.tilesMade(), 0);
    EXPECT_LT(v.tilesMade(), 40);
    EXPECT_EQ(v.tile(order.back()), nullptr);
    DriveTileView* first = v.tile(order.front());
    ASSERT_NE(first, nullptr);

    QScrollBar* bar = v.scrollArea()->verticalScrollBar();
    for (int value = 0; value <= bar->maximum(); value += 150)
        bar->setValue(value);
    bar->setValue(bar->maximum());
    ASSERT_NE(v.tile(order.back()), nullptr);
    EXPECT_TRUE(v.tile(order.back())->isVisible());
    EXPECT_EQ(v.tilesMade(), 120);
    EXPECT_EQ(v.tilesDropped(), 0);
    // Back at the top the first card is the one made first.
    bar->setValue(0);
    EXPECT_EQ(v.tile(order.front()), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(v.tilesMade(), 120);
}

// A scroll step tells no card what it was told already; a change of the drives reaches the cards
// near the viewport at once and every other card once, as it comes near.
TEST_F(DrivesGridViewTest, ScrollingTellsCardsOnlyWhatChanged)
{
    startWith(60);
    DrivesGridView& v = show(800, 600);
    QScrollBar* bar = v.scrollArea()->verticalScrollBar();
    const auto scrollThrough = [&] {
        for (int value = 0; value <= bar->maximum(); value += 120)
            bar->setValue(value);
        bar->setValue(0);
    };
    scrollThrough();
    ASSERT_EQ(v.tilesMade(), 60);
    const int told = v.factsPushed();
    scrollThrough();
    EXPECT_EQ(v.factsPushed(), told);

    // A renamed drive: the cards near the viewport are told at once, the others as they come near.
    m_db->updateDrive(ids[0], "Renamed", "", DriveKind::ssd);
    state->reloadDrives();
    settle();
    EXPECT_EQ(v.tile(ids[0])->drive().label, "Renamed");
    const int afterReload = v.factsPushed();
    EXPECT_GT(afterReload, told);
    EXPECT_LT(afterReload, told + 60);
    scrollThrough();
    EXPECT_EQ(v.factsPushed(), told + 60);
    scrollThrough();
    EXPECT_EQ(v.factsPushed(), told + 60);
}

TEST_F(DrivesGridViewTest, ProgressReportsAndUnchangedReloadsMakeAndDropNothing)
{
    startWith(6, 2);
    DrivesGridView& v = show();
    state->startScan(ids[0], true);
    ASSERT_TRUE(waitUntil([&] { return state->scans().contains(ids[0]); }));
    settle();
    DriveTileView* scanning = v.tile(ids[0]);
    ASSERT_NE(scanning, nullptr);
    EXPECT_TRUE(scanning->scanning());
    EXPECT_TRUE(scanning->activeTask());
    EXPECT_TRUE(scanning->connected());
    EXPECT_FALSE(v.tile(ids[2])->connected());

    const Counts before = counts();
    for (int i = 1; i <= 3; ++i) {
        const ScanProgress progress{i * 100, i, i * 1000, "DCIM", 0};
        scanner.report(progress);
        ASSERT_TRUE(waitUntil([&] { return state->scans().at(ids[0]) == progress; }));
        settle();
    }
    EXPECT_EQ(counts(), before);
    state->reloadDrives();
    settle();
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(v.tile(ids[0]), scanning);

    // A changed record reaches its card in place.
    m_db->updateDrive(ids[3], "Renamed", "", DriveKind::ssd);
    state->reloadDrives();
    settle();
    EXPECT_EQ(v.tile(ids[3])->drive().label, "Renamed");
    EXPECT_EQ(counts().made, before.made);
    EXPECT_EQ(counts().dropped, before.dropped);

    // The scan's end flips the flags back.
    scanner.succeed({10, 1, 100, "", 0});
    ASSERT_TRUE(waitUntil([&] { return state->scans().empty(); }));
    settle();
    EXPECT_FALSE(scanning->scanning());
    EXPECT_FALSE(scanning->activeTask());
}

TEST_F(DrivesGridViewTest, ACardOffersNoScanWhileItsDriveIsBeingEjected)
{
    startWith(2, 2);
    DrivesGridView& v = show();
    DriveTileView* card = v.tile(ids[0]);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->actions()->scanButton()->isEnabled());
    state->eject(*state->drive(ids[0]));
    settle();
    EXPECT_FALSE(card->actions()->scanButton()->isEnabled());
    EXPECT_TRUE(v.tile(ids[1])->actions()->scanButton()->isEnabled());
    // Refused, and left as it is.
    ASSERT_TRUE(waitUntil([&] { return !m_ejector.requests.empty(); }));
    m_ejector.answer(false);
    settle();
    EXPECT_TRUE(card->actions()->scanButton()->isEnabled());
}

TEST_F(DrivesGridViewTest, ARegroupMovesOneCardIntoItsNewSection)
{
    startWith(5);
    const int64_t photos = m_db->createGroup("Photos");
    const int64_t films = m_db->createGroup("Films");
    m_db->setGroup(ids[0], photos);
    m_db->setGroup(ids[1], photos);
    m_db->setGroup(ids[2], films);
    state->reloadGroups();
    state->reloadDrives();
    DrivesGridView& v = show();

    const std::vector<GroupSection*> sections = v.groupSections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0]->title(), QStringLiteral("Photos"));
    EXPECT_EQ(sections[1]->title(), QStringLiteral("Films"));
    EXPECT_EQ(sections[2]->title(), QStringLiteral("MAIN"));
    DriveTileView* moving = v.tile(ids[1]);
    ASSERT_NE(moving, nullptr);
    EXPECT_EQ(moving->parentWidget(), sections[0]);

    const Counts before = counts();
    m_db->setGroup(ids[1], films);
    state->reloadDrives();
    settle();
    EXPECT_EQ(v.tile(ids[1]), moving);
    EXPECT_EQ(moving->parentWidget(), sections[1]);
    EXPECT_TRUE(moving->isVisible());
    EXPECT_EQ(counts().made, before.made);
    EXPECT_EQ(counts().dropped, before.dropped);
    // Films now shows Disk2 then Disk3, side by side in its row.
    EXPECT_EQ(v.tile(ids[2])->geometry().top(), moving->geometry().top());
    EXPECT_LT(moving->x(), v.tile(ids[2])->x());

    // Collapsed: the header and the one-line summary; its drives are skipped by the keys.
    v.toggleCollapsed(true, QString::number(films));
    EXPECT_EQ(m_settings->text(QStringLiteral("collapsedGroups")), QString::number(films));
    settle();
    EXPECT_FALSE(moving->isVisible());
    EXPECT_EQ(sections[1]->height() - TileBlock::reach().top() - TileBlock::reach().bottom(),
              sections[1]->contentTop() + CollapsedHint::tileHeight);
    EXPECT_EQ(v.orderedDriveIds(), (std::vector<int64_t>{ids[0], ids[3], ids[4]}));

    // A card moved into the collapsed section while its own section goes away goes on there,
    // hidden; the others stay as they were.
    DriveTileView* first = v.tile(ids[0]);
    DriveTileView* sole = v.tile(ids[4]);
    m_db->setGroup(ids[0], films);
    state->deleteGroup(photos);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(v.groupSections().size(), 2u);
    EXPECT_EQ(v.tile(ids[0]), first);
    EXPECT_EQ(first->parentWidget(), v.groupSections()[0]);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(v.tile(ids[4]), sole);
    EXPECT_EQ(counts().made, before.made);
    EXPECT_EQ(counts().dropped, before.dropped);
    EXPECT_EQ(v.orderedDriveIds(), (std::vector<int64_t>{ids[3], ids[4]}));
    // Expanded, the card comes back with its new record.
    v.toggleCollapsed(false, QString::number(films));
    settle();
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->drive().groupId, films);
    EXPECT_EQ(counts().made, before.made);
}

TEST_F(DrivesGridViewTest, LayoutAndZoomFollowTheSettings)
{
    startWith(4);
    m_settings->setValue(QStringLiteral("drivesLayout"), QStringLiteral("columns"));
    DrivesGridView& v = show();
    // An older version's value is rewritten when the overview is shown.
    EXPECT_EQ(m_settings->text(QStringLiteral("drivesLayout")), QStringLiteral("grid"));
    EXPECT_NE(qobject_cast<DriveCard*>(v.tile(ids[0])), nullptr);

    m_settings->setValue(QStringLiteral("drivesLayout"), QStringLiteral("list"));
    settle();
    auto* row = qobject_cast<DriveRow*>(v.tile(ids[0]));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(v.columnCount(), 1);
    EXPECT_EQ(row->width(), 800 - 48);

    // The toolbar's slider writes the same key: the rows follow.
    m_settings->setValue(QStringLiteral("listScale"), 1.3);
    settle();
    EXPECT_DOUBLE_EQ(row->scale(), 1.3);
    v.applyZoom(0.5);
    EXPECT_DOUBLE_EQ(m_settings->real(QStringLiteral("listScale"), 0), 1.5);

    m_settings->setValue(QStringLiteral("drivesLayout"), QStringLiteral("List"));
    settle();
    EXPECT_NE(qobject_cast<DriveCard*>(v.tile(ids[0])), nullptr);
    v.applyZoom(-1);
    EXPECT_DOUBLE_EQ(m_settings->real(QStringLiteral("gridScale"), 0), 0.6);
    EXPECT_DOUBLE_EQ(m_settings->real(QStringLiteral("listScale"), 0), 1.5);
    settle();
    EXPECT_DOUBLE_EQ(v.tile(ids[0])->scale(), 0.6);
    EXPECT_EQ(v.columnCount(), 4);
}

// Steps whose sum in doubles misses a round scale store the round one, in the settings file too.
TEST_F(DrivesGridViewTest, ZoomStepsStoreRoundedScales)
{
    startWith(2);
    DrivesGridView& v = show();
    struct Case {
        const char* what;
        std::vector<double> steps;
        const char* stored;
    };
    const std::vector<Case> cases{
        // Each sum as doubles add it: 1.3000000000000003, 0.7000000000000001, 1.2800000000000002.
        {"three large steps up", {0.1, 0.1, 0.1}, "1.3"},
        {"three large steps down", {-0.1, -0.1, -0.1}, "0.7"},
        {"seven wheel steps", {0.04, 0.04, 0.04, 0.04, 0.04, 0.04, 0.04}, "1.28"},
        {"trackpad steps", {0.004, 0.004, 0.004}, "1.012"},
    };
    for (const Case& c : cases) {
        m_settings->setValue(QStringLiteral("gridScale"), 1.0);
        for (const double step : c.steps)
            v.applyZoom(step);
        EXPECT_EQ(m_settings->value(QStringLiteral("gridScale")).toString(), QString::fromLatin1(c.stored)) << c.what;
    }
    m_settings->sync();
    QFile file(m_settings->fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("gridScale=1.012\n")));
}

TEST_F(DrivesGridViewTest, CtrlAndTheWheelOverTheOverviewZoom)
{
    startWith(4);
    DrivesGridView& v = show();
    QWidget* viewport = v.scrollArea()->viewport();
    const auto wheel = [&](QPoint pixel, QPoint angle) {
        const QPointF at(100, 100);
        QWheelEvent event(at, viewport->mapToGlobal(at), pixel, angle, Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
        settle();
    };
    wheel({}, {0, 120});
    EXPECT_NEAR(m_settings->real(QStringLiteral("gridScale"), 0), 1.04, 1e-9);
    wheel({0, 10}, {0, 120});
    EXPECT_NEAR(m_settings->real(QStringLiteral("gridScale"), 0), 1.08, 1e-9);
    EXPECT_NEAR(v.tile(ids[0])->scale(), 1.08, 1e-9);
    // Nothing scrolled meanwhile.
    EXPECT_EQ(v.scrollArea()->verticalScrollBar()->value(), 0);

    // A layout switch between two steps: the next step moves the list's zoom.
    m_settings->setValue(QStringLiteral("drivesLayout"), QStringLiteral("list"));
    wheel({}, {0, -120});
    EXPECT_NEAR(m_settings->real(QStringLiteral("listScale"), 0), 0.96, 1e-9);
    EXPECT_NEAR(m_settings->real(QStringLiteral("gridScale"), 0), 1.08, 1e-9);
}

TEST_F(DrivesGridViewTest, KeysClicksAndEscapeInTheWindow)
{
    startWith(5, 1);
    DrivesGridView& v = show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), failureBoundMs));
    ASSERT_EQ(ArrowKeys::contentHook(), v.keys());
    const auto type = [&](Qt::Key key) {
        QTest::keyClick(window->windowHandle(), key);
        settle();
    };

    // Nothing selected: Right selects the first drive and the overview takes the focus.
    type(Qt::Key_Right);
    EXPECT_EQ(state->selectedDrives(), std::set<int64_t>{ids[0]});
    EXPECT_EQ(v.anchor(), ids[0]);
    EXPECT_TRUE(v.hasFocus());
    type(Qt::Key_Down);
    EXPECT_EQ(state->selectedDrives(), std::set<int64_t>{ids[3]});
    EXPECT_TRUE(v.tile(ids[3])->selected());
    EXPECT_FALSE(v.tile(ids[0])->selected());

    // Space on a connected drive keeps its volume for the preview; on an offline one it beeps.
    v.selectOnly(ids[0]);
    type(Qt::Key_Space);
    ASSERT_TRUE(quickLook->item().has_value());
    EXPECT_EQ(quickLook->item()->previewItemURL, QUrl::fromLocalFile(QStringLiteral("/media/user/Disk1")));
    EXPECT_EQ(quickLook->item()->previewItemTitle, isolatedName(std::string("Disk1")));
    EXPECT_EQ(v.previewItem(*state->drive(ids[1])), std::nullopt);
    quickLook->closePanel();

    // Shift-click adds the range from the anchor; Escape clears and keeps the anchor.
    QTest::mouseClick(v.tile(ids[2]), Qt::LeftButton, Qt::ShiftModifier, v.tile(ids[2])->rect().center());
    settle();
    EXPECT_EQ(state->selectedDrives(), (std::set<int64_t>{ids[0], ids[1], ids[2]}));
    EXPECT_EQ(v.anchor(), ids[0]);
    type(Qt::Key_Escape);
    EXPECT_TRUE(state->selectedDrives().empty());
    EXPECT_EQ(v.anchor(), ids[0]);

    // A click on empty space clears too.
    state->setSelectedDrives({ids[4]});
    settle();
    QTest::mouseClick(v.content(), Qt::LeftButton, {}, QPoint(5, v.content()->height() - 5));
    settle();
    EXPECT_TRUE(state->selectedDrives().empty());

    // Return opens the drive.
    v.selectOnly(ids[1]);
    type(Qt::Key_Return);
    EXPECT_EQ(state->selection(), SidebarItem::drive(ids[1]));
}

TEST_F(DrivesGridViewTest, ASelectionOfTheAnchorAloneIsScrolledToAndPreviewed)
{
    startWith(60, 60);
    DrivesGridView& v = show(800, 600);
    QScrollBar* bar = v.scrollArea()->verticalScrollBar();
    const std::vector<int64_t> order = v.orderedDriveIds();
    const int viewport = v.scrollArea()->viewport()->height();
    const auto inView = [&](int64_t id) {
        const std::optional<QRect> place = v.tileRect(id);
        return place && place->top() >= bar->value() && place->bottom() < bar->value() + viewport;
    };
    quickLook->toggle(v.previewItem(*state->drive(order[0])));
    ASSERT_TRUE(quickLook->isPanelVisible());

    // A selection made elsewhere that is not {anchor} scrolls nothing.
    state->setSelectedDrives({order[40], order[41]});
    settle();
    EXPECT_EQ(bar->value(), 0);

    // The anchor alone: just far enough to show its card whole, and the preview follows.
    v.selectOnly(order[40]);
    settle();
    EXPECT_TRUE(inView(order[40]));
    EXPECT_EQ(v.tileRect(order[40])->bottom() + 1, bar->value() + viewport);
    ASSERT_TRUE(quickLook->item().has_value());
    EXPECT_EQ(quickLook->item()->previewItemTitle, isolatedName(state->drive(order[40])->displayName()));
    v.selectOnly(order[1]);
    settle();
    EXPECT_EQ(bar->value(), v.tileRect(order[1])->top());

    // An offline drive has nothing to preview: the panel closes.
    m_watcher.unmount("/media/user/" + state->drive(order[2])->name);
    settle();
    v.selectOnly(order[2]);
    settle();
    EXPECT_FALSE(quickLook->isPanelVisible());
}

TEST_F(DrivesGridViewTest, ALiveReorderEasesTheCardsIntoPlace)
{
    startWith(6);
    DrivesGridView& v = show();
    Motion::setInstant(false);
    DriveTileView* moving = v.tile(ids[0]);
    const QRect before = moving->geometry();
    state->beginDriveDrag({ids[0]});
    state->dragEnteredDrive(ids[4]);
    settle();
    // The coordinator animates the live order: the card sets out from where it was.
    const std::vector<int64_t> order = v.orderedDriveIds();
    EXPECT_EQ(std::find(order.begin(), order.end(), ids[0]) - order.begin(), 4);
    const QRect target = v.tileRect(ids[0])->translated(-moving->parentWidget()->pos());
    EXPECT_NE(moving->geometry(), target);
    EXPECT_EQ(moving->geometry(), before);
    ASSERT_TRUE(waitUntil([&] { return moving->geometry() == target; }));
    Motion::setInstant(true);
    state->endDriveDrag();
    settle();
}

TEST_F(DrivesGridViewTest, VolumesNotInTheArchiveOverTheEmptyState)
{
    MountedVolume stranger = volume("X", "Stranger");
    m_watcher.mountedAtStart.push_back(stranger);
    startWith(0);
    DrivesGridView& v = show();
    ASSERT_EQ(v.unarchivedBlock()->rows().size(), 1u);
    EXPECT_TRUE(v.unarchivedBlock()->isVisible());
    EXPECT_TRUE(v.emptyState()->isVisible());
    EXPECT_GT(v.emptyState()->y(), v.unarchivedBlock()->geometry().bottom());
    EXPECT_FALSE(v.bottomBar()->isVisible());
    // No drives: no key is taken.
    EXPECT_FALSE(v.handleKey(ArrowKeys::Key::right, *v.keys()));

    // Adding it turns the row into the first card and brings the bottom bar.
    state->addVolume(stranger);
    ASSERT_TRUE(waitUntil([&] { return !state->drives().empty(); }));
    settle();
    EXPECT_FALSE(v.unarchivedBlock()->isVisible());
    EXPECT_FALSE(v.emptyState()->isVisible());
    EXPECT_TRUE(v.bottomBar()->isVisible());
    EXPECT_NE(v.tile(state->drives().front().id), nullptr);
    EXPECT_TRUE(v.summaryLine()->text().startsWith(QStringLiteral("1 drive · 1 connected · ")));
}

// The window with the real overview, a browser that shows its own task list where it is to
// (scanned, not in columns), and a notice so that every task list has something to show.
TEST_F(DrivesGridViewTest, ExactlyOneVisibleTaskListInEveryPlacement)
{
    startWith(0);
    auto main = std::make_unique<MainWindow>(state.get());
    ContentView* content = main->contentView();
    DetailViews views = DetailViews::standard(*state);
    AppState* s = state.get();
    Settings* settings = m_settings.get();
    views.makeBrowser = [s, settings](const Drive& drive) -> QWidget* {
        auto* browser = new QWidget;
        auto* column = new QVBoxLayout(browser);
        column->addStretch(1);
        if (drive.rootId && settings->text(QStringLiteral("driveLayout"), QStringLiteral("detail")) != "columns")
            column->addWidget(new ScanStatusBar(*s, 4));
        return browser;
    };
    content->setDetailViews(views);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get(), failureBoundMs));
    state->setThumbNotice(QStringLiteral("The thumbnail storage is full."));

    const auto visibleTaskLists = [&] {
        settle();
        int n = 0;
        for (ScanStatusBar* bar : main->findChildren<ScanStatusBar*>())
            n += bar->isVisible() ? 1 : 0;
        return n;
    };
    const auto placedByWindow = [&] { return content->statusBarSlot()->isVisible(); };

    // The overview with the archive empty: the window's.
    EXPECT_EQ(visibleTaskLists(), 1);
    EXPECT_TRUE(placedByWindow());

    const MountedVolume v = volume("N", "Never");
    const int64_t never = m_db->addDrive(v, v.manufacturer, std::nullopt);
    const int64_t scanned = m_db->addDrive(volume("S", "Scanned"), std::nullopt, std::nullopt);
    markScanned(scanned);
    state->reloadDrives();
    // The overview with drives: its own.
    EXPECT_EQ(visibleTaskLists(), 1);
    EXPECT_FALSE(placedByWindow());

    state->setSelection(SidebarItem::drive(never));
    EXPECT_EQ(visibleTaskLists(), 1);
    EXPECT_TRUE(placedByWindow());

    state->setSelection(SidebarItem::drive(scanned));
    EXPECT_EQ(visibleTaskLists(), 1);
    EXPECT_FALSE(placedByWindow());

    m_settings->setValue(QStringLiteral("driveLayout"), QStringLiteral("columns"));
    state->setSelection(SidebarItem::drive(never));
    state->setSelection(SidebarItem::drive(scanned));
    EXPECT_EQ(visibleTaskLists(), 1);
    EXPECT_TRUE(placedByWindow());

    state->setSelection(SidebarItem::stats());
    EXPECT_EQ(visibleTaskLists(), 1);
    EXPECT_TRUE(placedByWindow());

    state->setSearchText(QStringLiteral("x"));
    EXPECT_EQ(visibleTaskLists(), 1);
    EXPECT_TRUE(placedByWindow());

    state->setSearchText({});
    state->setSelection(SidebarItem::overview());
    EXPECT_EQ(visibleTaskLists(), 1);
    EXPECT_FALSE(placedByWindow());
}

} // namespace

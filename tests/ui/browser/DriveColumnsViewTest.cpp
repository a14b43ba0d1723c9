/*
 * Real mouse clicks and key presses drive the columns layout inside an exposed window, and the
 * resulting path, column widgets and geometry are compared with known ids and pixel sizes. The
 * layout setting is stored before a view is built, so each view starts out in columns. A press
 * looks up its row in a loaded model, so a test waits for the listings to settle before it presses
 * in a column that has just opened. Clicks and arrows both end up in the path held by the columns
 * state, which is what the tests read back.
 */
#include "BrowserFixture.h"

#include "platform/Settings.h"
#include "support/FailureBound.h"
#include "ui/browser/ColumnModel.h"
#include "ui/browser/ColumnsState.h"
#include "ui/browser/DriveBrowserView.h"
#include "ui/browser/DriveColumnsView.h"
#include "ui/browser/FileInfoColumn.h"
#include "ui/browser/FolderColumn.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

namespace {

// The browser of the card in its columns layout, on screen at 700 × 500.
class DriveColumnsViewTest : public BrowserFixture {
protected:
    // build() has to come first, since the rows, the root id and the state used below come from
    // it.
    void SetUp() override
    {
        build(false);
        empty = rows->folder(driveId, root, "Empty");
        m_state->settings().setValue(DriveBrowser::layoutKey, QStringLiteral("columns"));
    }

    // Checks with EXPECT because ASSERT returns without a value, which does not compile in a
    // function that returns the view. The wait at the end means the root column has its rows when
    // a test gets the view.
    std::unique_ptr<DriveBrowserView> showView()
    {
        auto view = std::make_unique<DriveBrowserView>(*m_state, drive());
        view->resize(700, 500);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get(), failureBoundMs));
        EXPECT_TRUE(view->columnsView());
        EXPECT_TRUE(settledColumns(*view));
        return view;
    }
    // Asks the view for its columns on each poll and covers the whole state, not one column.
    static bool settledColumns(DriveBrowserView& view)
    {
        return waitUntil([&] { return !view.columnsView()->columnsState().isLoading(); });
    }
    // Presses the row of `id` in column `column`, as a person would.
    static void press(DriveBrowserView& view, std::size_t column, int64_t id)
    {
        // at() throws for a column that is not open, which fails the test instead of reading past
        // the end.
        FolderColumn* folder = view.columnsView()->folderColumns().at(column);
        ColumnModel* model = folder->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->entryAt(row).id == id) {
                // visualRect() answers in viewport coordinates, so the click goes to the viewport
                // and not to the list around it.
                const QRect rect = folder->list()->visualRect(model->index(row));
                QTest::mouseClick(folder->list()->viewport(), Qt::LeftButton, {}, rect.center());
                return;
            }
        }
        ADD_FAILURE() << "no row " << id << " in column " << column;
    }

    // Id of a folder without children, for the case where a listing arrives with no rows.
    int64_t empty = 0;
};

TEST_F(DriveColumnsViewTest, ClicksOpenColumnsAndAFileBringsTheInformationColumnScrolledIntoView)
{
    auto view = showView();
    DriveColumnsView& columns = *view->columnsView();
    ASSERT_EQ(columns.folderColumns().size(), 1u);
    EXPECT_EQ(columns.folderColumns()[0]->objectName(), "col-1");
    EXPECT_FALSE(columns.infoColumn());

    press(*view, 0, dcim);
    ASSERT_TRUE(settledColumns(*view));
    EXPECT_EQ(ids(columns.columnsState().path()), std::vector<int64_t>{dcim});
    ASSERT_EQ(columns.folderColumns().size(), 2u);
    EXPECT_EQ(columns.folderColumns()[1]->model()->rowCount(), 3);
    // The lists select nothing and take no focus: the path is the selection.
    for (FolderColumn* column : columns.folderColumns()) {
        EXPECT_FALSE(column->list()->selectionModel()->hasSelection());
        EXPECT_EQ(column->list()->focusPolicy(), Qt::NoFocus);
    }

    press(*view, 1, a);
    ASSERT_TRUE(settledColumns(*view));
    EXPECT_EQ(ids(columns.columnsState().path()), (std::vector<int64_t>{dcim, a}));
    FileInfoColumn* info = columns.infoColumn();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width(), 240 + 60);
    EXPECT_EQ(info->objectName(), "col-info");
    // 2 × 240 + 300 is wider than the strip: its end is at the strip's trailing edge.
    QScrollBar* bar = columns.strip()->horizontalScrollBar();
    // The columns need 780 pixels and the window has 700, so there must be something to scroll.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    // The column's geometry is in the scrolled content, so the bar's value is taken off to get
    // viewport coordinates. QRect::right() is the last pixel inside, hence the + 1: the columns
    // start at 0, 240 and 480, the last one's right() is 779, and 780 less the scroll offset is
    // the viewport's width.
    EXPECT_EQ(info->geometry().right() + 1 - bar->value(), columns.strip()->viewport()->width());

    // The root column's folder again: DCIM's column stays, the information column goes.
    press(*view, 0, dcim);
    // Read without waiting: the click itself must have shortened the path.
    EXPECT_EQ(ids(columns.columnsState().path()), std::vector<int64_t>{dcim});
    EXPECT_FALSE(columns.infoColumn());
    EXPECT_EQ(columns.folderColumns().size(), 2u);
}

TEST_F(DriveColumnsViewTest, AColumnShowsNothingUntilItsListingArrivesThenEmptyFolder)
{
    // Declared before the view so that it is destroyed after it, as the view's state keeps the
    // wrapped lister.
    HeldLister held;
    auto view = showView();
    ColumnsState& state = view->columnsView()->columnsState();
    state.setLister(held.wrap([this](int64_t folder, std::stop_token stop) { return m_state->db().children(folder, stop); }));
    // Held before the click, or the listing could arrive before the loading state is checked. The
    // root column was listed before the lister was swapped.
    held.hold(empty);
    press(*view, 0, empty);
    ASSERT_EQ(view->columnsView()->folderColumns().size(), 2u);
    FolderColumn* column = view->columnsView()->folderColumns()[1];
    // No rows is true both while loading and for an empty folder; only the label tells the two
    // apart.
    EXPECT_EQ(column->model()->rowCount(), 0);
    EXPECT_FALSE(column->emptyLabel()->isVisible());
    held.release(empty);
    ASSERT_TRUE(settledColumns(*view));
    EXPECT_TRUE(column->emptyLabel()->isVisible());
    EXPECT_EQ(column->emptyLabel()->text(), "Empty folder");
    EXPECT_FALSE(view->columnsView()->infoColumn());
}

TEST_F(DriveColumnsViewTest, RepaintsSortNothingAndTheZoomWidensTheColumns)
{
    auto view = showView();
    DriveColumnsView& columns = *view->columnsView();
    press(*view, 0, dcim);
    ASSERT_TRUE(settledColumns(*view));
    const int sorts = columns.columnsState().sortsRun();
    // Two listings have arrived, the root's and DCIM's, with one sort for each.
    EXPECT_EQ(sorts, 2);
    for (int i = 0; i < 20; ++i)
        view->repaint();
    m_state->settings().setValue(DriveBrowser::scaleKey, 1.6);
    view->repaint();
    EXPECT_EQ(columns.columnsState().sortsRun(), sorts);
    // 240 × 1.6 = 384, and the second column starts exactly where the first ends.
    EXPECT_EQ(columns.folderColumns()[0]->width(), 384);
    EXPECT_EQ(columns.folderColumns()[1]->geometry().left(), 384);
    FolderColumn* first = columns.folderColumns()[0];
    EXPECT_EQ(first->list()->visualRect(first->model()->index(1)).height(), 35);
    EXPECT_EQ(ids(columns.columnsState().path()), std::vector<int64_t>{dcim});
}

TEST_F(DriveColumnsViewTest, EachShowingOfTheLayoutStartsAfreshFromTheSpot)
{
    auto view = showView();
    press(*view, 0, dcim);
    ASSERT_TRUE(settledColumns(*view));
    // Not waited for: the layout changes right after the click, and the path must still end in b.
    press(*view, 1, b);
    m_state->settings().setValue(DriveBrowser::layoutKey, QStringLiteral("detail"));
    // Leaving the layout drops the columns view, so a reference to it or its state must not be
    // kept across the switch. The path checked below therefore comes back through a newly made
    // one.
    EXPECT_FALSE(view->columnsView());
    m_state->settings().setValue(DriveBrowser::layoutKey, QStringLiteral("columns"));
    ASSERT_TRUE(view->columnsView());
    ASSERT_TRUE(settledColumns(*view));
    EXPECT_EQ(ids(view->columnsView()->columnsState().path()), (std::vector<int64_t>{dcim, b}));
}

TEST_F(DriveColumnsViewTest, ArrowsTypedInTheWindowReachTheColumns)
{
    auto view = showView();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get(), failureBoundMs));
    // The keys are sent to the browser view itself, because the column lists take no focus.
    view->setFocus();
    ColumnsState& state = view->columnsView()->columnsState();
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(ids(state.path()), std::vector<int64_t>{dcim});
    QTest::keyClick(view.get(), Qt::Key_Right);
    // Right steps into DCIM and needs its children, which may still be loading after Down, so the
    // path is polled.
    ASSERT_TRUE(waitUntil([&] { return state.path().size() == 2; }));
    EXPECT_EQ(ids(state.path()), (std::vector<int64_t>{dcim, canon}));
    // With Shift the key is not the browser's.
    QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(state.path().size(), 2u);
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(ids(state.path()), std::vector<int64_t>{dcim});
}

} // namespace

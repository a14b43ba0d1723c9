/*
 * Checks the result table of a SearchView: sorting, selection, opening a hit, the connected dots
 * and the column widths. Most tests start from viewWithThreeHits(), which installs a canned
 * answer, builds a view and lets its held query finish, so that the rows are on show before a test
 * clicks, selects or asks for a menu. Row numbers in the tests assume the starting order, name
 * ascending: Zebra is row 0, apple 1, banana 2. One test uses a MainWindow over rows written into
 * the catalog instead, because there the hit's opening must swap the detail view.
 */
#include "SearchViewFixture.h"

#include "support/SortMark.h"
#include "ui/browser/DriveBrowser.h"
#include "ui/browser/DriveBrowserView.h"
#include "ui/kit/DateText.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SearchTableTest : public SearchViewFixture {
protected:
    // Three hits that every column orders differently: names by bytes ("Zebra" first), sizes as
    // numbers, undated first.
    SearchView& viewWithThreeHits()
    {
        // The answer stays installed for later queries of the same test, until another setAnswer
        // replaces it. Rows come in the order of their ids, which differs from the order on show,
        // so a view that did not sort would fail the name checks.
        held.setAnswer([this](const std::string&) {
            return Database::SearchHits{{hit(1, "apple", 10, Date{1'600'000'000}), hit(2, "banana", 300, Date{1'300'000'000}),
                                         hit(3, "Zebra", 2, std::nullopt, films)},
                                        false, false};
        });
        SearchView& view = makeView(QStringLiteral("a"));
        view.show();
        answerNext(view);
        return view;
    }

    // Clicks 20 pixels inside the section's left edge, since a press close to a border would grab
    // the resize handle instead of sorting. The viewport position takes horizontal scrolling into
    // account.
    static void clickHeader(SearchView& view, int column)
    {
        QHeaderView* header = view.table()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + 20, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // Replaces the selection by whole rows, added in the order given: {2, 1} selects row 2 first.
    // Only the selection model is told, so the current index is not moved.
    static void select(SearchView& view, std::initializer_list<int> rows)
    {
        QItemSelectionModel* selection = view.table()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(view.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The selection model promises no row order, so the rows are sorted to make the result
    // comparable with a plain list.
    static std::vector<int> selectedRows(const SearchView& view)
    {
        std::vector<int> rows;
        for (const QModelIndex& i : view.table()->selectionModel()->selectedRows())
            rows.push_back(i.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Gives viewport coordinates, which both the simulated mouse events and menuAt() are given
    // here.
    static QPoint centreOf(const SearchView& view, int row)
    {
        return view.table()->visualRect(view.model()->index(row, 0)).center();
    }
};

TEST_F(SearchTableTest, AnAscendingSortShowsTheUpwardMark)
{
    SearchView& view = viewWithThreeHits();
    EXPECT_EQ(ascendingMarkPointsUp(*view.table()->horizontalHeader()), true);
}

TEST_F(SearchTableTest, HeaderClicksSortTheRowsOnShowWithoutANewQuery)
{
    SearchView& view = viewWithThreeHits();
    using Names = std::vector<std::string>;
    // Upper case sorts before lower case when names are compared by bytes: "Z" is 0x5A and "a" is
    // 0x61.
    EXPECT_EQ(names(view), (Names{"Zebra", "apple", "banana"}));

    select(view, {1}); // apple
    // The clicks build on each other. A new column starts ascending and a second click on it turns
    // the order round: size gives 2, 10, 300 and then 300, 10, 2. The last click ties apple and
    // banana on "Photos", and they stay in the descending name order that the click before it
    // left.
    const struct {
        int column;
        Names expected;
    } clicks[] = {
        {SearchResultsModel::size, {"Zebra", "apple", "banana"}},
        {SearchResultsModel::size, {"banana", "apple", "Zebra"}},
        {SearchResultsModel::modified, {"Zebra", "banana", "apple"}},
        {SearchResultsModel::name, {"Zebra", "apple", "banana"}},
        {SearchResultsModel::name, {"banana", "apple", "Zebra"}},
        {SearchResultsModel::drive, {"Zebra", "banana", "apple"}}, // "Films" first, then the names
    };
    for (const auto& c : clicks) {
        clickHeader(view, c.column);
        EXPECT_EQ(names(view), c.expected) << c.column;
        // The selection follows its row.
        ASSERT_EQ(selectedRows(view).size(), 1u);
        // A selection kept by row number would now point at another file: after the second click
        // on size, for instance, row 0 is banana, while apple happens to stay at row 1.
        EXPECT_EQ(view.model()->resultAt(selectedRows(view).front())->entry.name, "apple");
        // Every cell goes with its row, the date texts too.
        const int apple = *view.model()->rowOf(1);
        // Rows are looked up by entry id, 1 for apple and 3 for the undated Zebra, because their
        // position changes with the clicks.
        EXPECT_EQ(view.model()->index(apple, SearchResultsModel::modified).data().toString(),
                  DateText::abbreviated(Date{1'600'000'000}));
        EXPECT_EQ(view.model()->index(*view.model()->rowOf(3), SearchResultsModel::modified).data().toString(),
                  QStringLiteral("\u2014"));
        EXPECT_EQ(view.model()->index(apple, SearchResultsModel::size).data().toString(), QStringLiteral("10 bytes"));
    }
    // The single call is the one that viewWithThreeHits() answered, so all six clicks sorted rows
    // already in memory.
    EXPECT_EQ(held.count(), 1u);

    // The next result keeps the order chosen and starts with nothing selected.
    held.setAnswer([this](const std::string&) {
        return Database::SearchHits{{hit(7, "b"), hit(8, "c", 1, std::nullopt, films), hit(9, "a")}, false, false};
    });
    view.setKey(QStringLiteral("next"), std::nullopt);
    answerNext(view);
    // The drive column still decides: "c" is on Films and goes before "b" and "a" on Photos,
    // although the answer listed "b" first.
    EXPECT_EQ(names(view), (Names{"c", "b", "a"}));
    EXPECT_TRUE(selectedRows(view).empty());
}

TEST_F(SearchTableTest, MenuDoubleClickAndReturnOpenTheTopmostHitOnce)
{
    // `opened` is a row, not an id. In the starting order the two agree for apple (1) and banana
    // (2), the hits that these cases open.
    const struct {
        const char* how;
        std::function<void(SearchView&)> act;
        int64_t opened;
    } cases[] = {
        {"menu on a selected row",
         [](SearchView& view) {
             // Both selected rows are candidates and the menu is asked for on row 2, yet the upper
             // one, row 1, has to open.
             select(view, {2, 1});
             std::unique_ptr<QMenu> menu(view.menuAt(centreOf(view, 2)));
             ASSERT_TRUE(menu);
             ASSERT_EQ(menu->actions().size(), 1);
             EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Show in Archive"));
             menu->actions().front()->trigger();
         },
         1},
        {"menu on a row outside the selection",
         [](SearchView& view) {
             // Row 2 is not selected, so the menu has to act on it alone and leave rows 0 and 1
             // out of account.
             select(view, {0, 1});
             std::unique_ptr<QMenu> menu(view.menuAt(centreOf(view, 2)));
             ASSERT_TRUE(menu);
             menu->actions().front()->trigger();
         },
         2},
        {"double-click",
         [](SearchView& view) {
             // The press before the double-click, as a real one comes.
             QTest::mousePress(view.table()->viewport(), Qt::LeftButton, {}, centreOf(view, 2));
             QTest::mouseDClick(view.table()->viewport(), Qt::LeftButton, {}, centreOf(view, 2));
         },
         2},
        {"Return",
         [](SearchView& view) {
             // The key has no position to go by, so the topmost selected row decides, as in the
             // first menu case.
             select(view, {2, 1});
             view.table()->setFocus();
             QTest::keyClick(view.table(), Qt::Key_Return);
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SearchView& view = viewWithThreeHits();
        held.setAnswer({});
        // This view stands outside a window, so the search text is set by hand. Without it the
        // later check for an empty text would hold even if opening a hit cleared nothing.
        state->setSearchText(QStringLiteral("a"));
        QSignalSpy reveals(state, &AppState::revealChanged);
        c.act(view);
        const SearchResult& hit = *view.model()->resultAt(int(c.opened));
        // One reveal is expected even where two rows are selected.
        EXPECT_EQ(reveals.count(), 1);
        ASSERT_TRUE(state->reveal());
        // The fixture gives each hit the parent 5000 + id, so apple must ask for folder 5001 and
        // entry 1 on Photos.
        EXPECT_EQ(*state->reveal(), (RevealRequest{hit.entry.driveId, *hit.entry.parentId, hit.entry.id}));
        EXPECT_EQ(state->searchText(), QString());
        state->setReveal(std::nullopt);
        // Comes last in the pass because `view` and `hit` both refer to what is destroyed here.
        // With the reveal reset as well, the next case starts from nothing.
        views.clear();
    }
}

// In the window: a hit opened from the catalog's own results ends search mode, and the view that
// opened it goes without anything touching it afterwards.
TEST_F(SearchTableTest, OpeningAHitInTheWindowReplacesTheSearchByTheDrive)
{
    // Filled inside the sync call and needed afterwards to name the expected reveal: Photos is the
    // root, DCIM the folder and q.jpg the file.
    int64_t file = 0, folder = 0;
    m_db->sync([&] {
        Connection& c = m_db->connection();
        c.run("INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir) VALUES(?, 1, NULL, 'Photos', 1)",
              {photos});
        const int64_t root = c.lastInsertRowId();
        c.run("INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir) VALUES(?, 1, ?, 'DCIM', 1)",
              {photos, root});
        folder = c.lastInsertRowId();
        c.run("INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir, size) VALUES(?, 1, ?, 'q.jpg', 0, 5)",
              {photos, folder});
        file = c.lastInsertRowId();
        c.run("UPDATE drives SET snapshot=1, root_id=? WHERE id=?", {root, photos});
    });
    // The coordinator was started in SetUp, before the drive got its snapshot and root, so it has
    // to read the drives again before the window is built.
    state->reloadDrives();
    MainWindow window(state);
    window.resize(1100, 700);
    window.show();
    state->setSearchText(QStringLiteral("q"));
    // A QPointer turns null when its object is deleted, which lets the end of the test see the
    // view go.
    QPointer<SearchView> view = qobject_cast<SearchView*>(window.contentView()->detailView());
    ASSERT_TRUE(view);
    m_scheduler.fireAfter(SearchRuns::quietMs);
    ASSERT_TRUE(waitUntil([&] { return !view->searching(); }));
    ASSERT_EQ(view->model()->rowCount(), 1);
    // The path begins below the root entry, so the root's own name "Photos" is not part of it.
    EXPECT_EQ(view->model()->results().front().folderPath, "/DCIM");

    // The drive's browser takes the reveal as soon as it is asked for: record it on its way.
    std::optional<RevealRequest> asked;
    // A cleared reveal raises the same signal, so only a set one is recorded and the request
    // survives its being taken.
    QObject::connect(state, &AppState::revealChanged, &window, [&] {
        if (state->reveal())
            asked = state->reveal();
    });
    const QPoint at = view->table()->visualRect(view->model()->index(0, 0)).center();
    QTest::mousePress(view->table()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->table()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(state->searchText(), QString());
    EXPECT_EQ(state->selection(), SidebarItem::drive(photos));
    ASSERT_TRUE(asked);
    EXPECT_EQ(*asked, (RevealRequest{photos, folder, file}));
    EXPECT_NE(window.contentView()->detailView(), view.data());
    auto* browser = qobject_cast<DriveBrowserView*>(window.contentView()->detailView());
    ASSERT_NE(browser, nullptr);
    // The browser may select the file later than the double-click returns, so the test waits for
    // exactly this one entry.
    EXPECT_TRUE(waitUntil([&] { return browser->browser().selection() == std::vector<int64_t>{file}; }));
    EXPECT_TRUE(waitUntil([&] {
        // Deletion by deleteLater() is posted as an event that ordinary event processing at this
        // level can leave waiting, so it is delivered explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return view.isNull();
    }));
}

TEST_F(SearchTableTest, AMenuBelowTheRowsIsEmptyAndAStaleMenuOpensNothing)
{
    SearchView& view = viewWithThreeHits();
    // Two pixels above the bottom of a view 500 high lies well below three rows.
    EXPECT_EQ(view.menuAt(QPoint(10, view.table()->viewport()->height() - 2)), nullptr);

    std::unique_ptr<QMenu> menu(view.menuAt(centreOf(view, 0)));
    ASSERT_TRUE(menu);
    held.setAnswer([this](const std::string&) { return Database::SearchHits{{hit(42, "other")}, false, false}; });
    view.setKey(QStringLiteral("other"), std::nullopt);
    answerNext(view);
    QSignalSpy reveals(state, &AppState::revealChanged);
    // The menu was made for Zebra (id 3), while row 0 now holds id 42. Triggering must not open
    // whatever has moved into the old row.
    menu->actions().front()->trigger();
    EXPECT_EQ(reveals.count(), 0);
}

TEST_F(SearchTableTest, AMountRepaintsTheDotsAndKeepsTheSelection)
{
    SearchView& view = viewWithThreeHits();
    const auto online = [&](int row) {
        return view.model()->index(row, SearchResultsModel::drive).data(SearchResultsModel::onlineRole).toBool();
    };
    const int zebra = 0; // on Films
    const int apple = 1; // on Photos
    EXPECT_FALSE(online(apple));
    select(view, {apple});
    QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(view.model(), &QAbstractItemModel::dataChanged);

    // The volume carries the same uuid "P" that SetUp registered for Photos, so Films and its row
    // stay offline.
    m_watcher.mount(volume("P", "Photos"));
    EXPECT_TRUE(online(apple));
    EXPECT_FALSE(online(zebra));
    // Read out as well as painted.
    EXPECT_EQ(view.model()->index(apple, SearchResultsModel::drive).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("\u2068Photos\u2069, connected"));
    // An offline drive supplies no accessible text of its own, hence an invalid value and not an
    // empty string.
    EXPECT_FALSE(view.model()->index(zebra, SearchResultsModel::drive).data(Qt::AccessibleTextRole).isValid());
    // A model reset would drop the selection, so the change has to arrive as dataChanged, confined
    // to the drive column.
    EXPECT_EQ(resets.count(), 0);
    ASSERT_GE(changes.count(), 1);
    const QModelIndex from = changes.last().at(0).value<QModelIndex>();
    const QModelIndex to = changes.last().at(1).value<QModelIndex>();
    EXPECT_EQ(from.column(), SearchResultsModel::drive);
    EXPECT_EQ(to.column(), SearchResultsModel::drive);
    EXPECT_EQ(selectedRows(view), std::vector<int>{apple});

    m_watcher.unmount("/media/user/Photos");
    EXPECT_FALSE(online(apple));
    EXPECT_EQ(selectedRows(view), std::vector<int>{apple});
}

TEST_F(SearchTableTest, ColumnsStartAtTheirIdealWidthsAndKeepTheirOwnMinimum)
{
    // No answer is needed: the columns and their widths exist before the first row.
    SearchView& view = makeView(QStringLiteral("a"));
    QHeaderView* header = view.table()->horizontalHeader();
    // A stretched last section would take up the leftover width, and its size would then say
    // nothing about the ideal width.
    header->setStretchLastSection(false);
    for (int c = 0; c < SearchResultsModel::columnCount_; ++c) {
        EXPECT_EQ(header->sectionSize(c), SearchView::idealWidths[c]) << c;
        // Asks for less than the column allows and expects the header to stop at that column's own
        // minimum.
        header->resizeSection(c, 20);
        EXPECT_EQ(header->sectionSize(c), SearchView::minimumWidths[c]) << c;
        EXPECT_EQ(header->model()->headerData(c, Qt::Horizontal).toString(),
                  SearchResultsModel::title(SearchResultsModel::Column(c)));
    }
    EXPECT_EQ(view.table()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(view.table()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
}

} // namespace

/*
 * Drives the insights page through a coordinator and a test catalog, and checks what the page
 * shows, when it starts its analyses and how its chart popover behaves. The fixture writes drive
 * rows first, then starts the coordinator, then shows a page, because the page reads its figures
 * from the coordinator's state. Tests that look at a loading state hold the queues before showing
 * the page, release them, and wait for the analyses. The plain tests need no coordinator: they
 * check column arithmetic, blank tiles and the pixels of a chart rendered into a transparent
 * image.
 */
#include "catalog/Connection.h"
#include "catalog/Database.h"
#include "core/TaskBoard.h"
#include "support/CoordinatorHarness.h"
#include "support/Numbered.h"
#include "support/QueueLatch.h"
#include "ui/insights/ChartHover.h"
#include "ui/insights/DriveLinkRow.h"
#include "ui/insights/SharedCopiesSection.h"
#include "ui/insights/SlicePopover.h"
#include "ui/insights/SpaceChart.h"
#include "ui/insights/StatsPopoverFrame.h"
#include "ui/insights/StatsView.h"
#include "ui/window/ContentView.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Holds the catalog's queue (a drive's deletion waits there) and the analysis queue. The page's
// loads never use the catalog queue: they read the analysis connection, or add up the indexes held
// in memory once they have read the drive rows there, so only the latter keeps them in flight.
class HeldReads {
public:
    explicit HeldReads(Database& db) : m_catalog(db.queue()), m_analysis(db.analysisQueue()) { }
    // Lets both queues go before the scope ends, for tests that go on to check the loaded page. A
    // test may also leave it out and rely on the scope's end, as the hidden page's test does
    // before it waits for the deletion.
    void release()
    {
        m_catalog.release();
        m_analysis.release();
    }

private:
    QueueLatch m_catalog;
    QueueLatch m_analysis;
};

// Base for the tests that need a coordinator. startWith() has to run before shownPage(), which
// dereferences the state, and before duplicateLoads means anything.
class StatsViewTest : public CoordinatorFixture {
protected:
    // `count` drives of 1000 bytes with 900 in use, not scanned; the first `connected` mounted.
    AppState& startWith(int count, int connected = 0)
    {
        // Counting from 1 makes `i <= connected` mount exactly the first drives: startWith(3, 1)
        // mounts drive 1 and leaves 2 and 3 offline.
        for (int i = 1; i <= count; ++i) {
            const MountedVolume v = volume(numbered("U", i), numbered("Disk", i));
            // Ids are kept in the order of creation, so ids[0] belongs to drive 1 and ids.back()
            // to the last one. The rows are written before start(), so the coordinator has them
            // from the beginning.
            ids.push_back(m_db->addDrive(v, v.manufacturer, std::nullopt));
            if (i <= connected)
                m_watcher.mountedAtStart.push_back(v);
        }
        AppState& state = start();
        // The signal fires for the start and the end of a load, so only the change to loading is
        // counted. The connection is made after start(), so the count covers what happens from
        // then on.
        QObject::connect(&state, &AppState::duplicatesLoadingChanged, &state, [this] {
            if (m_state->duplicatesLoading())
                ++duplicateLoads;
        });
        return state;
    }

    // The events are processed before returning so that the layout has run and tests can read
    // positions and sizes at once. The page keeps using *m_state, which must outlive it.
    std::unique_ptr<StatsView> shownPage(int width = 1100, int height = 800)
    {
        auto page = std::make_unique<StatsView>(*m_state);
        page->resize(width, height);
        page->show();
        QApplication::processEvents();
        return page;
    }

    // Having the three values is not enough: after a reset a new load may still be running, so the
    // duplicate search and the statistics task must also have ended. The result has to be checked,
    // since a wait that ran out shows only there.
    bool analysesLoaded()
    {
        return waitUntil([&] {
            return m_state->duplicates() && m_state->fileTypes() && m_state->sharedCopies() &&
                !m_state->duplicatesLoading() && !m_state->tasks().isRunning(TaskKind::statistics, 0);
        });
    }

    // Comparing two of these ids tells a load that is still the same one from a load that was
    // started anew. It is empty while no such task runs.
    std::optional<TaskId> fileTypesLoad() const { return m_state->tasks().current(TaskKind::statistics, 0); }

    std::vector<int64_t> ids;
    int duplicateLoads = 0;
};

TEST_F(StatsViewTest, WithoutDrivesOnlyTheEmptyStateShowsAndTheAnalysesStillLoad)
{
    startWith(0);
    const auto page = shownPage();
    EXPECT_TRUE(page->emptyState()->isVisible());
    EXPECT_FALSE(page->chartBox()->isVisible());
    EXPECT_FALSE(page->figureGrid()->isVisible());
    EXPECT_FALSE(page->sharedCopies()->isVisible());
    const QLabel* title = page->emptyState()->findChild<QLabel*>(QStringLiteral("emptyTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "No drives in your archive yet");
    // The load has already begun when shownPage() returns, although there is no drive to analyse.
    EXPECT_EQ(duplicateLoads, 1);
    EXPECT_TRUE(analysesLoaded());
}

TEST_F(StatsViewTest, WithDrivesThePartsStandInOrderAndTheEmptyStateIsGone)
{
    startWith(2);
    const auto page = shownPage();
    EXPECT_FALSE(page->emptyState()->isVisible());
    // The file type grid is represented by its parent, because the grid itself is hidden until its
    // analysis has loaded, and this test does not wait for that.
    const QWidget* parts[] = {page->figureGrid(), page->chartBox(), page->fileTypeGrid()->parentWidget(),
                              page->sharedCopies()};
    // Starting at -1 lets the first part stand at the very top of the page. Tops are mapped to the
    // page because the parts need not share a parent.
    int y = -1;
    for (const QWidget* part : parts) {
        EXPECT_TRUE(part->isVisible());
        const int top = part->mapTo(page.get(), QPoint(0, 0)).y();
        EXPECT_GT(top, y);
        y = top;
    }
    EXPECT_TRUE(page->scrollArea()->property("ck_keepsScrollIndicators").toBool());
}

TEST_F(StatsViewTest, TheFiguresCountDrivesFilesAndCopies)
{
    AppState& state = startWith(3, 1);
    // No scan runs here, so the scan's results are written straight into two of the three rows.
    // That gives "2 scanned", 2 × 1,234,567 = 2,469,134 files and 2 × 12,345 = 24,690 folders.
    m_db->sync([&] {
        m_db->connection().run("UPDATE drives SET last_scan_at=1700000000, file_count=1234567, folder_count=12345 "
                               "WHERE id IN (?, ?)",
                               {ids[0], ids[1]});
    });
    // The state still holds the rows as they were read at the start; without this the tiles would
    // show no scanned drive.
    state.reloadDrives();
    // Has to come before the page is shown, or the analyses could finish before the placeholder
    // texts are checked.
    HeldReads held(*m_db);
    const auto page = shownPage();
    std::vector<FigureTile*> tiles = page->figureGrid()->tiles();
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0]->content().value, "3");
    EXPECT_EQ(tiles[0]->content().detail, "1 connected · 2 scanned");
    EXPECT_EQ(tiles[1]->content().title, "Total capacity");
    EXPECT_EQ(tiles[2]->content().value, "2,469,134");
    EXPECT_EQ(tiles[2]->content().detail, "24,690 folders");
    EXPECT_EQ(tiles[3]->content().value, "…");
    EXPECT_EQ(tiles[3]->content().detail, "Looking for duplicates…");
    EXPECT_TRUE(page->countingRow()->isVisible());
    EXPECT_FALSE(page->fileTypeGrid()->isVisible());

    held.release();
    ASSERT_TRUE(analysesLoaded());
    // Updated in place: the same tiles, new texts.
    EXPECT_EQ(page->figureGrid()->tiles(), tiles);
    EXPECT_EQ(tiles[3]->content().detail, "0 extra copies");
    EXPECT_FALSE(page->countingRow()->isVisible());
    tiles = page->fileTypeGrid()->tiles();
    ASSERT_EQ(tiles.size(), 6u);
    // Nothing indexed: every bar empty, measured against 1 byte, not 0.
    for (const FigureTile* tile : tiles) {
        // Stops the test before an empty optional would be dereferenced on the next line.
        ASSERT_TRUE(tile->content().fraction);
        EXPECT_EQ(*tile->content().fraction, 0);
    }
}

TEST_F(StatsViewTest, ShowingLoadsEachAbsentAnalysisOnceAndAResetWhileShownOnceMore)
{
    AppState& state = startWith(2);
    std::optional<TaskId> first;
    {
        HeldReads held(*m_db);
        const auto page = shownPage();
        EXPECT_EQ(duplicateLoads, 1);
        first = fileTypesLoad();
        ASSERT_TRUE(first);
        // The coordinator's signals also come for values that did not change.
        emit state.duplicatesChanged();
        emit state.fileTypesChanged();
        EXPECT_EQ(duplicateLoads, 1);
        EXPECT_EQ(fileTypesLoad(), first);
        held.release();
        ASSERT_TRUE(analysesLoaded());

        // The first latch has let go by now, so a second one is needed to keep the deletion and
        // the reloads in flight while the counts are checked.
        HeldReads again(*m_db);
        state.removeDrive(state.drives().back());
        // The caches are emptied as soon as the removal is asked for, not when the deletion ends:
        // the queue is still held here, and the shown page has already asked again.
        EXPECT_EQ(duplicateLoads, 2);
        ASSERT_TRUE(fileTypesLoad());
        EXPECT_NE(fileTypesLoad(), first);
        EXPECT_FALSE(page->fileTypeGrid()->isVisible());
        again.release();
        // The deletion is awaited first, because its end empties the caches once more; waiting for
        // the analyses alone could succeed on values about to be dropped.
        EXPECT_TRUE(waitUntil([&] { return state.drives().size() == 1; }));
        EXPECT_TRUE(analysesLoaded());
    }
}

TEST_F(StatsViewTest, AHiddenPageLoadsNothingUntilItShowsAgain)
{
    AppState& state = startWith(2);
    const auto page = shownPage();
    ASSERT_TRUE(analysesLoaded());
    page->hide();
    // Compared against a snapshot, so the test does not depend on how many loads the first showing
    // took.
    const int loads = duplicateLoads;
    {
        HeldReads held(*m_db);
        state.removeDrive(state.drives().back());
        EXPECT_EQ(duplicateLoads, loads);
        EXPECT_FALSE(fileTypesLoad());
        page->show();
        // No events are processed between show() and this check, so the load must start while the
        // page is being shown.
        EXPECT_EQ(duplicateLoads, loads + 1);
        EXPECT_TRUE(fileTypesLoad());
    }
    EXPECT_TRUE(waitUntil([&] { return state.drives().size() == 1; }));
    // The deletion's end empties the caches again while the new loads run: asked for once more.
    EXPECT_TRUE(analysesLoaded());
}

TEST(StatsTileGrid, TheFirstArrangementThatFitsIsChosenElseTheLast)
{
    // A row of n tiles needs n × 150 + (n − 1) × 12. Six need 900 + 60 = 960, so 959 falls to
    // three, which need 474, and 473 falls to two. Four tiles need 636 and go straight to two
    // below that, although three would fit in 635. When nothing fits the last arrangement is used
    // anyway, which is why one tile in 100 gets two columns.
    struct Case {
        int count;
        int width;
        int columns;
    };
    // 150 per tile, 12 between.
    const Case cases[] = {
        {6, 960, 6}, {6, 959, 3}, {6, 474, 3}, {6, 473, 2}, {6, 100, 2},
        {4, 636, 4}, {4, 635, 2}, {4, 571, 2}, {4, 100, 2},
        {1, 150, 1}, {1, 100, 2}, {0, 150, 1}, {0, 100, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatsView::columnsFor(c.count, c.width), c.columns) << c.count << " tiles in " << c.width;
    EXPECT_EQ(StatsView::columnsFor(4, 646, 150, 10), 4);
    EXPECT_EQ(StatsView::columnsFor(4, 645, 150, 10), 2);
}

TEST(StatsTileGrid, BlankTilesFillTheLastRow)
{
    FigureTileGrid grid;
    const std::vector<FigureTile::Content> five(5, FigureTile::Content{"photo", "Images", "1", "1 KB", 0.5});
    // Five tiles in three columns leave one place open in the second row, so one blank is added to
    // make six.
    StatsView::fillRows(&grid, five, 3);
    const std::vector<FigureTile*> tiles = grid.tiles();
    ASSERT_EQ(tiles.size(), 6u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FALSE(tiles[i]->isBlank());
    EXPECT_TRUE(tiles[5]->isBlank());
    // Widths and positions exist only after a layout pass, hence the size, the showing and the
    // processed events before the blank is compared with its neighbours.
    grid.resize(600, grid.sizeHint().height());
    grid.show();
    QApplication::processEvents();
    EXPECT_EQ(tiles[5]->width(), tiles[2]->width());
    EXPECT_EQ(tiles[5]->y(), tiles[3]->y());
}

TEST_F(StatsViewTest, TheRowsOfTilesFollowThePageWidth)
{
    startWith(2);
    // The narrowest detail column beside the sidebar: 860 − 240 − 1, so 571 inside the padding.
    const auto page = shownPage(619, 700);
    ASSERT_TRUE(analysesLoaded());
    EXPECT_EQ(page->figureColumns(), 2);
    EXPECT_EQ(page->figureGrid()->tiles().size(), 4u);
    // With two columns the second tile closes the first row and the third opens the next one.
    EXPECT_LT(page->figureGrid()->tiles()[1]->y(), page->figureGrid()->tiles()[2]->y());
    EXPECT_EQ(page->fileTypeColumns(), 3);
    // Nothing sticks out sideways.
    const QWidget* content = page->scrollArea()->widget();
    EXPECT_LE(content->width(), page->scrollArea()->viewport()->width());
    for (const QWidget* part : {static_cast<QWidget*>(page->figureGrid()), page->chartBox()})
        EXPECT_LE(part->mapTo(content, QPoint(part->width(), 0)).x(), content->width());

    // The padding takes 619 − 571 = 48. At 1400 that leaves 1352, enough for the 960 of six file
    // type tiles. At 700 it leaves 652, enough for the 636 of four figures but not for six file
    // types, which fall to three.
    page->resize(1400, 700);
    QApplication::processEvents();
    EXPECT_EQ(page->figureColumns(), 4);
    EXPECT_EQ(page->fileTypeColumns(), 6);
    page->resize(700, 700);
    QApplication::processEvents();
    EXPECT_EQ(page->figureColumns(), 4);
    EXPECT_EQ(page->fileTypeColumns(), 3);
}

// The colour drawn `fraction` of the radius out, `angle` radians clockwise from 12 o'clock.
QColor chartPixel(const QImage& image, double fraction, double angle)
{
    // Image rows grow downwards, so the cosine is subtracted: angle 0 points up, and pi / 2 points
    // right at half height.
    const double r = SpaceChart::side / 2.0;
    return image.pixelColor(int(r + fraction * r * std::sin(angle)), int(r - fraction * r * std::cos(angle)));
}

// A difference of 3 per channel is allowed because premultiplied pixels lose a little precision
// when a translucent colour is read back.
bool nearColour(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
        std::abs(a.blue() - b.blue()) <= 3 && std::abs(a.alpha() - b.alpha()) <= 3;
}

TEST(SpaceChartPixels, EachSectorIsDrawnInItsDisplayColourAndTheOthersFadeBesideAnActiveOne)
{
    FakeScheduler scheduler;
    ChartHover hover(scheduler);
    SpaceChart chart(hover);
    std::vector<StorageFigures::Slice> slices;
    const ThemeColors& colours = ThemeColors::current();
    slices.push_back({QStringLiteral("used"), QStringLiteral("Files"), 100, colours.pie0});
    slices.push_back({QStringLiteral("dup"), QStringLiteral("Duplicates"), 100, colours.pie1});
    slices.push_back({QStringLiteral("other"), QStringLiteral("Trash, hidden & system"), 100, colours.pie2});
    slices.push_back({QStringLiteral("free"), QStringLiteral("Unused"), 100, colours.pie3});
    // Four slices of 100 out of 400 take a quarter turn each, so the middle of slice i lies at (2i
    // + 1) × pi / 4 and the first boundary at pi / 2.
    chart.setFigures(slices, 400);
    const auto render = [&] {
        QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Drawing only the children leaves out the window background, so uncovered pixels stay
        // transparent and their alpha can be tested. The widget need not be shown for this.
        chart.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    };
    constexpr double pi = std::numbers::pi;
    QImage image = render();
    for (size_t i = 0; i < slices.size(); ++i) {
        const QColor expected = StorageFigures::displayColour(slices[i], chart.palette());
        EXPECT_TRUE(nearColour(chartPixel(image, 0.8, (2 * i + 1) * pi / 4), expected))
            << slices[i].id.toStdString() << " " << chartPixel(image, 0.8, (2 * i + 1) * pi / 4).name(QColor::HexArgb).toStdString();
    }
    // The middle of the third sector, whose drawn colour must differ from the one stored in its
    // slice.
    const QColor other = chartPixel(image, 0.8, 5 * pi / 4);
    EXPECT_GT(other.red(), 200);
    EXPECT_FALSE(nearColour(other, colours.pie2.resolve(chart.palette())));
    // The neighbours' boundary lies in the gap.
    EXPECT_LT(chartPixel(image, 0.8, pi / 2).alpha(), 128);

    hover.setHover(QStringLiteral("used"));
    image = render();
    EXPECT_EQ(chartPixel(image, 0.8, pi / 4).alpha(), 255);
    // An inactive sector fades to 0.35 of its own opacity: about 89 of 255 for an opaque colour.
    // The third sector is already drawn at 0.8, so the two factors multiply to about 71.
    EXPECT_NEAR(chartPixel(image, 0.8, 3 * pi / 4).alpha(), 0.35 * 255, 3);
    EXPECT_NEAR(chartPixel(image, 0.8, 5 * pi / 4).alpha(), 0.35 * 0.8 * 255, 3);
}

TEST(SpaceChartPixels, TheTotalStaysInsideTheHoleShrunkRatherThanCut)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A shared_ptr runs its deleter even for a null pointer, so the previous default locale comes
    // back however the test is left. The expected texts need the US separators.
    const std::shared_ptr<void> restore(nullptr, [&](void*) { QLocale::setDefault(before); });
    FakeScheduler scheduler;
    ChartHover hover(scheduler);
    SpaceChart chart(hover);
    const double hole = SpaceChart::side / 2.0 * ChartHover::innerRatio;
    struct Case {
        int64_t capacity;
        const char* shown;
        bool shrunk;
    };
    for (const Case& c : {Case{2'000'000'000'000, "2.00 TB", false},
                          Case{1'234'567'890'000'000'000, "1,234,567.89 TB", true}}) {
        SCOPED_TRACE(c.shown);
        // No slices: only the centre is drawn.
        chart.setFigures({}, c.capacity);
        const ShrunkText::Fit value = chart.centreValue();
        EXPECT_EQ(value.text, QString::fromUtf8(c.shown));
        EXPECT_EQ(value.scale < 1, c.shrunk);
        EXPECT_EQ(chart.centreCaption().text, QStringLiteral("total capacity"));
        QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        chart.render(&image, {}, {}, QWidget::DrawChildren);
        double farthest = 0;
        // Finds the drawn pixel farthest from the middle, measured from pixel centres, hence the
        // added 0.5. All of the text lies inside the hole if that distance is below the hole's
        // radius.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y).alpha() > 0)
                    farthest = std::max(farthest, std::hypot(x + 0.5 - image.width() / 2.0, y + 0.5 - image.height() / 2.0));
            }
        }
        // Without this an image with nothing drawn would pass, since 0 is also below the radius.
        EXPECT_GT(farthest, 0);
        EXPECT_LT(farthest, hole);
    }
}

TEST_F(StatsViewTest, ThePopoverStandsOnTheTrailingSideElseTheLeadingOneAndAlwaysWhole)
{
    startWith(1);
    // The leading side is the left one in a left-to-right layout and the right one in a
    // right-to-left layout, so `leading` and `onRight` vary independently. In a host 800 wide, a
    // target at 20 leaves 540 free on its right, one at 540 leaves 20, and one at 300 leaves 300
    // and 260.
    struct Case {
        const char* name;
        Qt::LayoutDirection direction;
        int targetX;
        bool onRight;
        bool leading;
    };
    const int frameWidth = SlicePopover::popoverWidth + StatsPopoverFrame::arrow;
    const Case cases[] = {
        {"room on the right", Qt::LeftToRight, 20, true, false},
        {"room on the left only", Qt::LeftToRight, 800 - 260, false, true},
        {"room on neither side", Qt::LeftToRight, 300, true, false},
        {"right to left, room on the left", Qt::RightToLeft, 800 - 260, false, false},
        {"right to left, room on the right only", Qt::RightToLeft, 20, true, true},
    };
    const StorageFigures::Slice used =
        StorageFigures::slices(m_state->drives(), StorageFigures::liveSpaceOf(*m_state), std::nullopt).front();
    for (const Case& c : cases) {
        QWidget host;
        host.setLayoutDirection(c.direction);
        host.resize(800, 400);
        auto* frame = new StatsPopoverFrame(new SlicePopover(*m_state, used, 0, Qt::green, std::nullopt), &host);
        const QRect target(c.targetX, 80, 240, 240);
        frame->place(target);
        EXPECT_EQ(frame->onLeadingSide(), c.leading) << c.name;
        EXPECT_EQ(frame->width(), frameWidth) << c.name;
        EXPECT_GE(frame->x(), 0) << c.name;
        EXPECT_LE(frame->geometry().right(), host.width() - 1) << c.name;
        // With room on neither side the frame is moved back inside the host and may cover the
        // target, so the exact gap is checked only when the frame lies beyond it. QRect::right()
        // is the last column inside: for a target at 20 it is 259, and the frame starts at 260
        // plus the gap.
        if (c.onRight && frame->x() > target.right()) {
            EXPECT_EQ(frame->x(), target.right() + 1 + StatsPopoverFrame::gap) << c.name;
        }
        if (!c.onRight) {
            EXPECT_EQ(frame->geometry().right(), target.left() - 1 - StatsPopoverFrame::gap) << c.name;
        }
        // The target's centre row is 199, so the frame is centred on the target and not on the
        // host.
        EXPECT_EQ(frame->y(), target.center().y() - frame->height() / 2) << c.name;
    }
}

// Starts from a page whose analyses are finished, so no late load changes the slices during a
// test. The clock is replaced by `now`, which lets closing times be compared exactly.
class StatsPopoverTest : public StatsViewTest {
protected:
    void SetUp() override
    {
        startWith(2);
        page = shownPage();
        ASSERT_TRUE(analysesLoaded());
        page->hover().setClock([this] { return now; });
    }
    // A point on the ring of the chart's overlay, `turn` of the way round from 12 o'clock.
    QPoint ringAt(double turn) const
    {
        const double angle = turn * 2 * std::numbers::pi;
        // The centre is (120, 120) and the radius 96, which is 0.8 of 120. A turn of 0.25 lands to
        // the right of the centre, 0.95 a little left of the top.
        return {int(120 + 96 * std::sin(angle)), int(120 - 96 * std::cos(angle))};
    }

    std::unique_ptr<StatsView> page;
    qint64 now = 10'000;
};

TEST_F(StatsPopoverTest, EscapeAndAPressOutsideCloseItAndRecordTheTime)
{
    page->hover().click(QStringLiteral("used"));
    ASSERT_TRUE(page->popover());
    EXPECT_EQ(page->popover()->sliceId(), "used");
    EXPECT_TRUE(page->popoverFrame()->isVisible());
    EXPECT_FALSE(page->popoverOnLeadingSide());
    EXPECT_GT(page->popoverFrame()->x(), page->chart()->mapTo(page.get(), QPoint(0, 0)).x() + SpaceChart::side - 1);
    // Qt::Popup contains the bit for a window, so this rules out every kind of top-level window:
    // the frame has to be a child inside the page.
    EXPECT_FALSE(page->popoverFrame()->windowFlags() & Qt::Popup);
    EXPECT_EQ(page->popover()->width(), SlicePopover::popoverWidth);
    EXPECT_TRUE(page->popoverFrame()->rect().contains(page->popover()->geometry()));

    QTest::keyClick(page.get(), Qt::Key_Escape);
    EXPECT_FALSE(page->hover().shownSlice());
    EXPECT_EQ(page->hover().closedAt(), now);
    // The hover state changes at once, while the popover widget is only expected to be gone after
    // events have run.
    QApplication::processEvents();
    EXPECT_FALSE(page->popover());

    // Moves the clock so that the second closing time cannot be mistaken for the first.
    now += 1000;
    page->hover().click(QStringLiteral("free"));
    ASSERT_TRUE(page->popover());
    QWidget* box = page->chartBox();
    // The corner of the box is away from both ring and popover. The checks stand between press and
    // release because the press alone must close the popover.
    QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 4, box->height() - 4));
    EXPECT_FALSE(page->hover().shownSlice());
    EXPECT_EQ(page->hover().closedAt(), now);
    QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 4, box->height() - 4));
}

TEST_F(StatsPopoverTest, APressOnAnotherSliceWhilePinnedMovesThePin)
{
    // 1800 bytes in use and 200 free: the free slice is the last tenth of the ring.
    QWidget* overlay = page->chart()->overlay();
    QTest::mouseMove(overlay, ringAt(0.25));
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, ringAt(0.25));
    ASSERT_TRUE(page->popover());
    EXPECT_EQ(page->popover()->sliceId(), "used");
    EXPECT_TRUE(page->hover().pinned());
    QTest::mouseMove(overlay, ringAt(0.95));
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, ringAt(0.95));
    ASSERT_TRUE(page->popover());
    EXPECT_EQ(page->popover()->sliceId(), "free");
    EXPECT_TRUE(page->hover().pinned());
    // Moving the pin from one slice to another does not count as closing, so no time is recorded.
    EXPECT_FALSE(page->hover().closedAt());
    // The hole closes it.
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(120, 120));
    EXPECT_FALSE(page->hover().shownSlice());
}

TEST_F(StatsPopoverTest, ThePopoverFollowsScrolling)
{
    // A low page makes the content taller than the viewport; the later check on the bar's maximum
    // ensures that scrolling to 40 is not cut short.
    page->resize(1100, 300);
    QApplication::processEvents();
    page->hover().click(QStringLiteral("used"));
    ASSERT_TRUE(page->popoverFrame());
    const int before = page->popoverFrame()->y();
    const QPoint chartBefore = page->chart()->mapTo(page.get(), QPoint(0, 0));
    QScrollBar* bar = page->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 40);
    bar->setValue(40);
    QApplication::processEvents();
    const QPoint chartAfter = page->chart()->mapTo(page.get(), QPoint(0, 0));
    ASSERT_NE(chartAfter, chartBefore);
    const QRect expected(chartAfter, page->chart()->size());
    // A frame kept at the top or bottom edge of the page may stay at the same height although the
    // chart moved, so those two positions are accepted as well.
    EXPECT_TRUE(page->popoverFrame()->y() != before || page->popoverFrame()->y() == 0 ||
                page->popoverFrame()->geometry().bottom() == page->height() - 1);
    EXPECT_GT(page->popoverFrame()->x(), expected.right());
}

TEST_F(StatsViewTest, OpeningADriveFromThePopoverLeavesThePageCleanly)
{
    AppState& state = startWith(2);
    ContentView view(state);
    view.resize(1100, 700);
    view.show();
    state.setSelection(SidebarItem::stats());
    QApplication::processEvents();
    // A QPointer turns null when its object is destroyed, which lets the end of the test tell
    // whether the page is really gone.
    QPointer<StatsView> page = view.findChild<StatsView*>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(analysesLoaded());
    page->hover().click(QStringLiteral("used"));
    ASSERT_TRUE(page->popover());
    const std::vector<DriveLinkRow*> rows = page->popover()->rows();
    ASSERT_EQ(rows.size(), 2u);
    // A click close to the corner must work like one on the text. Both drives have the same used
    // space and keep their order, so the last row belongs to ids.back(). The row pointers must not
    // be used after this, as the page goes away.
    QTest::mouseClick(rows.back(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    ASSERT_TRUE(state.selection());
    EXPECT_EQ(*state.selection(), SidebarItem::drive(ids.back()));
    // processEvents() alone may leave a deleteLater() pending when no event loop is running, so
    // the deferred deletions are delivered explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_FALSE(page);
}

} // namespace

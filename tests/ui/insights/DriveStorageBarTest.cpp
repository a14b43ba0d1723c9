/*
 * Holds a storage bar's load open on a condition variable, so a test can look at the bar while it
 * has only the cached totals and again once the load has answered. Rows from the loader become
 * totals per category, which reach the bar's own totals and the coordinator's cache; the bar's
 * segments and legend follow from them and from the drive's record. A test that checks the cache
 * waits for the load's task to end and then settles before it reads. The hover tests send mouse
 * moves by hand and fire the bubble's delay through the fixture's scheduler instead of waiting for
 * it.
 */
#include "catalog/Connection.h"
#include "catalog/SizeFormat.h"
#include "core/TaskBoard.h"
#include "support/CoordinatorHarness.h"
#include "support/FailureBound.h"
#include "support/QueueLatch.h"
#include "ui/insights/DriveStorageBar.h"
#include "ui/insights/SegmentBar.h"
#include "ui/insights/StorageLegend.h"
#include "ui/kit/HoverBubble.h"
#include "ui/kit/StorageBubble.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace {

constexpr int64_t barTB = 1'000'000'000'000;

// A loader that answers with `rows` (or fails) only when let go, one call at a time; a call still
// held when the test ends is let go.
class HeldTotals {
public:
    // The function returned keeps its own reference to the shared state and none to this object,
    // so a load may still be inside it after the HeldTotals is gone.
    DriveStorageBar::Loader loader() const
    {
        return [shared = m_shared](int64_t driveId) {
            std::unique_lock lock(shared->mutex);
            // The index is taken before the push, so the first call gets 0 and needs one release,
            // the second gets 1 and needs two. Releases are counted rather than signalled, so one
            // made before its call arrives is not lost.
            const std::size_t index = shared->calls.size();
            shared->calls.push_back(driveId);
            // Waiting gives up the mutex, which lets the test call answer(), calls() and
            // releaseOne() while a load is held. The condition is tested again after each wake-up,
            // so a wake-up meant for another call does no harm.
            shared->changed.wait(lock, [&] { return shared->released > index; });
            if (shared->failing)
                throw std::runtime_error("the catalog failed");
            // The rows are copied while the lock is still held, and as they stand at the release:
            // an answer() given while a call waits is the one that call returns.
            return shared->rows;
        };
    }
    // Sets what later releases return but wakes nobody, so it must come before the release it is
    // meant for. Leaving out `failing` also ends an earlier failure.
    void answer(std::vector<FileTypeTotal::TypeRow> rows, bool failing = false)
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->rows = std::move(rows);
        m_shared->failing = failing;
    }
    void releaseOne()
    {
        std::lock_guard lock(m_shared->mutex);
        ++m_shared->released;
        // Each waiting call has its own index; waking just one could pick a call whose turn has
        // not come and leave the right one asleep.
        m_shared->changed.notify_all();
    }
    // Counts the calls that have entered the loader, held or finished. An arriving call does not
    // signal, so tests poll this with waitUntil.
    std::size_t calls() const
    {
        std::lock_guard lock(m_shared->mutex);
        return m_shared->calls.size();
    }
    void releaseAll()
    {
        std::lock_guard lock(m_shared->mutex);
        // Larger than any index a test reaches, yet far enough from the maximum that a later
        // releaseOne() cannot wrap the count round to zero.
        m_shared->released = std::size_t(-1) / 2;
        m_shared->changed.notify_all();
    }
    ~HeldTotals() { releaseAll(); }

private:
    // Every field is read and written under `mutex`, since the loader may run on another thread
    // than the test.
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<int64_t> calls;
        std::size_t released = 0;
        bool failing = false;
        std::vector<FileTypeTotal::TypeRow> rows;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    // Returns false so that the widget still gets the event and paints as usual; the filter only
    // looks on.
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

class DriveStorageBarTest : public CoordinatorFixture {
protected:
    // The coordinator's tasks end before the fixture's members go: a load still held is let go.
    void TearDown() override
    {
        // Tests that never release their load, such as the legend's, depend on this: the base
        // class would otherwise wait for a task that cannot end.
        held.releaseAll();
        CoordinatorFixture::TearDown();
    }

    // The drive's record as a finished scan leaves it: 2 TB, nothing blocked.
    Drive scanned(int64_t id, double at = 100)
    {
        // Works on a copy, so the coordinator's own record stays as it was. Used equals indexed, 1
        // TB each, so nothing is blocked and 2 TB - 1 TB = 1 TB is available. A different `at`
        // stands for a newer scan.
        Drive d = *m_state->drive(id);
        d.capacity = 2 * barTB;
        d.used = barTB;
        d.totalSize = barTB;
        d.lastScanAt = Date{at};
        return d;
    }

    // The bar has no parent, so it is a window of its own and the returned pointer is its sole
    // owner. Its first showing starts the load, which is why a cache entry has to be set before
    // this call.
    std::unique_ptr<DriveStorageBar> showBar(const Drive& drive, DriveStorageBar::Loader loader, int width = 700)
    {
        auto bar = std::make_unique<DriveStorageBar>(*m_state, drive, nullptr, std::move(loader));
        bar->resize(width, bar->heightForWidth(width));
        bar->move(100, 100);
        bar->show();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(bar.get(), failureBoundMs));
        return bar;
    }

    // Also true when no load is running yet, so the load must have begun before this is asked.
    // Callers settle() afterwards, before they look at the cache.
    bool loadEnded(int64_t id)
    {
        return waitUntil([&] { return !m_state->tasks().isRunning(TaskKind::driveFileTypes, id); });
    }

    static std::vector<std::string> ids(const std::vector<StorageSegments::Segment>& segments)
    {
        std::vector<std::string> out;
        for (const StorageSegments::Segment& s : segments)
            out.push_back(s.id.toStdString());
        return out;
    }

    // No rows still give one total for each of the six categories, all zero. This differs from the
    // empty vector a bar returns while it has loaded nothing.
    static std::vector<FileTypeTotal> zeros()
    {
        return FileTypeTotal::byCategory(std::vector<FileTypeTotal::TypeRow>{});
    }

    HeldTotals held;
};

const std::vector<FileTypeTotal::TypeRow> videoAndAudio{{"video/mp4", 2, 500'000'000'000}, {"audio/mpeg", 5, 1000}};

TEST_F(DriveStorageBarTest, TheCacheEntryPaintsAtOnceThenTheResultReplacesIt)
{
    const int64_t id = driveWithPhoto("A");
    AppState& state = start();
    std::vector<FileTypeTotal> cached = zeros();
    cached[3].bytes = 7000; // documents
    state.setDriveFileTypes(id, cached, state.analysisGeneration());

    auto bar = showBar(scanned(id), held.loader());
    // Once the call is in the loader the load is surely held, so the segments checked below can
    // come from the cache alone.
    ASSERT_TRUE(waitUntil([&] { return held.calls() == 1; }));
    EXPECT_TRUE(bar->totals().empty());
    EXPECT_EQ(ids(bar->segments()), std::vector<std::string>{"documents"});
    EXPECT_EQ(bar->bar()->content().segments, bar->segments());
    // Categories of zero bytes get no entry: one for the documents, one for the available space.
    ASSERT_EQ(bar->legend()->entries().size(), 2u);
    EXPECT_EQ(bar->legend()->entries()[0].title, QStringLiteral("Documents"));
    EXPECT_EQ(bar->legend()->entries()[1].title, QStringLiteral("Available"));

    // The answer has to be in place before the release, or the held call would return no rows.
    held.answer(videoAndAudio);
    held.releaseOne();
    ASSERT_TRUE(waitUntil([&] { return !bar->totals().empty(); }));
    const std::vector<FileTypeTotal> expected = FileTypeTotal::byCategory(videoAndAudio);
    EXPECT_EQ(bar->totals(), expected);
    EXPECT_EQ(state.driveFileTypes().at(id), expected);
    EXPECT_EQ(ids(bar->bar()->content().segments), (std::vector<std::string>{"videos", "audio"}));
    EXPECT_EQ(bar->bar()->content().capacity, 2 * barTB);
    // Comes from the drive's record, 2 TB less 1 TB used, and not from the rows, which add up to
    // just over half a terabyte.
    EXPECT_EQ(bar->bar()->content().available, barTB);
}

TEST_F(DriveStorageBarTest, AChangedLastScanLoadsAgainAndEqualTotalsRepaintNothing)
{
    const int64_t id = driveWithPhoto("A");
    AppState& state = start();
    held.answer(videoAndAudio);
    auto bar = showBar(scanned(id), held.loader());
    // May run before the load has reached the loader; the count of releases keeps it for that
    // call.
    held.releaseOne();
    ASSERT_TRUE(waitUntil([&] { return !bar->totals().empty(); }));
    ASSERT_TRUE(loadEnded(id));
    settle();
    // Installed only after settling, so the paints of the first load are not counted.
    PaintCounter counter(bar->bar());

    // Another record with the same last scan loads nothing.
    Drive renamed = scanned(id);
    renamed.label = "Renamed";
    bar->setDrive(renamed);
    EXPECT_EQ(held.calls(), 1u);

    // The last scan moves from 100 to 200, which is what asks for a second load.
    bar->setDrive(scanned(id, 200));
    ASSERT_TRUE(waitUntil([&] { return held.calls() == 2; }));
    // Emptied while the second load is held, so an entry found afterwards can only be that load's.
    state.driveFileTypes().clear();
    held.releaseOne();
    ASSERT_TRUE(loadEnded(id));
    settle();
    // The cache is written after every load; the bar's own totals did not change.
    EXPECT_EQ(state.driveFileTypes().at(id), FileTypeTotal::byCategory(videoAndAudio));
    EXPECT_EQ(counter.paints, 0);

    // A showing again is no new first showing.
    bar->hide();
    bar->show();
    settle();
    EXPECT_EQ(held.calls(), 2u);
}

TEST_F(DriveStorageBarTest, AFailingLoadGivesSixZeroTotalsInBarAndCache)
{
    const int64_t id = driveWithPhoto("A");
    AppState& state = start();
    std::vector<FileTypeTotal> cached = zeros();
    // Not zero, so that the zeros found later show that the failed load replaced the entry.
    cached[0].bytes = 5;
    state.setDriveFileTypes(id, cached, state.analysisGeneration());
    held.answer({}, true);
    auto bar = showBar(scanned(id), held.loader());
    held.releaseOne();
    ASSERT_TRUE(loadEnded(id));
    settle();
    // A failure counts as loaded: six zero totals, not an empty vector. Without bytes there are no
    // segments, and the legend keeps just the available space.
    EXPECT_EQ(bar->totals(), zeros());
    EXPECT_EQ(state.driveFileTypes().at(id), zeros());
    EXPECT_TRUE(bar->segments().empty());
    EXPECT_EQ(bar->legend()->entries().size(), 1u);
}

TEST_F(DriveStorageBarTest, ALoadBegunBeforeAScanEndsNeverReachesTheCache)
{
    const int64_t id = driveWithPhoto("A");
    AppState& state = start();
    held.answer(videoAndAudio);
    auto bar = showBar(scanned(id), held.loader());
    // The load must be under way before the scan starts; one begun after the scan would be allowed
    // into the cache.
    ASSERT_TRUE(waitUntil([&] { return held.calls() == 1; }));

    state.startScan(id, true);
    // Both are asked, so the wait does not end while the scan is still starting and has no task.
    ASSERT_TRUE(waitUntil([&] { return !state.isStartingScan(id) && !state.hasScanTask(id); }));
    settle();
    held.releaseOne();
    ASSERT_TRUE(loadEnded(id));
    settle();
    // The bar shows what it read; the next bar of the drive reads again.
    EXPECT_EQ(bar->totals(), FileTypeTotal::byCategory(videoAndAudio));
    EXPECT_FALSE(state.driveFileTypes().contains(id));
}

TEST_F(DriveStorageBarTest, TheCacheGetsTheTotalsOfALoadWhoseBarIsGone)
{
    const int64_t id = driveWithPhoto("A");
    AppState& state = start();
    held.answer(videoAndAudio);
    auto bar = showBar(scanned(id), held.loader());
    ASSERT_TRUE(waitUntil([&] { return held.calls() == 1; }));
    // The bar goes while its load is held, so the cache can be filled only if the load's end does
    // not depend on the bar.
    bar.reset();
    held.releaseOne();
    ASSERT_TRUE(loadEnded(id));
    settle();
    EXPECT_EQ(state.driveFileTypes().at(id), FileTypeTotal::byCategory(videoAndAudio));
}

TEST_F(DriveStorageBarTest, TheRealCatalogAnswersAndALoadForDriveOneLeavesTheDuplicatesLoadAlone)
{
    const int64_t first = driveWithPhoto("A");
    driveWithPhoto("B");
    // The statistics task below runs under id 1 as well, so the two tasks share an id and differ
    // only in kind. With another drive id the test would not show that they are kept apart.
    ASSERT_EQ(first, 1);
    AppState& state = start();
    std::unique_ptr<DriveStorageBar> bar;
    {
        // The shared copies wait behind the analysis queue; the bar's own load does not.
        QueueLatch latch(m_db->analysisQueue());
        state.loadDuplicates();
        ASSERT_TRUE(state.tasks().isRunning(TaskKind::statistics, 1));
        bar = showBar(scanned(first), [](int64_t) {
            return std::vector<FileTypeTotal::TypeRow>{{"image/jpeg", 1, photoBytes}};
        });
        ASSERT_TRUE(loadEnded(first));
        settle();
        EXPECT_TRUE(state.driveFileTypes().contains(first));
        EXPECT_TRUE(state.duplicatesLoading());
    }
    // The latch ended with the block above, so the analysis queue can now finish the shared
    // copies. The same photo on both drives makes one of them.
    ASSERT_TRUE(waitUntil([&] { return !state.duplicatesLoading(); }));
    ASSERT_TRUE(state.sharedCopies());
    EXPECT_EQ(state.sharedCopies()->size(), 1u);

    // Without a loader of its own, the bar counts the drive's files in the catalog.
    state.driveFileTypes().clear();
    auto own = showBar(scanned(first), {});
    ASSERT_TRUE(waitUntil([&] { return !own->totals().empty(); }));
    EXPECT_EQ(own->totals().front(), (FileTypeTotal{FileCategory::images, 1, photoBytes}));
    EXPECT_EQ(ids(own->segments()), std::vector<std::string>{"images"});
}

TEST_F(DriveStorageBarTest, TheLegendIsARowWhenItFitsElseAGridOfWideEnoughCells)
{
    const int64_t id = driveWithPhoto("A");
    AppState& state = start();
    std::vector<FileTypeTotal> all = zeros();
    // From 1000 to 6000 bytes, none zero, so each category gets its entry; with blocked and
    // available that makes eight.
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i].bytes = int64_t(i + 1) * 1000;
    state.setDriveFileTypes(id, all, state.analysisGeneration());
    Drive d = scanned(id);
    d.used = 3 * barTB / 2; // half a terabyte blocked
    auto bar = showBar(d, held.loader(), 1400);
    StorageLegend* legend = bar->legend();
    ASSERT_EQ(legend->entries().size(), 8u);

    // place() works out a layout for a given width without resizing the legend, so both widths can
    // be tried on one bar.
    const StorageLegend::Placement wide = legend->place(1400);
    EXPECT_TRUE(wide.oneRow);
    for (std::size_t i = 1; i < wide.cells.size(); ++i) {
        EXPECT_EQ(wide.cells[i].top(), 0);
        EXPECT_DOUBLE_EQ(wide.cells[i].left(), wide.cells[i - 1].right() + 16);
    }

    const StorageLegend::Placement narrow = legend->place(300);
    EXPECT_FALSE(narrow.oneRow);
    for (const QRectF& cell : narrow.cells) {
        // Two cells of at least 130 fit into 300, three would need 390; eight entries therefore
        // make four rows, filled from left to right.
        EXPECT_GE(cell.width(), 130);
        EXPECT_LE(cell.right(), 300);
    }
    // Two columns of four rows, five apart.
    EXPECT_EQ(narrow.cells[1].top(), 0);
    EXPECT_EQ(narrow.cells[2].left(), 0);
    EXPECT_DOUBLE_EQ(narrow.cells[2].top(), narrow.cells[0].bottom() + 5);
    EXPECT_GT(legend->heightForWidth(300), legend->heightForWidth(1400));
    EXPECT_GT(bar->heightForWidth(300), bar->heightForWidth(1400));
    // The bar sits 9 above the legend.
    EXPECT_EQ(legend->geometry().top() - bar->bar()->geometry().bottom() - 1, 9);
    EXPECT_EQ(bar->bar()->height(), 14);
}

class StorageBubbleHover : public DriveStorageBarTest {
protected:
    // Sent straight to the widget and handled before the call returns, so the real pointer's place
    // does not matter. `position` is in the widget's own coordinates.
    void moveTo(SegmentBar* host, QPointF position)
    {
        QMouseEvent move(QEvent::MouseMove, position, host->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(host, &move);
    }
};

TEST_F(StorageBubbleHover, BubblesOpenAfterTheDelayWithTheSegmentsNameAndSize)
{
    const int64_t id = driveWithPhoto("A");
    AppState& state = start();
    std::vector<FileTypeTotal> cached = zeros();
    cached[1].bytes = barTB / 2;
    state.setDriveFileTypes(id, cached, state.analysisGeneration());
    auto bar = showBar(scanned(id), held.loader(), 600);
    SegmentBar* row = bar->bar();
    const QRectF video = row->segmentTarget(0);
    // Half a terabyte of 2 TB is a quarter of the bar: 600 / 4 = 150.
    ASSERT_EQ(video, QRectF(0, 0, 150, 14));

    moveTo(row, video.center());
    EXPECT_TRUE(row->segmentBubble(0)->pending());
    EXPECT_EQ(row->segmentBubble(0)->delayMs(), 550);
    m_scheduler.fireAfter(549);
    EXPECT_FALSE(row->segmentBubble(0)->shown());
    m_scheduler.fireAfter(550);
    ASSERT_TRUE(row->segmentBubble(0)->shown());
    auto* content = row->segmentBubble(0)->window()->findChild<StorageBubble*>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->title(), QStringLiteral("Videos"));
    EXPECT_EQ(content->sizeText(), SizeFormat::short_(barTB / 2, 2));

    moveTo(row, row->availableTarget().center());
    // Leaving the segment closes its bubble at once, while the next one waits for its own delay.
    EXPECT_FALSE(row->segmentBubble(0)->shown());
    m_scheduler.fireAfter(550);
    ASSERT_TRUE(row->availableBubble()->shown());
    content = row->availableBubble()->window()->findChild<StorageBubble*>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->title(), QStringLiteral("Available"));
    // Again the record's 1 TB; the segment's half terabyte plays no part in it.
    EXPECT_EQ(content->sizeText(), SizeFormat::short_(barTB, 2));
}

TEST_F(StorageBubbleHover, TheAvailableSpaceOfADriveNeverScannedIsItsCapacityLessItsUsedSpace)
{
    const int64_t id = driveWithPhoto("A");
    start();
    Drive d = *m_state->drive(id);
    d.lastScanAt.reset();
    d.capacity = 2 * barTB;
    d.used = 1'250'000'000'000;
    auto bar = showBar(d, held.loader(), 600);
    SegmentBar* row = bar->bar();
    EXPECT_TRUE(row->content().segments.empty());
    // Without segments the available space takes the whole bar, even though 1.25 TB are in use.
    EXPECT_EQ(row->availableTarget(), QRectF(0, 0, 600, 14));
    // Asking for a segment that does not exist is allowed and gives an empty rectangle.
    for (std::size_t i = 0; i < SegmentBar::maxSegments; ++i)
        EXPECT_TRUE(row->segmentTarget(i).isEmpty());

    moveTo(row, QPointF(300, 7));
    m_scheduler.fireAfter(550);
    ASSERT_TRUE(row->availableBubble()->shown());
    auto* content = row->availableBubble()->window()->findChild<StorageBubble*>();
    ASSERT_NE(content, nullptr);
    // 2 TB less 1.25 TB used is 0.75 TB.
    EXPECT_EQ(content->sizeText(), SizeFormat::short_(750'000'000'000, 2));
}

} // namespace

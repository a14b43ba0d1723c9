#include "ui/window/ScanStatusBar.h"

#include "support/FailureBound.h"
#include "support/ReduceMotion.h"
#include "ui/kit/Motion.h"
#include "ui/window/FadeUp.h"
#include "ui/window/NoticeRow.h"
#include "ui/window/TaskBadge.h"
#include "ui/window/TaskPill.h"
#include "ui/window/TaskRowDetails.h"
#include "ui/window/TaskRowHeader.h"
#include "ui/window/TaskRowView.h"
#include "ui/window/TaskText.h"

#include "support/CoordinatorHarness.h"
#include "ui/window/SteppedScanner.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QHash>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

void setReduceMotion(bool on)
{
    announceReduceMotion(on);
}

// Counts the paint events each widget receives while it lives.
class PaintCounter : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }

    int of(const QWidget* widget) const { return m_paints.value(widget); }
    // Paints of the widget and of everything inside it.
    int within(const QWidget* root) const
    {
        int paints = of(root);
        for (const QWidget* child : root->findChildren<QWidget*>())
            paints += of(child);
        return paints;
    }
    void reset() { m_paints.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            ++m_paints[static_cast<QWidget*>(watched)];
        return false;
    }

private:
    QHash<const QWidget*, int> m_paints;
};

// A coordinator over a real catalog with mounted drives, and a window holding the strip.
class ScanStatusBarTest : public CoordinatorFixture {
protected:
    void TearDown() override
    {
        window.reset();
        scanner.fail("torn down");
        EXPECT_TRUE(endCoordinator(state)) << "a background task did not end";
        setReduceMotion(false);
        Motion::setInstant(true);
        CoordinatorFixture::TearDown();
    }

    // Drives "Disk1" … that are mounted, each with some space used.
    void startWith(int drives, int64_t available = 100)
    {
        for (int i = 1; i <= drives; ++i) {
            MountedVolume v = volume("U" + std::to_string(i), "Disk" + std::to_string(i));
            v.available = available;
            ids.push_back(m_db->addDrive(v, v.manufacturer, std::nullopt));
            m_watcher.mountedAtStart.push_back(v);
        }
        state =
            std::make_unique<AppState>(AppState::Services{*m_db, m_watcher, m_access, m_prompts, m_scheduler, m_clock,
                                                          *m_settings, scanner, m_thumbs, m_ejector, m_loginItem,
                                                          catalogFolder(), BackgroundPriority::even});
        // No thumbnail jobs unless a test asks.
        m_settings->setValue(QStringLiteral("thumbsEnabled"), QStringLiteral("false"));
    }

    ScanStatusBar& showStrip()
    {
        window = std::make_unique<QWidget>();
        window->resize(520, 420);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch();
        strip = new ScanStatusBar(*state, 4, window.get(), starts);
        layout->addWidget(strip);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), failureBoundMs));
        settle();
        return *strip;
    }

    void runningScan(int64_t id)
    {
        state->startScan(id, true);
        ASSERT_TRUE(waitUntil([&] { return state->scans().contains(id); }));
    }
    void report(int64_t id, const ScanProgress& progress)
    {
        scanner.report(progress);
        ASSERT_TRUE(waitUntil([&] {
            const auto it = state->scans().find(id);
            return it != state->scans().end() && it->second == progress;
        }));
        settle();
    }

    // The window's next frame: whatever was made dirty is painted now.
    void paintNow()
    {
        settle();
        QEvent frame(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window.get(), &frame);
    }

    // A click where a person would click: the window finds the widget under the point.
    void click(QWidget* on, QPoint at)
    {
        const QPoint inWindow = on->mapTo(window.get(), at);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, inWindow);
        settle();
    }
    void clickCentre(QWidget* on) { click(on, on->rect().center()); }

    static QString accessibleValue(QWidget* widget)
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible ? accessible->text(QAccessible::Value) : QString();
    }

    SteppedScanner scanner;
    ScanStartStore starts;
    std::unique_ptr<AppState> state;
    std::unique_ptr<QWidget> window;
    ScanStatusBar* strip = nullptr;
    std::vector<int64_t> ids;
};

TEST_F(ScanStatusBarTest, SeparatorsTheNoticeAndMoreRows)
{
    startWith(3);
    ScanStatusBar& bar = showStrip();
    // Nothing to show: no space taken.
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(bar.sizeHint().height(), 0);

    // The notice alone.
    state->setThumbNotice(QStringLiteral("Thumbnail storage is full (20.0 GB)."));
    settle();
    EXPECT_TRUE(bar.isVisible());
    ASSERT_NE(bar.notice(), nullptr);
    EXPECT_EQ(bar.notice()->text(), QStringLiteral("Thumbnail storage is full (20.0 GB)."));
    EXPECT_TRUE(bar.rows().empty());
    EXPECT_GE(bar.sizeHint().height(), 36);

    // Six rows: four shown and "+ 2 more"; with the notice every row has a line above it.
    const Date at = m_clock.current;
    for (const int64_t id : ids) {
        state->recordOutcome(id, TaskKey::Step::scan, {false, QStringLiteral("10 files"), at});
        state->recordOutcome(id, TaskKey::Step::thumbnails, {false, QStringLiteral("4 thumbnails"), at});
    }
    settle();
    ASSERT_EQ(bar.rows().size(), 4u);
    EXPECT_EQ(bar.moreText(), QStringLiteral("+ 2 more"));
    for (TaskRowView* row : bar.rows())
        EXPECT_TRUE(row->hasSeparator()) << row->item().id.toStdString();

    // Without the notice the first row has none.
    clickCentre(bar.notice()->closeButton());
    EXPECT_EQ(state->thumbNotice(), std::nullopt);
    EXPECT_EQ(bar.notice(), nullptr);
    const std::vector<TaskRowView*> rows = bar.rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FALSE(rows[0]->hasSeparator());
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_TRUE(rows[i]->hasSeparator());

    // Exactly four rows: no more line.
    state->dismissOutcome(ids[2], TaskKey::Step::scan);
    state->dismissOutcome(ids[2], TaskKey::Step::thumbnails);
    settle();
    EXPECT_EQ(bar.rows().size(), 4u);
    EXPECT_EQ(bar.moreText(), QString());

    // All gone: the strip takes no space again.
    for (const int64_t id : ids) {
        state->dismissOutcome(id, TaskKey::Step::scan);
        state->dismissOutcome(id, TaskKey::Step::thumbnails);
    }
    settle();
    EXPECT_TRUE(bar.rows().empty());
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(bar.sizeHint().height(), 0);
}

TEST_F(ScanStatusBarTest, ARowKeepsItsOpenStateFromRunningToDone)
{
    startWith(1);
    const int64_t id = ids[0];
    ScanStatusBar& bar = showStrip();
    runningScan(id);
    report(id, ScanProgress{3, 2, 300, "DCIM/100CANON", 0});
    ASSERT_EQ(bar.rows().size(), 1u);
    const QPointer<TaskRowView> row = bar.rows()[0];
    EXPECT_EQ(row->header()->badge()->look(), TaskBadge::Look::arc);
    EXPECT_EQ(accessibleValue(row->header()), QStringLiteral("collapsed"));

    clickCentre(row->header()->title());
    ASSERT_TRUE(row->isOpen());
    EXPECT_EQ(accessibleValue(row->header()), QStringLiteral("expanded"));
    ASSERT_NE(row->details(), nullptr);
    EXPECT_EQ(row->details()->lineTexts(),
              (QStringList{"Folders|2", "Read|300 bytes", "Progress|33%", "Time left|estimating…",
                           "Current folder|100CANON"}));

    scanner.succeed(ScanProgress{5, 2, 500, "", 0});
    ASSERT_TRUE(waitUntil([&] { return state->finishedTasks().contains({id, TaskKey::Step::scan}); }));
    settle();
    ASSERT_EQ(bar.rows().size(), 1u);
    EXPECT_EQ(bar.rows()[0], row.data());
    EXPECT_TRUE(row->isOpen());
    EXPECT_EQ(row->item().status, TaskItem::Status::done());
    EXPECT_EQ(row->header()->badge()->look(), TaskBadge::Look::done);
    EXPECT_TRUE(row->header()->pill()->isVisible());
    EXPECT_FALSE(row->header()->pill()->retries());
    EXPECT_EQ(row->details()->lineTexts(), QStringList());

    // "Close" dismisses the outcome; the row leaves.
    const std::vector<QAbstractButton*> links = row->details()->links();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->text(), QStringLiteral("Open this drive"));
    EXPECT_EQ(links[1]->text(), QStringLiteral("Close"));
    clickCentre(links[0]);
    EXPECT_EQ(state->selection(), SidebarItem::drive(id));
    clickCentre(links[1]);
    EXPECT_FALSE(state->finishedTasks().contains({id, TaskKey::Step::scan}));
    EXPECT_TRUE(bar.rows().empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(row.isNull());
}

TEST_F(ScanStatusBarTest, AProgressReportOnlyChangesTexts)
{
    startWith(2);
    const int64_t id = ids[0];
    ScanStatusBar& bar = showStrip();
    runningScan(id);
    report(id, ScanProgress{3, 2, 300, "DCIM", 0});
    ASSERT_EQ(bar.rows().size(), 1u);
    TaskRowView* row = bar.rows()[0];
    clickCentre(row->header());
    ASSERT_TRUE(row->isOpen());

    const qsizetype widgets = bar.findChildren<QWidget*>().size();
    const int relayouts = bar.relayouts();
    report(id, ScanProgress{12345, 20, 640, "DCIM/101CANON", 0});
    EXPECT_EQ(bar.findChildren<QWidget*>().size(), widgets);
    EXPECT_EQ(bar.relayouts(), relayouts);
    EXPECT_EQ(bar.rows()[0], row);
    EXPECT_EQ(row->header()->amount()->text(), QStringLiteral("12,345 files"));
    EXPECT_EQ(row->details()->lineTexts().at(0), QStringLiteral("Folders|20"));
    EXPECT_EQ(row->details()->lineTexts().at(4), QStringLiteral("Current folder|101CANON"));

    // A second drive's scan is a new row, placed once.
    runningScan(ids[1]);
    settle();
    EXPECT_EQ(bar.rows().size(), 2u);
    EXPECT_GT(bar.relayouts(), relayouts);
    EXPECT_TRUE(row->isOpen());
}

TEST_F(ScanStatusBarTest, AProgressReportRepaintsOnlyTheFiguresThatChanged)
{
    startWith(2);
    const int64_t id = ids[0];
    ScanStatusBar& bar = showStrip();
    state->recordOutcome(ids[1], TaskKey::Step::scan, {false, QStringLiteral("10 files"), m_clock.current});
    runningScan(id);
    report(id, ScanProgress{30, 2, 300, "DCIM", 0});
    ASSERT_EQ(bar.rows().size(), 2u);
    TaskRowView* scan = bar.rows()[0];
    TaskRowView* ended = bar.rows()[1];
    TaskRowHeader* header = scan->header();
    paintNow();

    // More files (as many digits, so nothing moves), no more bytes: the count changes, the arc
    // does not.
    PaintCounter paints;
    report(id, ScanProgress{40, 2, 300, "DCIM", 0});
    paintNow();
    EXPECT_EQ(header->amount()->text(), QStringLiteral("40 files"));
    EXPECT_EQ(paints.of(header->amount()), 1);
    EXPECT_EQ(paints.of(header->badge()), 0);
    EXPECT_EQ(paints.of(header->title()), 0);
    EXPECT_EQ(paints.within(ended), 0);

    // More bytes, the same count: the arc moves, the count stays.
    paints.reset();
    report(id, ScanProgress{40, 2, 600, "DCIM", 0});
    paintNow();
    EXPECT_EQ(paints.of(header->badge()), 1);
    EXPECT_EQ(paints.of(header->amount()), 0);
    EXPECT_EQ(paints.of(header->title()), 0);
    EXPECT_EQ(paints.within(ended), 0);
    EXPECT_EQ(bar.rows(), (std::vector<TaskRowView*>{scan, ended}));
}

TEST_F(ScanStatusBarTest, ReloadingTheDrivesRepaintsOnlyARowThatChanged)
{
    startWith(3);
    const int64_t id = ids[0];
    ScanStatusBar& bar = showStrip();
    state->recordOutcome(ids[1], TaskKey::Step::scan, {true, QStringLiteral("Gone."), m_clock.current});
    runningScan(id);
    report(id, ScanProgress{3, 2, 300, "DCIM", 0});
    ASSERT_EQ(bar.rows().size(), 2u);
    TaskRowView* scan = bar.rows()[0];
    TaskRowView* failed = bar.rows()[1];
    paintNow();

    // A drive without a row, then a row's drive in what its row does not show.
    PaintCounter paints;
    m_db->setColor(ids[2], std::string("teal"));
    state->reloadDrives();
    paintNow();
    m_db->setColor(id, std::string("orange"));
    state->reloadDrives();
    paintNow();
    EXPECT_EQ(paints.within(&bar), 0);

    // A new name is the failed row's new title, and only that.
    const auto drive = std::find_if(state->drives().begin(), state->drives().end(),
                                    [&](const Drive& d) { return d.id == ids[1]; });
    ASSERT_NE(drive, state->drives().end());
    m_db->updateDrive(ids[1], "Disk2 Archive", drive->note, drive->kind);
    state->reloadDrives();
    paintNow();
    EXPECT_TRUE(failed->header()->title()->text().contains(QStringLiteral("Disk2 Archive")));
    EXPECT_EQ(paints.of(failed->header()->title()), 1);
    EXPECT_EQ(paints.of(failed->header()->pill()), 0);
    EXPECT_EQ(paints.of(failed->header()->badge()), 0);
    EXPECT_EQ(paints.within(scan), 0);
    EXPECT_EQ(bar.rows(), (std::vector<TaskRowView*>{scan, failed}));
}

TEST_F(ScanStatusBarTest, HeaderClicksToggleAndTheRetryPillScansAgain)
{
    startWith(2);
    ScanStatusBar& bar = showStrip();
    const Date at = m_clock.current;
    state->recordOutcome(ids[0], TaskKey::Step::scan, {true, QStringLiteral("The drive could not be read."), at});
    // The second drive is unplugged: its failure cannot be retried.
    m_watcher.unmount("/media/user/Disk2");
    state->recordOutcome(ids[1], TaskKey::Step::scan, {true, QStringLiteral("Gone."), at});
    settle();
    ASSERT_EQ(bar.rows().size(), 2u);
    TaskRowView* retryable = bar.rows()[0];
    TaskRowView* unplugged = bar.rows()[1];
    ASSERT_TRUE(retryable->header()->pill()->retries());
    ASSERT_FALSE(unplugged->header()->pill()->retries());

    // Anywhere on the header toggles: the badge, the title, the chevron, a pill without retry.
    TaskRowHeader* header = unplugged->header();
    const QPoint places[] = {header->badge()->geometry().center(), header->title()->geometry().center(),
                             QPoint(header->width() - 22, header->rect().center().y()),
                             header->pill()->geometry().center()};
    bool open = false;
    for (const QPoint& place : places) {
        click(header, place);
        open = !open;
        EXPECT_EQ(unplugged->isOpen(), open) << place.x();
    }

    // The retry pill takes its own click: a new scan, and the row stays closed.
    EXPECT_EQ(retryable->header()->pill()->toolTip(), QStringLiteral("Scan again"));
    clickCentre(retryable->header()->pill());
    EXPECT_FALSE(retryable->isOpen());
    ASSERT_TRUE(waitUntil([&] { return state->scans().contains(ids[0]); }));
    settle();
    EXPECT_EQ(bar.rows()[0], retryable);
    EXPECT_EQ(retryable->item().status.kind(), TaskItem::Status::Kind::running);
}

TEST_F(ScanStatusBarTest, ScanningAgainFromTheFailedRowMeasuresTheNewScan)
{
    startWith(1);
    const int64_t id = ids[0];
    ScanStatusBar& bar = showStrip();
    runningScan(id);
    report(id, ScanProgress{1, 1, 10, "", 0});
    EXPECT_TRUE(starts.find(id).has_value());
    scanner.fail("The drive could not be read.");
    ASSERT_TRUE(waitUntil([&] { return state->finishedTasks().contains({id, TaskKey::Step::scan}); }));
    settle();
    EXPECT_FALSE(starts.find(id).has_value());
    ASSERT_EQ(bar.rows().size(), 1u);
    TaskRowView* row = bar.rows()[0];
    clickCentre(row->header());
    ASSERT_NE(row->details(), nullptr);
    EXPECT_EQ(row->details()->lineTexts(), QStringList{"The drive could not be read.|"});
    ASSERT_EQ(row->details()->links().size(), 3u);
    EXPECT_EQ(row->details()->links()[1]->text(), QStringLiteral("Scan again"));

    // The same row runs again and, though it never left the screen, the new scan is measured.
    clickCentre(row->details()->links()[1]);
    ASSERT_TRUE(waitUntil([&] { return state->scans().contains(id); }));
    settle();
    ASSERT_EQ(bar.rows().size(), 1u);
    EXPECT_EQ(bar.rows()[0], row);
    EXPECT_TRUE(row->isOpen());
    ASSERT_EQ(starts.find(id), (ScanStartStore::StartPoint{m_clock.current, 0}));

    m_clock.current.secondsSince1970 += 10;
    // 100 bytes in 10 s of the 900 used: 80 s left.
    report(id, ScanProgress{4, 1, 100, "", 0});
    EXPECT_EQ(row->details()->lineTexts().at(3), QStringLiteral("Time left|about 1 min left"));
}

TEST_F(ScanStatusBarTest, ThumbnailsWaitAfterTheScanUntilTheirJobEnds)
{
    startWith(1);
    const int64_t id = ids[0];
    markScanned(id);
    m_settings->setValue(QStringLiteral("thumbsEnabled"), QStringLiteral("true"));
    m_thumbs.hold = true;
    ScanStatusBar& bar = showStrip();
    runningScan(id);
    settle();
    ASSERT_EQ(bar.rows().size(), 2u);
    EXPECT_EQ(bar.rows()[1]->item().amount, QStringLiteral("Waiting"));

    // The scan ends and the thumbnail job starts, but has nothing to report yet.
    scanner.succeed(ScanProgress{5, 2, 500, "", 0});
    ASSERT_TRUE(thumbnailJobRan(id));
    settle();
    ASSERT_EQ(bar.rows().size(), 2u);
    EXPECT_EQ(bar.rows()[0]->item().status, TaskItem::Status::done());
    EXPECT_EQ(bar.rows()[1]->item().amount, QStringLiteral("Waiting"));

    // A job with nothing to do ends without an outcome: its row goes with it.
    m_thumbs.released = true;
    ASSERT_TRUE(waitUntil([&] { return !state->hasThumbnailTask(id); }));
    settle();
    ASSERT_EQ(bar.rows().size(), 1u);
    EXPECT_EQ(bar.rows()[0]->item().id, QString::number(id) + QStringLiteral("-1"));
}

TEST_F(ScanStatusBarTest, TwoStripsShareTheStartPoint)
{
    startWith(1);
    const int64_t id = ids[0];
    showStrip();
    runningScan(id);
    report(id, ScanProgress{1, 1, 100, "", 0});
    const std::optional<ScanStartStore::StartPoint> first = starts.find(id);
    ASSERT_TRUE(first);

    // The list shown in another place a while later goes on from the same point.
    m_clock.current.secondsSince1970 += 10;
    report(id, ScanProgress{2, 1, 200, "", 0});
    ScanStatusBar elsewhere(*state, 4, nullptr, starts);
    elsewhere.resize(400, 100);
    elsewhere.show();
    settle();
    EXPECT_EQ(starts.find(id), first);
    ASSERT_EQ(elsewhere.rows().size(), 1u);
    elsewhere.rows()[0]->setOpen(true);
    // 200 bytes in 10 s, 700 to go: measured from the first strip's point, not from now.
    EXPECT_EQ(elsewhere.rows()[0]->details()->lineTexts().at(3), QStringLiteral("Time left|less than a minute left"));
}

TEST_F(ScanStatusBarTest, ReduceMotionKeepsTheRevealAndTheSpinner)
{
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "full motion");
        window.reset();
        EXPECT_TRUE(endCoordinator(state));
        startOver();
        ids.clear();
        m_watcher.mountedAtStart.clear();
        m_watcher.volumes.clear();
        // Nothing used: the scan row shows the spinner.
        startWith(1, 1000);
        const int64_t id = ids[0];
        runningScan(id);
        state->recordOutcome(id, TaskKey::Step::thumbnails, {false, QStringLiteral("4 thumbnails"), m_clock.current});
        setReduceMotion(reduce);
        Motion::setInstant(false);

        ScanStatusBar bar(*state, 4, nullptr, starts);
        // The strip slides in from the bottom edge, or only fades in.
        if (reduce)
            EXPECT_GT(bar.sizeHint().height(), 0);
        else
            EXPECT_EQ(bar.sizeHint().height(), 0);
        ASSERT_EQ(bar.rows().size(), 2u);
        TaskRowView* scan = bar.rows()[0];
        TaskRowView* thumbs = bar.rows()[1];
        EXPECT_EQ(scan->header()->badge()->look(), TaskBadge::Look::spinner);
        EXPECT_TRUE(scan->header()->badge()->spinning());
        // The finished badge pops in from half its size, or appears at full size.
        EXPECT_EQ(thumbs->header()->badge()->look(), TaskBadge::Look::done);
        EXPECT_DOUBLE_EQ(thumbs->header()->badge()->badgeScale(), reduce ? 1.0 : 0.5);
        // Opened lines fade in, rising only with full motion.
        scan->setOpen(true);
        ASSERT_NE(scan->details(), nullptr);
        const auto fades = scan->details()->findChildren<FadeUp*>();
        ASSERT_FALSE(fades.empty());
        EXPECT_DOUBLE_EQ(fades[0]->offset(), reduce ? 0.0 : FadeUp::rise);

        // The rows come in one after another either way.
        EXPECT_EQ(scan->opacity(), 0);
        EXPECT_EQ(thumbs->opacity(), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return thumbs->opacity() == 1 && scan->opacity() == 1; }, 60'000));

        // The retry arrow turns as the pointer comes in, unless motion is reduced.
        TaskPill pill;
        pill.set(TaskItem::Status::failed(), [] {});
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&pill, &enter);
        EXPECT_EQ(pill.turns(), reduce ? 0 : 1);

        setReduceMotion(false);
        Motion::setInstant(true);
    }
}

} // namespace

// The statistics page for the screenshot program: loading and loaded, its rows of tiles by width,
// the narrowest main window, the chart pointed at and each slice's popover, the empty archive, and
// a drive whose stored figures are at the 64-bit bound.

#include "ui/shots/Scene.h"
#include "ui/shots/SceneWorld.h"

#include "catalog/Connection.h"
#include "support/QueueLatch.h"
#include "ui/insights/ChartHover.h"
#include "ui/insights/SlicePopover.h"
#include "ui/insights/SpaceChart.h"
#include "ui/insights/StatsPopoverFrame.h"
#include "ui/insights/StatsView.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SidebarView.h"

#include <QApplication>
#include <QScrollArea>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

namespace {

// Three 2 TB drives: one scanned and offline, one connected and never scanned, one scanned with
// 300 GB that its index does not account for. With `held`, the catalog's queue is held for the
// world's life, so the analyses stay "loading".
class StatsWorld : public SceneWorld {
public:
    explicit StatsWorld(bool held, int drives = 3)
    {
        settings->setValue(QStringLiteral("thumbsEnabled"), QStringLiteral("false"));
        for (int i = 0; i < drives; ++i) {
            const int64_t id = addSampleDrive(i, i == 1);
            const int64_t used = 2'000'000'000'000 - 2'000'000'000'000 / (2 + i % 5);
            if (i == 0)
                scan(id, used, 48'211, 3'904);
            else if (i == 2)
                scan(id, used - 300'000'000'000, 1'204'877, 88'310);
        }
        start();
        // The start-up's check of the catalog writes through the queue from the main thread.
        waitUntil([&] { return !state->isCheckingCatalog(); });
        if (held) {
            latch = std::make_unique<QueueLatch>(db->queue());
            analysisLatch = std::make_unique<QueueLatch>(db->analysisQueue());
        }
    }
    ~StatsWorld() override
    {
        // The held loads must be able to end before the coordinator goes.
        analysisLatch.reset();
        latch.reset();
    }

    void scan(int64_t id, int64_t indexed, int64_t files, int64_t folders)
    {
        db->sync([&] {
            db->connection().run("UPDATE drives SET last_scan_at=1700000000, total_size=?, file_count=?, "
                                 "folder_count=?, root_id=? WHERE id=?",
                                 {indexed, files, folders, id * 1000, id});
        });
    }

    bool loaded() const
    {
        return waitUntil([&] { return state->duplicates() && state->fileTypes() && state->sharedCopies(); });
    }

    std::unique_ptr<QueueLatch> latch;
    std::unique_ptr<QueueLatch> analysisLatch;
};

StatsView* statsPage(StatsWorld* world, int width, int height)
{
    auto* page = new StatsView(*world->state);
    world->setParent(page);
    page->resize(width, height);
    page->show();
    QApplication::processEvents();
    if (!world->latch)
        world->loaded();
    QApplication::processEvents();
    return page;
}

// The pointer resting on the ring, `turn` of the way round from 12 o'clock.
void pointAtRing(StatsView* page, double turn)
{
    const double angle = turn * 2 * std::numbers::pi;
    const QPointF at(120 + 96 * std::sin(angle), 120 - 96 * std::cos(angle));
    page->hover().setHover(ChartHover::sliceAt(page->chart()->slices(), at, QSizeF(240, 240)));
}

} // namespace

CK_SCENE(stats_loading)
{
    return statsPage(new StatsWorld(true), 1100, 900);
}

CK_SCENE(stats_loaded)
{
    return statsPage(new StatsWorld(false), 1100, 1000);
}

// The file-type tiles as 6, 3 + 3 and 2 + 2 + 2.
CK_SCENE(stats_tiles_six)
{
    return statsPage(new StatsWorld(false), 1300, 1000);
}

CK_SCENE(stats_tiles_three)
{
    return statsPage(new StatsWorld(false), 760, 1150);
}

CK_SCENE(stats_tiles_two)
{
    return statsPage(new StatsWorld(false), 560, 1350);
}

// The statistics in the main window at its smallest, with the sidebar.
static QWidget* statsInLeastWindow(StatsWorld* world)
{
    auto* window = new MainWindow(world->state.get());
    window->contentView()->setSidebar(new SidebarView(*world->state));
    world->setParent(window);
    world->state->setSelection(SidebarItem::stats());
    window->resize(860, 520);
    window->show();
    world->loaded();
    QApplication::processEvents();
    return window;
}

// The main window at its smallest, with the sidebar.
CK_SCENE(stats_minimum_window)
{
    auto* world = new StatsWorld(false);
    return statsInLeastWindow(world);
}

// The same window over drives of millions of terabytes: the total shrinks to stay inside the
// ring's hole, each legend title keeps its first word and the figures shrink beside them.
CK_SCENE(stats_minimum_window_wide_figures)
{
    auto* world = new StatsWorld(false);
    world->db->sync([&] {
        world->db->connection().run("UPDATE drives SET capacity=?, used=?, total_size=?, last_scan_at=1700000000 "
                                    "WHERE id=(SELECT MIN(id) FROM drives)",
                                    {int64_t(1'234'567'890'000'000'000), int64_t(1'000'000'000'000'000'000),
                                     int64_t(400'000'000'000'000'000)});
    });
    world->state->reloadDrives();
    return statsInLeastWindow(world);
}

CK_SCENE(stats_ring_hovered)
{
    StatsView* page = statsPage(new StatsWorld(false), 1100, 700);
    pointAtRing(page, 0.1);
    return page;
}

namespace {

StatsView* pinnedScene(const char* id, int width = 1100)
{
    StatsView* page = statsPage(new StatsWorld(false), width, 700);
    page->hover().click(QString::fromLatin1(id));
    QApplication::processEvents();
    return page;
}

} // namespace

CK_SCENE(stats_pinned_used)
{
    return pinnedScene("used");
}

CK_SCENE(stats_pinned_dup)
{
    return pinnedScene("dup");
}

CK_SCENE(stats_pinned_other)
{
    return pinnedScene("other");
}

CK_SCENE(stats_pinned_free)
{
    return pinnedScene("free");
}

// Where the page has no room on the chart's trailing side but has on its leading one: the popover
// of a chart standing at the right of its host, in its frame, on the leading side.
CK_SCENE(stats_pinned_leading)
{
    auto* world = new StatsWorld(false);
    AppState& state = *world->state;
    state.loadDuplicates();
    state.loadFileTypes();
    world->loaded();
    auto* host = new QWidget;
    host->setAutoFillBackground(true);
    host->resize(700, 320);
    auto* chart = new QWidget(host);
    chart->setGeometry(440, 40, SpaceChart::side, SpaceChart::side);
    const std::vector<StorageFigures::Slice> slices =
        StorageFigures::slices(state.drives(), StorageFigures::liveSpaceOf(state), state.duplicates());
    const StorageFigures::Slice& used = slices.front();
    auto* frame = new StatsPopoverFrame(
        new SlicePopover(state, used, StorageFigures::totalCapacity(state.drives(), StorageFigures::liveSpaceOf(state)),
                         StorageFigures::displayColour(used, host->palette()), state.duplicates()->copies),
        host);
    frame->place(chart->geometry());
    // The coordinator goes after the popover that reads it.
    world->setParent(host);
    host->show();
    return host;
}

// Without room on either side: on the trailing side, moved in to stay whole.
CK_SCENE(stats_pinned_narrow)
{
    StatsView* page = pinnedScene("used", 560);
    page->scrollArea()->ensureWidgetVisible(page->chart());
    QApplication::processEvents();
    return page;
}

CK_SCENE(stats_empty)
{
    return statsPage(new StatsWorld(false, 0), 800, 400);
}

namespace {

// The three drives with one whose index total and capacity were stored at the 64-bit bound:
// `connected`, "Drive 2", scanned now, whose volume's figures stand in for them as on its card;
// else "Drive 1", offline, whose share reads unknown, and with it the totals and the slices taken
// from them, so the chart draws no ring.
StatsWorld* boundWorld(bool connected)
{
    auto* world = new StatsWorld(false);
    world->db->sync([&] {
        world->db->connection().run("UPDATE drives SET capacity=?, total_size=?, last_scan_at=1700000000 WHERE name=?",
                                    {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(),
                                     std::string(connected ? "Drive 2" : "Drive 1")});
    });
    world->state->reloadDrives();
    return world;
}

} // namespace

CK_SCENE(stats_bound_connected)
{
    return statsPage(boundWorld(true), 1100, 1000);
}

CK_SCENE(stats_bound_offline)
{
    return statsPage(boundWorld(false), 1100, 1000);
}

// The used space's popover: the connected drive counts its volume's space in use.
CK_SCENE(stats_bound_connected_used)
{
    StatsView* page = statsPage(boundWorld(true), 1100, 700);
    page->hover().click(QStringLiteral("used"));
    QApplication::processEvents();
    return page;
}

// The main window with the sidebar, whose caption of the connected drive reads its volume's
// capacity as its card does.
CK_SCENE(stats_bound_window)
{
    return statsInLeastWindow(boundWorld(true));
}

// The overview of all drives and the sidebar in the whole main window (1100 × 700, offscreen), over a real
// catalog of 500 drives in 20 groups, 40 of them connected (first in their sections) and 10 being
// scanned by a scanner that reports when told. Each figure is taken several times; the median and the range are shown.
//
//   ck_bench_overview [--runs N] [--drives N]
//
//   build: the window made and painted for the first time
//   scroll: the worst frame scrolling from top to bottom in wheel-sized steps (cards made lazily)
//   resize, zoom: the frame after a width change, after one zoom step
//   gesture: the worst frame of a zoom gesture, twelve steps each to a size not drawn before, and
//            how many icon glows its frames made; also the main thread's CPU time in its costliest
//            frame, which other work on the machine does not lengthen
//   progress: the frame after one progress report of each of the 10 scans (no card made or let go),
//             with the overview's and the sidebar's own updates apart
//   reload: the frame after reloadDrives with one drive changed
// The frames of a progress report and of a reload are split into their parts. With
// CK_BENCH_PAINTS set, every widget painted is listed on stderr, frame by frame.

#include "BenchFolder.h"
#include "BenchArgs.h"
#include "SilentPrompts.h"

#include "catalog/Database.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/DriveScanner.h"
#include "core/Scheduler.h"
#include "core/SystemServices.h"
#include "core/ThumbnailJobBody.h"
#include "core/VolumeAccess.h"
#include "core/VolumeEvents.h"
#include "platform/Settings.h"
#include "platform/TaskCancelled.h"
#include "ui/kit/DriveIconGlow.h"
#include "ui/kit/Motion.h"
#include "ui/window/ContentView.h"
#include "ui/window/DriveTileView.h"
#include "ui/window/DrivesGridView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SidebarModel.h"
#include "ui/window/SidebarView.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <time.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

// The calling thread's CPU time.
double threadMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The connected volumes stay plugged in for the whole run.
class StandingVolumes final : public VolumeEvents {
public:
    void setHandlers(MountHandler onMount, UnmountHandler) override { m_onMount = std::move(onMount); }
    void start() override
    {
        for (const auto& [url, volume] : volumes)
            m_onMount(volume, true);
    }
    void describe(const std::string& mountPoint, QObject* context, DescribeHandler done) override
    {
        const auto it = volumes.find(mountPoint);
        std::optional<MountedVolume> volume;
        if (it != volumes.end())
            volume = it->second;
        QTimer::singleShot(0, context, [done, volume] { done(volume); });
    }
    void describeVolumeHolding(const std::string& folder, QObject* context, DescribeHandler done) override
    {
        describe(folder, context, std::move(done));
    }
    std::map<std::string, MountedVolume> volumes;

private:
    MountHandler m_onMount;
};

class OpenAccess final : public VolumeAccess {
public:
    void restoreThumbsLocation() override { }
    void saveThumbsLocation(const std::optional<std::string>&) override { }
    void stopAccess(const std::string&) override { }
    void forget(const std::string&) override { }
    std::optional<std::string> volumeURL(const MountedVolume& volume) override { return volume.url; }
    bool requestAccess(const MountedVolume&) override { return true; }
    bool storeAccess(const std::string&, const MountedVolume&) override { return true; }
};

// Every running scan reports once each time it is told, and runs until it is cancelled.
class ReportingScanner final : public DriveScanner {
public:
    ScanProgress scan(int64_t, const std::string&, const std::string&, DriveKind, const ProgressHandler& progress,
                      std::stop_token stop) override
    {
        std::unique_lock lock(m_mutex);
        uint64_t seen = m_round;
        int64_t files = 0;
        while (true) {
            m_wake.wait_for(lock, std::chrono::milliseconds(5),
                            [&] { return m_round != seen || stop.stop_requested(); });
            if (stop.stop_requested())
                throw TaskCancelled();
            if (m_round == seen)
                continue;
            seen = m_round;
            files += 1234;
            lock.unlock();
            progress(ScanProgress{files, files / 20, files * 3'000'000, "DCIM/100CANON", 0});
            lock.lock();
        }
    }
    void reportAll()
    {
        std::lock_guard lock(m_mutex);
        ++m_round;
        m_wake.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    uint64_t m_round = 0;
};

// Lists every widget painted, with the height of its dirty area.
class PaintTrace : public QObject {
public:
    PaintTrace() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            std::fprintf(stderr, "paint %s %d\n", watched->metaObject()->className(),
                         static_cast<QPaintEvent*>(event)->rect().height());
        return false;
    }
};

struct Figure {
    const char* name;
    double target;
    std::vector<double> runs;
};

void report(const Figure& f)
{
    std::vector<double> v = f.runs;
    std::sort(v.begin(), v.end());
    const double median = v.empty() ? 0 : v[v.size() / 2];
    std::printf("%-9s median %7.2f ms  (min %7.2f, max %7.2f, %zu runs)  target < %g ms: %s\n", f.name, median,
                v.empty() ? 0 : v.front(), v.empty() ? 0 : v.back(), v.size(), f.target,
                median < f.target ? "met" : "MISSED");
}

// Handles what is queued, then paints what that made dirty, as the window's next frame would.
// The frame is asked of the window's widget, as the widgets ask for their own: it paints only
// what was made dirty. Asked of the platform window instead, it would repaint the whole window,
// which no change of a few widgets (nor a scroll of the overview alone) does.
void flush(QWidget& window)
{
    QApplication::processEvents();
    QEvent frame(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &frame);
}

// The same for only what was posted (a change's own work), leaving out timers that fire
// meanwhile (the task list's spinners).
void flushPosted(QWidget& window)
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::sendPostedEvents();
    QEvent frame(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &frame);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    Motion::setInstant(true);

    int64_t runs = 7, drives = 500;
    BenchArgs args(argc, argv, "ck_bench_overview [--runs N] [--drives N]");
    while (args.next()) {
        if (args.is("--runs"))
            runs = std::max<int64_t>(args.count(), 1);
        else if (args.is("--drives"))
            drives = std::max<int64_t>(args.count(), 40);
        else
            args.unknown();
    }

    QTemporaryDir dir;
    const std::string catalog = dir.filePath(QStringLiteral("catalog")).toStdString();
    std::unique_ptr<Database> db = Database::open(catalog);
    Settings settings(dir.filePath(QStringLiteral("settings.ini")));
    settings.setValue(QStringLiteral("thumbsEnabled"), QStringLiteral("false"));
    // Connected drives first in their sections: the first screen shows glowing icons.
    settings.setValue(QStringLiteral("connectedFirst"), QStringLiteral("true"));
    StandingVolumes volumes;
    std::vector<int64_t> groups;
    for (int g = 0; g < 20; ++g)
        groups.push_back(db->createGroup("Group " + std::to_string(g + 1)));
    std::vector<int64_t> ids;
    for (int i = 0; i < drives; ++i) {
        MountedVolume v;
        v.uuid = "UUID-" + std::to_string(i);
        v.name = "Drive " + std::to_string(i + 1);
        v.url = "/media/bench/" + v.name;
        v.capacity = 2'000'000'000'000 + int64_t(i) * 1'000'000'000;
        v.available = v.capacity / 3;
        v.filesystem = "exFAT";
        v.detectedKind = DriveKind::ssd;
        v.suggestedIcon = i % 2 ? IconStyle::t7 : IconStyle::sd;
        const int64_t id = db->addDrive(v, Manufacturer::samsung, std::nullopt);
        db->setGroup(id, groups[size_t(i % 20)]);
        if (i % 12 == 0 && volumes.volumes.size() < 40)
            volumes.volumes[v.url] = v;
        ids.push_back(id);
    }
    db->sync([&] {
        for (const int64_t id : ids)
            db->connection().run("UPDATE drives SET root_id=?, last_scan_at=1700000000, file_count=?, "
                                 "total_size=used WHERE id=?",
                                 {id * 1000, id * 321, id});
    });

    OpenAccess access;
    SilentPrompts prompts;
    TimerScheduler scheduler;
    SystemClock clock;
    ReportingScanner scanner;
    RealThumbnailJobBody thumbnails;
    UDisksVolumeEjector ejector;
    AutostartLoginItem loginItem;
    AppState state({*db, volumes, access, prompts, scheduler, clock, settings, scanner, thumbnails, ejector, loginItem,
                    catalog});
    QApplication::processEvents();
    std::vector<int64_t> scanning;
    for (const auto& [url, volume] : volumes.volumes) {
        for (const Drive& d : state.drives()) {
            if (d.volumeUUID == volume.uuid && scanning.size() < 10) {
                scanning.push_back(d.id);
                state.startScan(d.id, true);
            }
        }
    }
    while (state.scans().size() < scanning.size())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("%zu drives in %zu groups, %zu connected, %zu scanning\n", state.drives().size(), state.groups().size(),
                state.mounted().size(), state.scans().size());

    Figure build{"build", 150, {}}, scroll{"scroll", 16, {}}, resize{"resize", 16, {}}, zoom{"zoom", 16, {}},
        gesture{"gesture", 16, {}}, gestureCpu{"  its CPU", 16, {}},
        progress{"progress", 2, {}}, reload{"reload", 5, {}}, reloadRead{"  of it reloadDrives() itself", 5, {}},
        progressEvents{"  of it the signals, before painting", 2, {}},
        progressOverview{"  of it the overview's own update", 2, {}},
        progressSidebar{"  of it the sidebar's own update", 2, {}},
        reloadOverview{"  of it the overview's own update", 5, {}};
    int tilesAfterScroll = 0;
    int glowsInGestures = 0;
    int progressMadeOrDropped = 0;
    std::unique_ptr<PaintTrace> trace;
    if (std::getenv("CK_BENCH_PAINTS"))
        trace = std::make_unique<PaintTrace>();
    for (int64_t run = 0; run < runs; ++run) {
        settings.setValue(QStringLiteral("gridScale"), 1.0);
        const auto t0 = SteadyClock::now();
        MainWindow window(&state);
        auto* sidebar = new SidebarView(state);
        window.contentView()->setSidebar(sidebar);
        window.resize(1100, 700);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            std::fprintf(stderr, "the window was never exposed\n");
        flush(window);
        build.runs.push_back(millisecondsSince(t0));

        auto* overview = qobject_cast<DrivesGridView*>(window.contentView()->detailView());
        if (!overview) {
            std::fprintf(stderr, "the overview is not shown\n");
            return 1;
        }
        QScrollBar* bar = overview->scrollArea()->verticalScrollBar();
        double worst = 0;
        for (int value = 0; value <= bar->maximum() + 119; value += 120) {
            const auto f0 = SteadyClock::now();
            bar->setValue(std::min(value, bar->maximum()));
            flush(window);
            worst = std::max(worst, millisecondsSince(f0));
        }
        scroll.runs.push_back(worst);
        tilesAfterScroll = overview->tilesMade();
        bar->setValue(0);
        flush(window);

        for (const int width : {1000, 1100}) {
            const auto f0 = SteadyClock::now();
            window.resize(width, 700);
            flush(window);
            resize.runs.push_back(millisecondsSince(f0));
        }
        for (const double step : {0.04, -0.04}) {
            const auto f0 = SteadyClock::now();
            overview->applyZoom(step);
            flush(window);
            zoom.runs.push_back(millisecondsSince(f0));
        }

        {
            // Sizes no run drew before: each frame of the gesture has new ones.
            const double step = 0.011 + 0.0001 * double(run);
            const int glows = DriveIconGlow::made();
            double worstFrame = 0, worstCpu = 0;
            for (int i = 0; i < 12; ++i) {
                const auto f0 = SteadyClock::now();
                const double c0 = threadMilliseconds();
                overview->applyZoom(i < 6 ? step : -step);
                flush(window);
                worstFrame = std::max(worstFrame, millisecondsSince(f0));
                worstCpu = std::max(worstCpu, threadMilliseconds() - c0);
            }
            gesture.runs.push_back(worstFrame);
            gestureCpu.runs.push_back(worstCpu);
            glowsInGestures += DriveIconGlow::made() - glows;
        }

        {
            const int made = overview->tilesMade(), dropped = overview->tilesDropped();
            std::map<int64_t, ScanProgress> before = state.scans();
            flush(window);
            scanner.reportAll();
            // The reports wait on the main thread's queue; only the handling is timed.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (std::getenv("CK_BENCH_PAINTS"))
                std::fprintf(stderr, "--- progress\n");
            const auto f0 = SteadyClock::now();
            while (state.scans() == before)
                QCoreApplication::sendPostedEvents();
            for (int i = 0; i < 10; ++i)
                QCoreApplication::sendPostedEvents(&state);
            const auto o0 = SteadyClock::now();
            overview->refresh();
            progressOverview.runs.push_back(millisecondsSince(o0));
            const auto s0 = SteadyClock::now();
            sidebar->model()->refresh();
            progressSidebar.runs.push_back(millisecondsSince(s0));
            for (int i = 0; i < 10; ++i)
                QCoreApplication::sendPostedEvents();
            progressEvents.runs.push_back(millisecondsSince(f0));
            flushPosted(window);
            progress.runs.push_back(millisecondsSince(f0));
            progressMadeOrDropped += overview->tilesMade() - made + overview->tilesDropped() - dropped;
        }
        {
            // A new colour: the card repaints, nothing moves (a new name could move it in its section).
            db->setColor(ids[0], std::string(run % 2 ? "teal" : "orange"));
            flush(window);
            if (std::getenv("CK_BENCH_PAINTS"))
                std::fprintf(stderr, "--- reload\n");
            const auto f0 = SteadyClock::now();
            state.reloadDrives();
            reloadRead.runs.push_back(millisecondsSince(f0));
            const auto o0 = SteadyClock::now();
            overview->refresh();
            reloadOverview.runs.push_back(millisecondsSince(o0));
            flushPosted(window);
            reload.runs.push_back(millisecondsSince(f0));
        }
    }
    for (const Figure* f : {&build, &scroll, &resize, &zoom, &gesture, &gestureCpu, &progress, &progressEvents, &progressOverview,
                            &progressSidebar, &reload,
                            &reloadRead, &reloadOverview})
        report(*f);
    std::printf("cards made after scrolling through: %d; made or let go by the progress reports: %d\n",
                tilesAfterScroll, progressMadeOrDropped);
    std::printf("icon glows made during the zoom gestures: %d\n", glowsInGestures);
    for (const int64_t id : scanning)
        state.cancelScan(id);
    while (!state.scans().empty())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return 0;
}

// The search view while a person types, on a large generated archive: for each typing script
// (no match, a rare name, a common one, several terms, one drive), keys come 120 ms apart with
// pauses between words and at the end, each key a new text for the view, as the search field
// gives it. Reported per script: how long from the end of the quiet spell to the new rows painted
// (p50, p95; target p95 under 50 ms), how many queries ran, and the worst lateness of a 10 ms
// ticker on the main thread (target under 50 ms).
//
//   ck_bench_search_view [--entries N] [--dir PATH] [--keep] [--reuse] [--catalog PATH] [--stale]
//                        [--load] [--rounds N]
//
// --stale searches without the names held in memory (the catalog's statement answers, as while
// held names are out of date); --load keeps the statistics' file-type totals and duplicates
// running meanwhile. --catalog uses an existing catalog folder as it is (for instance one that
// ck_bench_analyses --keep left); otherwise the catalog goes to the folder "search-view" of the
// benchmarks' folder (--dir, else CAIRNKEEPER_BENCH_DIR, else /var/tmp/cairnkeeper-bench) and is
// deleted afterwards unless --keep is given (--reuse takes a kept one). Runs on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise.

#include "BenchArgs.h"
#include "BenchFolder.h"
#include "CatalogGenerator.h"
#include "NoScanner.h"
#include "SilentPrompts.h"

#include "catalog/Database.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/DriveScanner.h"
#include "core/Scheduler.h"
#include "core/TaskBoard.h"
#include "core/SystemServices.h"
#include "core/ThumbnailJobBody.h"
#include "platform/Settings.h"
#include "ui/insights/SearchEmptyView.h"
#include "ui/insights/SearchResultsModel.h"
#include "ui/insights/SearchView.h"
#include "volumes/DriveAccess.h"
#include "volumes/VolumeWatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Real timers; notes when the last quiet spell of the search view ended.
class NotingScheduler final : public Scheduler {
public:
    void after(int milliseconds, QObject* context, std::function<void()> fn) override
    {
        m_timers.after(milliseconds, context, [this, milliseconds, fn = std::move(fn)] {
            if (milliseconds == SearchRuns::quietMs)
                lastQuietEnd = SteadyClock::now();
            fn();
        });
    }
    void every(int milliseconds, QObject* context, std::function<void()> fn) override
    {
        m_timers.every(milliseconds, context, std::move(fn));
    }
    SteadyClock::time_point lastQuietEnd;

private:
    TimerScheduler m_timers;
};

// Notes the longest single event the main thread handled, and what it went to: the cause of a late
// ticker.
class TimingApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        const auto t0 = SteadyClock::now();
        const int type = event->type();
        const QString receiverClass = QString::fromLatin1(receiver->metaObject()->className());
        const bool handled = QApplication::notify(receiver, event);
        const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count();
        --m_depth;
        if (ms > longestMs) {
            longestMs = ms;
            longest = receiverClass + QStringLiteral(" event ") + QString::number(type);
        }
        return handled;
    }
    double longestMs = 0;
    QString longest;

private:
    int m_depth = 0;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

struct Script {
    const char* name;
    std::vector<const char*> words; // typed with a pause between them
    bool oneDrive = false;
};

struct Figures {
    std::vector<double> toPainted; // ms, one per result shown
    int queries = 0;
    int results = 0;
    double worstTickerLateness = 0;
    double longestEventMs = 0;
    QString longestEvent;
};

// Runs the event loop, idle between events, as the application's own would.
void waitFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Types the script into a fresh search view in `window`, as the field would give it.
Figures play(const Script& script, AppState& state, NotingScheduler& scheduler, QWidget& window,
             std::optional<int64_t> drive)
{
    Figures figures;
    std::atomic<int> queries{0};
    Database& db = state.db();
    auto* view = new SearchView(
        state, QString(), drive,
        [&](const std::string& query, std::optional<int64_t> driveId, int64_t limit, std::stop_token stop) {
            ++queries;
            return db.search(query, driveId, limit, std::move(stop));
        },
        &window);
    view->setGeometry(window.rect());
    view->show();

    // The paint of the viewport after a result was applied ends one measurement.
    bool awaitingPaint = false;
    SteadyClock::time_point from;
    QObject::connect(&view->runs(), &SearchRuns::found, view, [&] {
        awaitingPaint = true;
        from = scheduler.lastQuietEnd;
    });
    struct PaintWatch : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                onPaint();
            return false;
        }
    } watch;
    watch.onPaint = [&] {
        if (!awaitingPaint)
            return;
        awaitingPaint = false;
        ++figures.results;
        figures.toPainted.push_back(
            std::chrono::duration<double, std::milli>(SteadyClock::now() - from).count());
    };
    view->table()->viewport()->installEventFilter(&watch);
    view->emptyView()->installEventFilter(&watch);

    // The ticker: how late a 10 ms timer fires on the main thread.
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceTick;
    sinceTick.start();
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        figures.worstTickerLateness = std::max(figures.worstTickerLateness, double(sinceTick.nsecsElapsed()) / 1e6 - 10);
        sinceTick.restart();
    });
    ticker.start(10);

    auto* timing = static_cast<TimingApplication*>(QCoreApplication::instance());
    timing->longestMs = 0;
    QString typed;
    for (std::size_t w = 0; w < script.words.size(); ++w) {
        if (w > 0) {
            typed += QLatin1Char(' ');
            view->setKey(typed, drive);
            waitFor(120);
        }
        for (const char* c = script.words[w]; *c; ++c) {
            typed += QLatin1Char(*c);
            view->setKey(typed, drive);
            waitFor(120);
        }
        // A pause between words; at the end, until the last query's rows are on show (a query of
        // the catalog's own statement takes seconds on a large archive).
        if (w + 1 < script.words.size()) {
            waitFor(600);
        } else {
            QElapsedTimer pause;
            pause.start();
            waitFor(SearchRuns::quietMs + 50);
            while (view->searching() && pause.elapsed() < 60'000)
                waitFor(20);
            waitFor(300);
        }
    }
    ticker.stop();
    figures.longestEventMs = timing->longestMs;
    figures.longestEvent = timing->longest;
    // What is still running ends before the next script.
    view->table()->viewport()->removeEventFilter(&watch);
    view->emptyView()->removeEventFilter(&watch);
    const int64_t slot = view->runs().slot();
    delete view;
    while (state.tasks().isRunning(TaskKind::search, slot))
        waitFor(10);
    figures.queries = queries.load();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TimingApplication app(argc, argv);

    int64_t entries = 10'000'000;
    int rounds = 3;
    std::string dir, catalog;
    bool keep = false, reuse = false, stale = false, load = false;
    BenchArgs args(argc, argv,
                   "ck_bench_search_view [--entries N] [--dir PATH] [--keep] [--reuse] [--catalog PATH] [--stale] "
                   "[--load] [--rounds N]");
    while (args.next()) {
        if (args.is("--entries"))
            entries = args.count();
        else if (args.is("--dir"))
            dir = args.text();
        else if (args.is("--catalog"))
            catalog = args.text();
        else if (args.is("--keep"))
            keep = true;
        else if (args.is("--reuse"))
            reuse = true;
        else if (args.is("--stale"))
            stale = true;
        else if (args.is("--load"))
            load = true;
        else if (args.is("--rounds"))
            rounds = int(std::max<int64_t>(1, args.count()));
        else
            args.unknown();
    }

    bool madeFolder = false;
    if (catalog.empty()) {
        dir = benchFolder(dir, "search-view");
        madeFolder = prepareFolder(dir, {.reuseCatalog = reuse, .subfolder = {}});
        if (!reuse) {
            CatalogShape shape;
            shape.currentEntries = entries;
            const auto g0 = SteadyClock::now();
            const GeneratedCatalog generated = generateCatalog(dir, shape);
            std::printf("generated %lld rows in %.1f s\n", (long long)generated.currentEntries,
                        millisecondsSince(g0) / 1000);
        }
    } else {
        dir = catalog;
    }

    std::unique_ptr<Database> db = Database::open(dir);
    if (!stale) {
        const auto r0 = SteadyClock::now();
        db->refreshNameIndexes();
        std::printf("names held in memory: %.0f MiB, read in %.1f s\n", mib(int64_t(db->nameIndexMemory())),
                    millisecondsSince(r0) / 1000);
    } else {
        std::printf("no names held: the catalog's statement answers\n");
    }

    QTemporaryDir settingsDir;
    Settings settings(settingsDir.filePath(QStringLiteral("settings.ini")));
    VolumeWatcher watcher;
    WatcherVolumeEvents events(watcher);
    DriveAccess access(settings, false);
    DriveVolumeAccess volumeAccess(access);
    SilentPrompts prompts;
    NotingScheduler scheduler;
    SystemClock clock;
    NoScanner scanner;
    RealThumbnailJobBody thumbnails;
    UDisksVolumeEjector ejector;
    AutostartLoginItem loginItem;
    {
        AppState state({*db, events, volumeAccess, prompts, scheduler, clock, settings, scanner, thumbnails, ejector,
                        loginItem, dir});
        // As the application does at its start.
        state.warmUpTypes();
        QWidget window;
        window.resize(860, 640);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            std::fprintf(stderr, "the window was never exposed\n");

        // The statistics' analyses, started again whenever they end.
        QTimer analyses;
        int analysesRun = 0;
        QObject::connect(&analyses, &QTimer::timeout, [&] {
            // Each does nothing while its last run goes on.
            if (!state.duplicatesLoading()) {
                state.loadDuplicates();
                ++analysesRun;
            }
            state.loadFileTypes();
        });
        if (load)
            analyses.start(50);

        const std::optional<int64_t> firstDrive =
            state.drives().empty() ? std::nullopt : std::optional<int64_t>(state.drives().front().id);
        const Script scripts[] = {
            {"no match", {"qqxyzzy"}},
            {"rare", {"wedding"}},
            {"common", {"img"}},
            {"several terms", {"2017", "wedding", "shoot"}},
            {"one drive", {"img"}, true},
        };
        std::printf("%-14s %8s %8s %8s %8s %10s  %s\n", "script", "p50 ms", "p95 ms", "queries", "results",
                    "ticker ms", "longest main-thread event");
        // The session's first rows load the icon theme and draw the first file icons once; that
        // first run, typed as soon as the window is up, is shown apart from the figures.
        {
            const Script first{"first (cold)", {"img"}};
            const Figures f = play(first, state, scheduler, window, std::nullopt);
            std::printf("%-14s %8.1f %8s %8d %8d %10.1f  %.1f ms (%s)\n", first.name, percentile(f.toPainted, 0.5),
                        "", f.queries, f.results, f.worstTickerLateness, f.longestEventMs,
                        qPrintable(f.longestEvent));
        }
        for (const Script& script : scripts) {
            Figures all;
            for (int round = 0; round < rounds; ++round) {
                const Figures f = play(script, state, scheduler, window, script.oneDrive ? firstDrive : std::nullopt);
                all.toPainted.insert(all.toPainted.end(), f.toPainted.begin(), f.toPainted.end());
                all.queries += f.queries;
                all.results += f.results;
                all.worstTickerLateness = std::max(all.worstTickerLateness, f.worstTickerLateness);
                if (f.longestEventMs > all.longestEventMs) {
                    all.longestEventMs = f.longestEventMs;
                    all.longestEvent = f.longestEvent;
                }
            }
            std::printf("%-14s %8.1f %8.1f %8.1f %8.1f %10.1f  %.1f ms (%s)\n", script.name,
                        percentile(all.toPainted, 0.5), percentile(all.toPainted, 0.95), double(all.queries) / rounds,
                        double(all.results) / rounds, all.worstTickerLateness, all.longestEventMs,
                        qPrintable(all.longestEvent));
        }
        analyses.stop();
        if (load)
            std::printf("analyses started meanwhile: %d\n", analysesRun);
        // The coordinator waits for what it started.
    }
    db.reset();
    if (catalog.empty() && !keep)
        removeCatalog(dir, madeFolder);
    return 0;
}

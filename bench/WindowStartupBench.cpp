// The application's start on a large catalog: from opening the catalog to the main window on
// screen, with the coordinator's whole start-up in between (stale-row clean-up included, which
// must not hold up the window), first with a million stale rows, then with nothing stale.
//
//   ck_bench_window_startup [--entries N] [--stale N] [--dir PATH] [--keep]
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise. The catalog goes to the
// folder "window-startup" of the benchmarks' folder (--dir, else CAIRNKEEPER_BENCH_DIR, else
// /var/tmp/cairnkeeper-bench) and is deleted afterwards unless --keep is given.

#include "BenchArgs.h"
#include "BenchFolder.h"
#include "CatalogGenerator.h"
#include "NoScanner.h"
#include "SilentPrompts.h"

#include "catalog/Database.h"
#include "core/AppState.h"
#include "core/ThumbnailJobBody.h"
#include "core/Clock.h"
#include "core/DriveScanner.h"
#include "core/Scheduler.h"
#include "core/SystemServices.h"
#include "platform/Settings.h"
#include "ui/window/MainWindow.h"
#include "volumes/DriveAccess.h"
#include "volumes/VolumeWatcher.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using SteadyClock = std::chrono::steady_clock;

struct Run {
    double windowShown = 0; // open to window exposed
    double cleanedUp = 0; // open to the background clean-up's end
};

Run start(const std::string& dir, Settings& settings)
{
    const auto t0 = SteadyClock::now();
    std::unique_ptr<Database> db = Database::open(dir);
    VolumeWatcher watcher;
    WatcherVolumeEvents events(watcher);
    DriveAccess access(settings, false);
    DriveVolumeAccess volumeAccess(access);
    SilentPrompts prompts;
    TimerScheduler scheduler;
    SystemClock clock;
    NoScanner scanner;
    RealThumbnailJobBody thumbnails;
    Run run;
    {
        UDisksVolumeEjector ejector;
        AutostartLoginItem loginItem;
        AppState state({*db, events, volumeAccess, prompts, scheduler, clock, settings, scanner, thumbnails, ejector,
                        loginItem, dir});
        MainWindow window(&state);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            std::fprintf(stderr, "the window was never exposed\n");
        run.windowShown = millisecondsSince(t0);
    } // the coordinator waits for its clean-up here
    run.cleanedUp = millisecondsSince(t0);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    int64_t entries = 10'000'000, stale = -1;
    std::string dir;
    bool keep = false;
    BenchArgs args(argc, argv, "ck_bench_window_startup [--entries N] [--stale N] [--dir PATH] [--keep]");
    while (args.next()) {
        if (args.is("--entries"))
            entries = args.count();
        else if (args.is("--stale"))
            stale = args.count();
        else if (args.is("--dir"))
            dir = args.text();
        else if (args.is("--keep"))
            keep = true;
        else
            args.unknown();
    }
    if (stale < 0)
        stale = entries / 10;
    dir = benchFolder(dir, "window-startup");
    const bool madeFolder = prepareFolder(dir);

    CatalogShape shape;
    shape.currentEntries = entries - stale;
    shape.olderEntries = stale * 7 / 10;
    shape.unfinishedEntries = stale / 10;
    shape.removedDriveEntries = stale - shape.olderEntries - shape.unfinishedEntries;
    const auto g0 = SteadyClock::now();
    const GeneratedCatalog generated = generateCatalog(dir, shape);
    std::printf("generated %lld current and %lld stale rows in %.1f s\n", (long long)generated.currentEntries,
                (long long)generated.staleEntries, millisecondsSince(g0) / 1000);

    QTemporaryDir settingsDir;
    Settings settings(settingsDir.filePath(QStringLiteral("settings.ini")));

    evict(dir);
    const Run withStale = start(dir, settings);
    std::printf("with stale rows:   window shown after %.1f ms (target under 300 ms: %s); clean-up ended after %.0f ms\n",
                withStale.windowShown, withStale.windowShown < 300 ? "met" : "MISSED", withStale.cleanedUp);
    evict(dir);
    const Run clean = start(dir, settings);
    std::printf("nothing stale:     window shown after %.1f ms (target under 300 ms: %s); clean-up ended after %.0f ms\n",
                clean.windowShown, clean.windowShown < 300 ? "met" : "MISSED", clean.cleanedUp);
    const Run warm = start(dir, settings);
    std::printf("nothing stale, warm cache: window shown after %.1f ms\n", warm.windowShown);

    if (!keep)
        removeCatalog(dir, madeFolder);
    return 0;
}

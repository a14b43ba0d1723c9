#include "ScanResponsiveness.h"

#include "BenchVolume.h"
#include "SilentPrompts.h"

#include "catalog/Database.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/SystemServices.h"
#include "core/ThumbnailJobBody.h"
#include "core/VolumeEvents.h"
#include "platform/DirectoryWalk.h"
#include "platform/Settings.h"
#include "ui/settings/MenuBarView.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SidebarView.h"
#include "volumes/DriveAccess.h"

#include <QApplication>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

// The generated tree stands for a drive that stays plugged in for the whole
// run.
class TreeVolumeEvents final : public VolumeEvents {
public:
    explicit TreeVolumeEvents(MountedVolume volume) : m_volume(std::move(volume)) { }
    void setHandlers(MountHandler onMount, UnmountHandler) override { m_onMount = std::move(onMount); }
    void start() override { m_onMount(m_volume, true); }
    void describe(const std::string&, QObject* context, DescribeHandler done) override { answer(context, done); }
    void describeVolumeHolding(const std::string&, QObject* context, DescribeHandler done) override
    {
        answer(context, done);
    }

private:
    void answer(QObject* context, const DescribeHandler& done)
    {
        QTimer::singleShot(0, context, [done, volume = m_volume] { done(volume); });
    }
    MountedVolume m_volume;
    MountHandler m_onMount;
};

struct Lateness {
    std::vector<double> samples; // ms past each tick's due time
    double worstAtEnd = 0; // the worst from the scan's last report to its handled end and reloads
    // What the main thread did between the tick before the worst and the worst: its CPU time and
    // how often it gave the processor up or had it taken. Little CPU and a preemption: the
    // thread was ready but not running (a busy machine), not working nor waiting.
    double worstCpu = 0;
    long worstBlocked = 0;
    long worstPreempted = 0;

    double worst() const { return samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end()); }
    double percentile(double p) const
    {
        if (samples.empty())
            return 0;
        std::vector<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
    }
};

// Ticks every 10 ms until the scan ended and the coordinator settled. Without the
// window, every tenth tick reads the drives and groups in the window's stead;
// with it, the real views read what they read, and the ticker only measures
// (their state is the coordinator's, in memory: reads of the catalog on the
// ticker would measure waits the window never has).
Lateness measureScan(AppState& state, int64_t driveId, const char* title, bool standInReads)
{
    constexpr int interval = 10;
    Lateness lateness;
    QElapsedTimer clock;
    clock.start();
    qint64 due = interval;
    int ticks = 0;
    qint64 endedAt = -1;
    bool atEnd = false;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(interval);
    rusage lastUse{};
    getrusage(RUSAGE_THREAD, &lastUse);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const double late = double(std::max<qint64>(0, now - due));
        rusage use{};
        getrusage(RUSAGE_THREAD, &use);
        if (late > lateness.worst()) {
            const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
            lateness.worstCpu = ms(use.ru_utime) + ms(use.ru_stime) - ms(lastUse.ru_utime) - ms(lastUse.ru_stime);
            lateness.worstBlocked = use.ru_nvcsw - lastUse.ru_nvcsw;
            lateness.worstPreempted = use.ru_nivcsw - lastUse.ru_nivcsw;
        }
        lastUse = use;
        lateness.samples.push_back(late);
        if (atEnd)
            lateness.worstAtEnd = std::max(lateness.worstAtEnd, late);
        due = now + interval;
        if (++ticks % 10 == 0 && standInReads) {
            state.reloadDrives();
            state.reloadGroups();
        }
        const bool running = state.isStartingScan(driveId) || state.hasScanTask(driveId);
        // Ticking goes on for a second after the end: the reloads it sets off are measured too.
        if (!running && endedAt < 0)
            endedAt = now;
        if (endedAt >= 0 && now - endedAt > 1000)
            QCoreApplication::exit(0);
    });
    bool reported = false;
    QObject::connect(&state, &AppState::scansChanged, [&] {
        if (state.scans().count(driveId))
            reported = true;
        else if (reported)
            atEnd = true; // the end was handled: reloads follow
    });
    state.startScan(driveId, false);
    ticker.start();
    QCoreApplication::exec();
    const auto outcome = state.finishedTasks().find({driveId, TaskKey::Step::scan});
    if (outcome == state.finishedTasks().end() || outcome->second.failed)
        std::printf("%s did not succeed: %s\n", title,
                    outcome == state.finishedTasks().end() ? "no outcome" : qPrintable(outcome->second.summary));
    const auto found = state.drives();
    const auto it = std::find_if(found.begin(), found.end(), [&](const Drive& d) { return d.id == driveId; });
    std::printf("%s: ended (outcome shown) after %.2f s\n", title, double(endedAt) / 1000);
    std::printf("%s: %lld files in the index after %.1f s; %zu ticks, lateness worst %.1f ms "
                "(target under 50 ms: %s), at the end %.1f ms, 99th percentile %.1f ms, median %.1f ms\n",
                title, it == found.end() ? -1LL : (long long)it->fileCount, double(clock.elapsed()) / 1000,
                lateness.samples.size(), lateness.worst(), lateness.worst() < 50 ? "met" : "MISSED",
                lateness.worstAtEnd, lateness.percentile(0.99), lateness.percentile(0.5));
    std::printf("%s: before the worst tick the main thread ran %.1f ms of CPU, gave the processor up %ld times "
                "and had it taken %ld times\n",
                title, lateness.worstCpu, lateness.worstBlocked, lateness.worstPreempted);
    return lateness;
}

} // namespace

int runResponsiveness(const std::string& tree, const std::string& catalogFolder, std::optional<DriveKind> kind,
                      bool window)
{
    // The scanner takes only the file system mounted at a drive's root, as for a real drive.
    if (!DirectoryWalk::mountedDevice(tree)) {
        std::fprintf(stderr, "%s is not a mount point; as root: mount --bind %s %s\n", tree.c_str(), tree.c_str(),
                     tree.c_str());
        return 1;
    }
    std::filesystem::remove_all(catalogFolder);
    auto db = Database::open(catalogFolder);
    const MountedVolume volume = benchVolume(tree, kind);
    const int64_t driveId = db->addDrive(volume, std::nullopt, std::nullopt);

    QTemporaryDir settingsDir;
    Settings settings(settingsDir.filePath(QStringLiteral("settings.ini")));
    TreeVolumeEvents events(volume);
    DriveAccess access(settings, false);
    DriveVolumeAccess volumeAccess(access);
    SilentPrompts prompts;
    TimerScheduler scheduler;
    SystemClock clock;
    CatalogDriveScanner scanner(*db);
    // Only the scan is measured: no thumbnail job follows it.
    settings.setValue(QStringLiteral("thumbsEnabled"), false);
    RealThumbnailJobBody thumbnails;
    UDisksVolumeEjector ejector;
    AutostartLoginItem loginItem;
    AppState state({*db, events, volumeAccess, prompts, scheduler, clock, settings, scanner, thumbnails, ejector,
                    loginItem, catalogFolder});
    // The views a person has open, and the tray's menu: they follow every report and the end's
    // reloads.
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<MenuBarView> trayMenu;
    if (window) {
        trayMenu = std::make_unique<MenuBarView>(state);
        mainWindow = std::make_unique<MainWindow>(&state);
        mainWindow->contentView()->setSidebar(new SidebarView(state));
        mainWindow->resize(1100, 700);
        mainWindow->show();
        QApplication::processEvents();
    }
    measureScan(state, driveId, "first scan", !window);
    measureScan(state, driveId, "rescan (old rows deleted too)", !window);
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            std::printf("peak memory:%s\n", line.substr(6).c_str());
    }
    return 0;
}

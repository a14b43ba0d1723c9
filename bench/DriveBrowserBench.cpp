// The drive browser of one drive whose folder "Everything" holds 200,000 mixed files, in its
// detail layout (1100 × 700, offscreen), over a real catalog on disk and a real thumbnail store.
// Each figure is taken several times; the median and the range are shown.
//
//   ck_bench_drive_browser [--files N] [--runs N] [--pages N] [--dir PATH] [--keep] [--columns-only]
//
//   navigate: from the root into the folder until the table's first paint of it (a big folder's
//             first rows come in order before the others)
//   whole sort: from the same start until the table is painted with every row in order
//   sort by Name, sort by Size: from the header's choice until the first paint in the new order
//   blocked: the longest the GUI thread was busy at a stretch during those (an event, a paint),
//            from its loop's waking to its next wait; the benchmark waits as the loop does, so it
//            takes no core from the workers
//   page: the worst frame paging down through the first N pages, stored pictures shown; the
//         answers to the requests made when scrolling pauses count as frames too
//   gallery: from choosing the gallery layout until its first paint of the folder
//   gallery resize, gallery zoom: a narrower window, one zoom step, each until painted (a zoom
//         step draws the pictures' former fits scaled)
//   refit: the frame that fits the pictures on screen to the new zoom once it rests
//   gallery page: the worst frame paging down through the first N pages of tiles, stored
//         pictures shown, their answers counted as frames too; the requests made are compared
//         with the tiles that were on screen
// In the columns layout (the root's column shown, the folder clicked in it):
//   column: from the click until the folder's column is painted with its rows, the rows on
//           screen sorted by name (a big folder's first rows come in order before the others)
//   whole sort: from the click until the column is painted with every row in order
//   re-sort: from a change of the sort setting until the column is painted in the new order
//            (Descending toggled: the sorted listing turns round, no key is made again)
//   column page: the worst frame paging down the folder's column through the first N pages
//   blocked: the longest the GUI thread was busy at a stretch during the column and the re-sort
// Memory: what the process holds once the browser of the folder has closed (each layout's own
// runs) and the work it left behind has ended, and its peak so far.
// The column's sort by name alone (the user's locale, as LC_ALL or LANG give it) is timed too.
// The navigation's two parts on the worker (the catalog's listing, the sort) are also timed
// alone. With CK_BENCH_REPAINT set, pages over 10 ms and the table's own repaint time are listed
// on stderr.

#include "BenchArgs.h"
#include "BenchFolder.h"
#include "CatalogGenerator.h"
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
#include "thumbnails/HeicCodec.h"
#include "thumbnails/ThumbnailLibrary.h"
#include "thumbnails/ThumbnailStore.h"
#include "ui/browser/ColumnModel.h"
#include "ui/browser/ColumnSort.h"
#include "ui/browser/ColumnsState.h"
#include "ui/browser/DetailTable.h"
#include "ui/browser/DriveColumnsView.h"
#include "ui/browser/FolderColumn.h"
#include "ui/browser/GalleryView.h"
#include "ui/browser/DriveBrowser.h"
#include "ui/browser/DriveBrowserView.h"
#include "ui/browser/FileThumb.h"
#include "ui/kit/Motion.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

namespace {

using SteadyClock = std::chrono::steady_clock;

class NoVolumes final : public VolumeEvents {
public:
    void setHandlers(MountHandler, UnmountHandler) override { }
    void start() override { }
    void describe(const std::string&, QObject* context, DescribeHandler done) override
    {
        QTimer::singleShot(0, context, [done] { done(std::nullopt); });
    }
    void describeVolumeHolding(const std::string& folder, QObject* context, DescribeHandler done) override
    {
        describe(folder, context, std::move(done));
    }
};

class NoAccess final : public VolumeAccess {
public:
    void restoreThumbsLocation() override { }
    void saveThumbsLocation(const std::optional<std::string>&) override { }
    void stopAccess(const std::string&) override { }
    void forget(const std::string&) override { }
    std::optional<std::string> volumeURL(const MountedVolume& volume) override { return volume.url; }
    bool requestAccess(const MountedVolume&) override { return false; }
    bool storeAccess(const std::string&, const MountedVolume&) override { return false; }
};

class NoScans final : public DriveScanner {
public:
    ScanProgress scan(int64_t, const std::string&, const std::string&, DriveKind, const ProgressHandler&,
                      std::stop_token) override
    {
        return {};
    }
};

// The longest stretch the GUI thread spent without coming back to its event loop: from the
// loop's waking to its next wait. It watches the loop rather than keeping it busy, so the worker
// threads have the cores a waiting program leaves them.
class BlockMeter : public QObject {
public:
    BlockMeter()
    {
        QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
        QObject::connect(loop, &QAbstractEventDispatcher::awake, this, [this] {
            if (m_on && !m_busy) {
                m_busy = true;
                m_since = SteadyClock::now();
            }
        });
        QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_on && m_busy)
                add(millisecondsSince(m_since));
            m_busy = false;
        });
    }
    void begin()
    {
        m_worst = 0;
        m_on = true;
        m_busy = true;
        m_since = SteadyClock::now();
    }
    // Counts a stretch measured outside the loop (a call made by the benchmark itself).
    void add(double ms) { m_worst = std::max(m_worst, ms); }
    double end()
    {
        m_on = false;
        return m_worst;
    }

private:
    bool m_on = false;
    bool m_busy = false;
    SteadyClock::time_point m_since;
    double m_worst = 0;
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
    std::printf("%-12s median %8.2f ms  (min %8.2f, max %8.2f, %zu runs)", f.name, median, v.empty() ? 0 : v.front(),
                v.empty() ? 0 : v.back(), v.size());
    if (f.target > 0)
        std::printf("  target < %g ms: %s", f.target, (v.empty() ? 0 : v.back()) < f.target ? "met" : "MISSED");
    // Each run in its order, to tell a first run's warming up from a stray stall.
    std::printf("\n%14s", "");
    for (const double ms : f.runs)
        std::printf(" %.1f", ms);
    std::printf("\n");
}

// A field of /proc/self/status ("VmRSS", "VmHWM") in MiB.
double statusMiB(const char* field)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long long kib = 0;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            kib = std::atoll(line + length + 1);
    }
    std::fclose(status);
    return double(kib) / 1024;
}

// Paints what is dirty, as the window's next frame would, and gives how long that took.
double paintFrame(QWidget& window)
{
    const auto t0 = SteadyClock::now();
    QEvent frame(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &frame);
    return millisecondsSince(t0);
}

// Runs the loop until `done`, measuring as it goes; then paints. Gives the time to that paint.
template <typename Done>
double untilPainted(QWidget& window, BlockMeter& meter, SteadyClock::time_point t0, Done done)
{
    // Waits as the program's own loop does, leaving the cores to the workers.
    while (!done())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
    meter.add(paintFrame(window));
    return millisecondsSince(t0);
}

// The browser of the drive filling a window of the main window's size, on screen.
DriveBrowserView* showBrowser(QWidget& window, AppState& state, const Drive& drive)
{
    auto* view = new DriveBrowserView(state, drive);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window.resize(1100, 700);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "the window was never exposed\n");
    return view;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    Motion::setInstant(true);

    int64_t files = 200000, runs = 5, pages = 150;
    std::string dir;
    bool keep = false, columnsOnly = false;
    BenchArgs args(argc, argv,
                   "ck_bench_drive_browser [--files N] [--runs N] [--pages N] [--dir PATH] [--keep] [--columns-only]");
    while (args.next()) {
        if (args.is("--files"))
            files = std::max<int64_t>(args.count(), 1000);
        else if (args.is("--runs"))
            runs = std::max<int64_t>(args.count(), 1);
        else if (args.is("--pages"))
            pages = std::max<int64_t>(args.count(), 1);
        else if (args.is("--dir"))
            dir = args.text();
        else if (args.is("--keep"))
            keep = true;
        else if (args.is("--columns-only"))
            columnsOnly = true;
        else
            args.unknown();
    }
    dir = benchFolder(dir, "drive-browser");
    const bool madeFolder = prepareFolder(dir, {false, "thumbs"});
    // The store of an earlier run goes: this run writes its own.
    std::filesystem::remove_all(dir + "/thumbs");
    std::filesystem::create_directories(dir + "/thumbs");

    CatalogShape shape;
    shape.currentEntries = 20000;
    shape.drives = 1;
    shape.bigFolderFiles = files;
    const auto g0 = SteadyClock::now();
    const GeneratedCatalog generated = generateCatalog(dir, shape);
    std::printf("generated %lld rows, %lld of them in one folder, in %.1f s\n", (long long)generated.currentEntries,
                (long long)files, millisecondsSince(g0) / 1000);

    {
        std::unique_ptr<Database> db = Database::open(dir);
        QTemporaryDir settingsDir;
        Settings settings(settingsDir.filePath(QStringLiteral("settings.ini")));
        settings.setValue(QStringLiteral("thumbsEnabled"), QStringLiteral("false"));
        settings.setValue(QStringLiteral("thumbsLocation"), QString::fromStdString(dir + "/thumbs"));
        NoVolumes volumes;
        NoAccess access;
        SilentPrompts prompts;
        TimerScheduler scheduler;
        SystemClock clock;
        NoScans scanner;
        RealThumbnailJobBody thumbnails;
        UDisksVolumeEjector ejector;
        AutostartLoginItem loginItem;
        AppState state({*db, volumes, access, prompts, scheduler, clock, settings, scanner, thumbnails, ejector,
                        loginItem, dir});
        QApplication::processEvents();
        const Drive drive = state.drives().front();
        const std::optional<Entry> big = db->entry(*generated.bigFolderId);

        Figure navigate{"navigate", 300, {}}, navigateWhole{"  whole sort", 0, {}}, navigateBlocked{"  blocked", 50, {}},
            byName{"sort by Name", 0, {}}, byNameBlocked{"  blocked", 50, {}}, bySize{"sort by Size", 0, {}}, bySizeBlocked{"  blocked", 50, {}},
            page{"page", 16, {}}, answers{"  answers", 16, {}}, gallery{"gallery", 16, {}},
            galleryResize{"gallery resize", 16, {}}, galleryZoom{"gallery zoom", 16, {}}, galleryRefit{"  refit", 16, {}},
            galleryPage{"gallery page", 16, {}}, galleryAnswers{"  answers", 16, {}};
        int galleryRequests = 0, galleryShown = 0;
        Figure listing{"  of it the catalog's listing", 0, {}}, sorting{"  of it the sort by Size", 0, {}};
        int requests = 0;
        bool stored = false;
        BlockMeter meter;
        for (int64_t run = 0; run < (columnsOnly ? 0 : runs); ++run) {
            state.browseSpots().clear();
            QWidget window;
            DriveBrowserView* view = showBrowser(window, state, drive);
            DriveBrowser& browser = view->browser();
            while (browser.path().empty() || browser.isLoading())
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            QApplication::processEvents();
            paintFrame(window);

            meter.begin();
            auto t0 = SteadyClock::now();
            browser.open(*big);
            meter.add(millisecondsSince(t0));
            navigate.runs.push_back(untilPainted(window, meter, t0, [&] {
                return !browser.isLoading() ||
                    (!browser.path().empty() && browser.path().back().id == big->id &&
                     browser.itemCount() == static_cast<std::size_t>(files));
            }));
            navigateWhole.runs.push_back(untilPainted(window, meter, t0, [&] { return !browser.isLoading(); }));
            navigateBlocked.runs.push_back(meter.end());
            {
                // The two parts of the worker's share, alone.
                const auto l0 = SteadyClock::now();
                std::vector<Entry> children = db->children(big->id);
                listing.runs.push_back(millisecondsSince(l0));
                const auto s0 = SteadyClock::now();
                const BrowserListing sorted = sortedListing(std::move(children), initialBrowserSortOrder());
                sorting.runs.push_back(millisecondsSince(s0));
            }
            if (browser.itemCount() != static_cast<std::size_t>(files))
                std::fprintf(stderr, "listed %zu entries\n", browser.itemCount());

            if (!stored) {
                // Pictures for the rows paged through, as a thumbnail job leaves them.
                QImage picture(256, 171, QImage::Format_RGB32);
                picture.fill(QColor(70, 120, 160));
                const std::optional<QByteArray> heic = HeicCodec::encode(picture);
                std::vector<ThumbnailStore::NewThumbnail> rows;
                const std::size_t count = std::min<std::size_t>(browser.itemCount(), std::size_t(pages) * 30);
                for (std::size_t i = 0; i < count && heic; ++i) {
                    MediaFile file;
                    file.path = *browser.relativePath(browser.item(i));
                    file.name = browser.item(i).name;
                    rows.push_back({file, 256, *heic});
                }
                ThumbnailStore store(dir + "/thumbs/" + ThumbnailLibrary::storeFileName(drive.volumeUUID));
                store.insert(rows);
                stored = true;
            }

            meter.begin();
            t0 = SteadyClock::now();
            browser.setSortOrder({BrowserSortKey{BrowserColumn::name, false}});
            meter.add(millisecondsSince(t0));
            byName.runs.push_back(untilPainted(window, meter, t0, [&] { return !browser.isLoading(); }));
            byNameBlocked.runs.push_back(meter.end());
            meter.begin();
            t0 = SteadyClock::now();
            browser.setSortOrder(initialBrowserSortOrder());
            meter.add(millisecondsSince(t0));
            bySize.runs.push_back(untilPainted(window, meter, t0, [&] { return !browser.isLoading(); }));
            bySizeBlocked.runs.push_back(meter.end());

            DetailTable* table = view->table();
            QScrollBar* bar = table->verticalScrollBar();
            const int step = table->viewport()->height();
            const int before = table->thumbs().requestsMade();
            double worstPage = 0, worstAnswer = 0;
            for (int64_t p = 1; p <= pages; ++p) {
                const auto f0 = SteadyClock::now();
                bar->setValue(std::min<int>(static_cast<int>(p * step), bar->maximum()));
                QApplication::sendPostedEvents();
                paintFrame(window);
                worstPage = std::max(worstPage, millisecondsSince(f0));
                if (std::getenv("CK_BENCH_REPAINT") && millisecondsSince(f0) > 10)
                    std::fprintf(stderr, "page %lld: %.2f ms\n", (long long)p, millisecondsSince(f0));
                // The pause after scrolling: its requests go out and their answers repaint rows.
                const auto pause = SteadyClock::now();
                while (millisecondsSince(pause) < DetailTable::scrollPauseMs + 20 ||
                       table->thumbs().unanswered() > 0) {
                    QApplication::processEvents(QEventLoop::AllEvents, 2);
                    const auto a0 = SteadyClock::now();
                    QApplication::sendPostedEvents();
                    paintFrame(window);
                    worstAnswer = std::max(worstAnswer, millisecondsSince(a0));
                    if (millisecondsSince(pause) > 2000)
                        break;
                }
            }
            page.runs.push_back(worstPage);
            if (std::getenv("CK_BENCH_REPAINT")) {
                for (int i = 0; i < 5; ++i) {
                    const auto r0 = SteadyClock::now();
                    table->viewport()->repaint();
                    const double viewportMs = millisecondsSince(r0);
                    const auto w0 = SteadyClock::now();
                    window.repaint();
                    std::fprintf(stderr, "table repaint %.2f ms, window repaint %.2f ms\n", viewportMs, millisecondsSince(w0));
                }
            }
            answers.runs.push_back(worstAnswer);
            requests += table->thumbs().requestsMade() - before;

            {
                bar->setValue(0);
                t0 = SteadyClock::now();
                settings.setValue(DriveBrowser::layoutKey, QStringLiteral("gallery"));
                gallery.runs.push_back(untilPainted(window, meter, t0, [] { return true; }));
                GalleryView* grid = view->gallery();
                t0 = SteadyClock::now();
                window.resize(1000, 700);
                galleryResize.runs.push_back(untilPainted(window, meter, t0, [] { return true; }));
                t0 = SteadyClock::now();
                browser.zoom(0.1);
                galleryZoom.runs.push_back(untilPainted(window, meter, t0, [] { return true; }));
                // The frame that fits the pictures to the new zoom once it rests.
                while (grid->drawsFormerFits()) {
                    const auto r0 = SteadyClock::now();
                    QApplication::processEvents(QEventLoop::AllEvents, 5);
                    if (!grid->drawsFormerFits()) {
                        QApplication::processEvents();
                        paintFrame(window);
                        galleryRefit.runs.push_back(millisecondsSince(r0));
                    }
                }
                QScrollBar* gbar = grid->verticalScrollBar();
                const int gstep = grid->viewport()->height();
                const int gbefore = grid->requestsMade();
                std::set<int64_t> seen;
                const auto noteShown = [&] {
                    const auto [first, last] = grid->geometry().rowsBetween(gbar->value(), gbar->value() + gstep);
                    for (std::size_t i = first; i < last; ++i)
                        seen.insert(browser.item(i).id);
                };
                noteShown();
                double worst = 0, worstGalleryAnswer = 0;
                for (int64_t p = 1; p <= pages; ++p) {
                    const auto f0 = SteadyClock::now();
                    gbar->setValue(std::min<int>(static_cast<int>(p * gstep), gbar->maximum()));
                    QApplication::sendPostedEvents();
                    paintFrame(window);
                    worst = std::max(worst, millisecondsSince(f0));
                    noteShown();
                    const auto pause = SteadyClock::now();
                    while (millisecondsSince(pause) < 30) {
                        QApplication::processEvents(QEventLoop::AllEvents, 2);
                        const auto a0 = SteadyClock::now();
                        QApplication::sendPostedEvents();
                        paintFrame(window);
                        worstGalleryAnswer = std::max(worstGalleryAnswer, millisecondsSince(a0));
                    }
                }
                galleryPage.runs.push_back(worst);
                galleryAnswers.runs.push_back(worstGalleryAnswer);
                galleryRequests += grid->requestsMade() - gbefore;
                galleryShown += int(seen.size());
                settings.setValue(DriveBrowser::layoutKey, QStringLiteral("detail"));
                browser.zoom(-0.1);
            }
        }
        // What the process keeps once the folder's browser is gone and the work it left has ended.
        double residentAfter = 0;
        if (!columnsOnly) {
            while (state.tasks().runningBodies() > 0)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            QApplication::processEvents();
            residentAfter = statusMiB("VmRSS");
        }
        Figure column{"column", 300, {}}, wholeSort{"  whole sort", 0, {}}, columnListing{"  of it the catalog's listing", 0, {}},
            columnSort{"  of it the sort by name", 0, {}},
            columnBlocked{"  blocked", 50, {}}, resort{"re-sort", 0, {}}, resortBlocked{"  blocked", 50, {}},
            columnPage{"column page", 16, {}};
        settings.setValue(DriveBrowser::layoutKey, QStringLiteral("columns"));
        for (int64_t run = 0; run < runs; ++run) {
            state.browseSpots().clear();
            settings.setValue(ColumnSorting::descendingKey(), false);
            QWidget window;
            DriveBrowserView* view = showBrowser(window, state, drive);
            DriveColumnsView* columns = view->columnsView();
            ColumnsState& columnsState = columns->columnsState();
            while (columnsState.isLoading())
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            QApplication::processEvents();
            paintFrame(window);
            const auto bigShown = [&] {
                const std::vector<FolderColumn*> shown = columns->folderColumns();
                return shown.size() == 2 && shown[1]->model()->rowCount() == int(files);
            };

            meter.begin();
            auto t0 = SteadyClock::now();
            columnsState.select(*big, 0);
            meter.add(millisecondsSince(t0));
            column.runs.push_back(untilPainted(window, meter, t0, bigShown));
            wholeSort.runs.push_back(untilPainted(window, meter, t0, [&] { return !columnsState.isLoading(); }));
            columnBlocked.runs.push_back(meter.end());
            {
                const auto l0 = SteadyClock::now();
                auto children = std::make_shared<const std::vector<Entry>>(db->children(big->id));
                columnListing.runs.push_back(millisecondsSince(l0));
                const auto s0 = SteadyClock::now();
                const BrowserListing sorted = ColumnSorting::sortedListing(children, ColumnSortChoice{});
                columnSort.runs.push_back(millisecondsSince(s0));
            }

            FolderColumn* bigColumn = columns->folderColumns()[1];
            const auto firstRow = [&] { return bigColumn->model()->rowCount() > 0 ? bigColumn->model()->entryAt(0).id : 0; };
            const int64_t before = firstRow();
            meter.begin();
            t0 = SteadyClock::now();
            settings.setValue(ColumnSorting::descendingKey(), true);
            meter.add(millisecondsSince(t0));
            resort.runs.push_back(untilPainted(window, meter, t0, [&] { return !columnsState.isLoading() && firstRow() != before; }));
            resortBlocked.runs.push_back(meter.end());

            QScrollBar* bar = bigColumn->list()->verticalScrollBar();
            const int step = bigColumn->list()->viewport()->height();
            double worst = 0;
            for (int64_t p = 1; p <= pages; ++p) {
                const auto f0 = SteadyClock::now();
                bar->setValue(std::min<int>(static_cast<int>(p * step), bar->maximum()));
                QApplication::sendPostedEvents();
                paintFrame(window);
                worst = std::max(worst, millisecondsSince(f0));
                const auto pause = SteadyClock::now();
                while (millisecondsSince(pause) < FolderColumn::scrollPauseMs + 20) {
                    QApplication::processEvents(QEventLoop::AllEvents, 2);
                    const auto a0 = SteadyClock::now();
                    QApplication::sendPostedEvents();
                    paintFrame(window);
                    worst = std::max(worst, millisecondsSince(a0));
                }
            }
            columnPage.runs.push_back(worst);
        }
        settings.setValue(DriveBrowser::layoutKey, QStringLiteral("detail"));
        while (state.tasks().runningBodies() > 0)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
        const double residentAfterColumns = statusMiB("VmRSS");
        std::printf("locale %s\n", qPrintable(QLocale().name()));
        std::printf("memory once the column browser closed: VmRSS %.0f MiB (peak VmHWM %.0f MiB)\n", residentAfterColumns,
                    statusMiB("VmHWM"));
        for (const Figure* f : {&column, &wholeSort, &columnListing, &columnSort, &columnBlocked, &resort, &resortBlocked, &columnPage})
            report(*f);
        if (!columnsOnly) {
            for (const Figure* f : {&navigate, &navigateWhole, &listing, &sorting, &navigateBlocked, &byName,
                                    &byNameBlocked, &bySize, &bySizeBlocked, &page, &answers, &gallery, &galleryResize, &galleryZoom, &galleryRefit, &galleryPage,
                                    &galleryAnswers})
                report(*f);
            std::printf("gallery requests while paging: %d for %d tiles on screen (files without a picture at their "
                        "version)\n",
                        galleryRequests, galleryShown);
            std::printf("memory once the folder's browser closed: VmRSS %.0f MiB (peak VmHWM %.0f MiB)\n", residentAfter,
                        statusMiB("VmHWM"));
            std::printf("thumbnail requests while paging: %d over %lld runs of %lld pages\n", requests, (long long)runs,
                        (long long)pages);
        }
    }
    if (!keep) {
        std::filesystem::remove_all(dir + "/thumbs");
        removeCatalog(dir, madeFolder);
    }
    return 0;
}

// Start-up on a large catalog: opening it, checking it for damage (in the background in the
// program, the window showing meanwhile and the writes held until it answers), removing stale
// snapshots and listing the drives, with the longest time the catalog queue was held at once
// during the clean-up; then the same start with nothing stale, whose clean-up must stay under
// 5 ms per drive.
//
//   ck_bench_startup_cleanup [--entries N] [--stale N] [--drives N] [--seed N] [--dir PATH] [--keep]
//
// --entries counts every entry row (default 10 000 000), --stale how many of them are stale
// (default a tenth): 70 % previous indexes, 10 % an interrupted scan, 20 % a removed drive. The
// catalog goes to the folder "startup-cleanup" of the benchmarks' folder (--dir, else
// CAIRNKEEPER_BENCH_DIR, else /var/tmp/cairnkeeper-bench), which must lie on a disk (not tmpfs);
// it is made afresh on every run, since the clean-up changes it, and deleted afterwards unless
// --keep is given.

#include "BenchArgs.h"
#include "BenchFolder.h"
#include "CatalogGenerator.h"

#include "catalog/Database.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    int64_t entries = 10'000'000;
    int64_t stale = -1;
    int drives = 5;
    uint64_t seed = 1;
    std::string dir;
    bool keep = false;
};

Options parse(int argc, char** argv)
{
    Options o;
    BenchArgs args(argc, argv,
                   "ck_bench_startup_cleanup [--entries N] [--stale N] [--drives N] [--seed N] [--dir PATH] [--keep]");
    while (args.next()) {
        if (args.is("--entries"))
            o.entries = args.count();
        else if (args.is("--stale"))
            o.stale = args.count();
        else if (args.is("--drives"))
            o.drives = int(args.count());
        else if (args.is("--seed"))
            o.seed = uint64_t(args.count());
        else if (args.is("--dir"))
            o.dir = args.text();
        else if (args.is("--keep"))
            o.keep = true;
        else
            args.unknown();
    }
    o.dir = benchFolder(o.dir, "startup-cleanup");
    if (o.stale < 0)
        o.stale = o.entries / 10;
    if (o.drives < 1 || o.stale > o.entries)
        args.fail("needs a drive and no more stale rows than rows");
    return o;
}

// Keeps asking the catalog queue for an empty block, as a main-thread reader would, and keeps
// the time each ask waited.
class QueueProbe {
public:
    explicit QueueProbe(Database& db)
        : m_thread([this, &db] {
            while (!m_stop.load()) {
                const auto start = Clock::now();
                db.sync([] {});
                m_waits.push_back(millisecondsSince(start));
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        })
    {
    }

    // Stops and gives the waits, longest last.
    std::vector<double> finish()
    {
        m_stop = true;
        m_thread.join();
        std::sort(m_waits.begin(), m_waits.end());
        return m_waits;
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<double> m_waits;
    std::thread m_thread;
};

double percentile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    return sorted[std::min(sorted.size() - 1, std::size_t(p * double(sorted.size())))];
}

struct StartUp {
    double open = 0;
    double check = 0;
    double cleanUp = 0;
    double drives = 0;
    std::size_t driveCount = 0;
    double total() const { return open + cleanUp + drives; }
};

// Database::open, removeStaleSnapshots, drives(): the catalog's part of the coordinator's start.
StartUp startUp(const std::string& dir, std::vector<double>* probeWaits, int64_t* walBytes)
{
    StartUp s;
    auto t = Clock::now();
    std::unique_ptr<Database> db = Database::open(dir);
    s.open = millisecondsSince(t);
    t = Clock::now();
    db->holdWritesForCheck();
    if (!db->checkCatalog())
        std::printf("  the catalog's check did not find it sound\n");
    s.check = millisecondsSince(t);
    std::unique_ptr<QueueProbe> probe;
    if (probeWaits)
        probe = std::make_unique<QueueProbe>(*db);
    t = Clock::now();
    db->removeStaleSnapshots();
    s.cleanUp = millisecondsSince(t);
    if (probe)
        *probeWaits = probe->finish();
    t = Clock::now();
    s.driveCount = db->drives().size();
    s.drives = millisecondsSince(t);
    if (walBytes) {
        struct stat st {};
        *walBytes = ::stat((fs::path(dir) / "catalog.sqlite-wal").c_str(), &st) == 0 ? st.st_size : 0;
    }
    return s;
}

void printStartUp(const char* title, const StartUp& s)
{
    std::printf("%s\n  open %.2f ms, clean-up %.2f ms, drives() %.2f ms: open to ready %.2f ms; quick check of the "
                "file %.2f ms (in the background, before the clean-up)\n",
                title, s.open, s.cleanUp, s.drives, s.total(), s.check);
}

void printPlans(const std::string& dir)
{
    Connection c((fs::path(dir) / "catalog.sqlite").string(), SQLITE_OPEN_READONLY);
    for (const char* sql : {"SELECT 1 FROM entries WHERE drive_id=? AND snapshot<? LIMIT 1",
                            "DELETE FROM entries WHERE id IN (SELECT id FROM entries WHERE drive_id=? AND snapshot<? "
                            "LIMIT 20000)"}) {
        std::printf("plan of %s\n", sql);
        c.query(std::string("EXPLAIN QUERY PLAN ") + sql, {},
                [](const Row& row) { std::printf("  %s\n", row.text(3).c_str()); });
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Options o = parse(argc, argv);
    const bool madeFolder = prepareFolder(o.dir);

    CatalogShape shape;
    shape.drives = o.drives;
    shape.seed = o.seed;
    shape.olderEntries = o.stale * 7 / 10;
    shape.unfinishedEntries = o.stale / 10;
    shape.removedDriveEntries = o.stale - shape.olderEntries - shape.unfinishedEntries;
    shape.currentEntries = o.entries - o.stale;

    auto t = Clock::now();
    const GeneratedCatalog made = generateCatalog(o.dir, shape);
    const double generation = millisecondsSince(t);
    const int64_t rows = made.currentEntries + made.staleEntries;
    std::printf("generated        %lld rows (%lld current: %lld files, %lld folders; %lld stale) on %d drives "
                "in %.1f s (%.0f rows/s)\n",
                (long long)rows, (long long)made.currentEntries, (long long)made.files, (long long)made.folders,
                (long long)made.staleEntries, o.drives, generation / 1000, double(rows) / (generation / 1000));
    const DiskUse generated = diskUse(o.dir);
    std::printf("catalog size     %.1f MiB (%.1f MiB allocated)\n", mib(generated.bytes), mib(generated.allocated));
    printPlans(o.dir);

    evict(o.dir);
    std::vector<double> waits;
    int64_t walBytes = 0;
    const StartUp stale = startUp(o.dir, &waits, &walBytes);
    printStartUp("start-up with stale rows (file not in the page cache):", stale);
    std::printf("  catalog queue during the clean-up: %zu probes, waits median %.2f ms, 99th %.2f ms, longest %.2f ms\n",
                waits.size(), percentile(waits, 0.5), percentile(waits, 0.99), waits.empty() ? 0.0 : waits.back());
    std::printf("  write-ahead log after the clean-up: %.1f MiB\n", mib(walBytes));

    {
        Connection c((fs::path(o.dir) / "catalog.sqlite").string(), SQLITE_OPEN_READONLY);
        const int64_t left = c.scalar("SELECT COUNT(*) FROM entries").value_or(-1);
        const int64_t marks = c.scalar("SELECT COUNT(*) FROM pending_deletes").value_or(-1);
        std::printf("  rows left %lld (expected %lld), pending deletes left %lld\n", (long long)left,
                    (long long)made.currentEntries, (long long)marks);
    }

    evict(o.dir);
    const StartUp coldClean = startUp(o.dir, nullptr, nullptr);
    printStartUp("start-up with nothing stale (file not in the page cache):", coldClean);
    std::printf("  clean-up per drive %.3f ms\n", coldClean.cleanUp / double(coldClean.driveCount));

    std::vector<StartUp> warm;
    for (int i = 0; i < 7; ++i)
        warm.push_back(startUp(o.dir, nullptr, nullptr));
    std::sort(warm.begin(), warm.end(), [](const StartUp& a, const StartUp& b) { return a.cleanUp < b.cleanUp; });
    const StartUp& median = warm[warm.size() / 2];
    printStartUp("start-up with nothing stale (page cache warm, median of 7 by clean-up):", median);
    std::printf("  clean-up per drive %.3f ms (fastest %.3f, slowest %.3f)\n",
                median.cleanUp / double(median.driveCount), warm.front().cleanUp / double(warm.front().driveCount),
                warm.back().cleanUp / double(warm.back().driveCount));

    const double worstPerDrive = std::max(coldClean.cleanUp, warm.back().cleanUp) / double(coldClean.driveCount);
    std::printf("clean-up per drive with nothing stale: worst %.3f ms, target under 5 ms: %s\n", worstPerDrive,
                worstPerDrive < 5.0 ? "met" : "MISSED");

    const DiskUse after = diskUse(o.dir);
    std::printf("catalog size after the clean-up %.1f MiB (%.1f MiB allocated)\n", mib(after.bytes),
                mib(after.allocated));
    if (!o.keep) {
        removeCatalog(o.dir, madeFolder);
        std::printf("catalog deleted\n");
    }
    return 0;
}

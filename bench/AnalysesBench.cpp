// The whole-archive analyses on a large generated catalog: file-type totals (all drives and
// the largest drive), the duplicate summary, the shared-copies analysis, a drive's media
// listing, and a thumbnail job's start on that drive (the listing and the plan against an empty
// store, and against a store file holding every file, streamed as the job does). For each: wall
// time (cold page cache once, then the median of warm runs), the peak of resident memory above
// what the process held before, the peak size of SQLite's temporary
// files, and the longest wait of a main-thread reader on the catalog queue meanwhile (the
// analyses run on their own connection and must never hold it).
//
//   ck_bench_analyses [--entries N] [--drives N] [--seed N] [--runs N] [--dir PATH] [--keep]
//                     [--reuse] [--try-indexes] [--catalog-only] [--only NAME] [--load N]
//
// The catalog goes to the folder "analyses" of the benchmarks' folder (--dir, else
// CAIRNKEEPER_BENCH_DIR, else /var/tmp/cairnkeeper-bench), on a disk, not tmpfs. SQLite's
// temporary files go to its subfolder "sqlite-tmp" (SQLITE_TMPDIR), where they are measured.
// --reuse measures a catalog made by an earlier --keep run and leaves it in place (it takes long
// to make), with the thumbnail store of every file kept beside it ("job-start.thumbs", written
// once per catalog, tiny images); --try-indexes then adds covering
// indexes to the benchmark's catalog and measures totals and duplicates again with them.
// The catalog's entries are first held in memory (built and timed once, and again untimed after
// each reopening), so totals and duplicates add them up there; --catalog-only leaves them out and
// measures the catalog's statements. --only runs one analysis (totals, duplicates, shared or
// media, "job start"), for profiling it alone; each warm run's time and the process's peak are
// printed too; the job starts begin after the memory of the work before them is given back, as
// the program does at a job's end. --load N runs N busy threads on every core while the entries
// are held and the analyses measured (BusyLoad.h), as beside other work.

#include "BenchArgs.h"
#include "BenchFolder.h"
#include "BusyLoad.h"
#include "CatalogGenerator.h"

#include "catalog/Database.h"
#include "catalog/FileTypeTotal.h"
#include "platform/MemoryRelease.h"
#include "thumbnails/ThumbnailPlan.h"
#include "thumbnails/ThumbnailStore.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    int64_t entries = 10'000'000;
    int drives = 5;
    uint64_t seed = 1;
    int runs = 3;
    std::string dir;
    bool keep = false;
    bool reuse = false;
    bool tryIndexes = false;
    bool catalogOnly = false;
    std::string only;
    int load = 0;
};

Options parse(int argc, char** argv)
{
    Options o;
    BenchArgs args(argc, argv,
                   "ck_bench_analyses [--entries N] [--drives N] [--seed N] [--runs N] [--dir PATH] [--keep] "
                   "[--reuse] [--try-indexes] [--catalog-only] [--only NAME] [--load N]");
    while (args.next()) {
        if (args.is("--entries"))
            o.entries = args.count();
        else if (args.is("--drives"))
            o.drives = int(args.count());
        else if (args.is("--seed"))
            o.seed = uint64_t(args.count());
        else if (args.is("--runs"))
            o.runs = std::max(1, int(args.count()));
        else if (args.is("--dir"))
            o.dir = args.text();
        else if (args.is("--keep"))
            o.keep = true;
        else if (args.is("--reuse"))
            o.reuse = true;
        else if (args.is("--try-indexes"))
            o.tryIndexes = true;
        else if (args.is("--catalog-only"))
            o.catalogOnly = true;
        else if (args.is("--only"))
            o.only = args.text();
        else if (args.is("--load"))
            o.load = int(args.count());
        else
            args.unknown();
    }
    o.dir = benchFolder(o.dir, "analyses");
    if (o.drives < 1)
        args.fail("needs a drive");
    return o;
}

const char* const tempFolder = "sqlite-tmp";
const char* const jobStartStore = "job-start.thumbs";

// A store file with a row of every listed file at 256 pixels and a tiny image, as a drive's store
// is after its first run. Of a path listed twice, the first file's row, as a store's reader keeps.
void writeStoreOfEveryFile(const std::string& path, const MediaFiles& files)
{
    fs::remove(path);
    ThumbnailStore{path}; // the table, as the application makes it
    Connection c(path);
    const SQLValue image = SQLValue::blob(QByteArray("heic"));
    constexpr std::size_t perTransaction = 50'000;
    for (std::size_t start = 0; start < files.size(); start += perTransaction) {
        c.exec("BEGIN IMMEDIATE");
        for (std::size_t i = start; i < std::min(files.size(), start + perTransaction); ++i) {
            c.run("INSERT OR IGNORE INTO thumbs(path, name, size, mtime, px, data) VALUES(?,?,?,?,?,?)",
                  {files.pathAt(i), std::string(files.nameAt(i)), files.sizeAt(i), files.mtimeAt(i), 256, image});
        }
        c.exec("COMMIT");
    }
}

// A line "Key:   123 kB" of /proc/self/status, in bytes.
int64_t statusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, length, key) == 0 && line.size() > length && line[length] == ':')
            return std::atoll(line.c_str() + length + 1) * 1024;
    }
    return -1;
}

// Lets the peak of resident memory start again from the present (Linux 4.0 and later).
bool resetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

// Watches the temporary files SQLite holds open in the dedicated folder (it unlinks them at
// once, so they are found through the process's open descriptors) and keeps the largest total
// seen; also asks the catalog queue for empty blocks, as a main-thread reader would.
class Watch {
public:
    Watch(Database& db, std::string tempDir)
        : m_tempDir(std::move(tempDir))
        , m_files([this] {
            while (!m_stop.load()) {
                m_tempPeak = std::max(m_tempPeak.load(), tempBytes());
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        })
        , m_probe([this, &db] {
            while (!m_stop.load()) {
                const auto start = Clock::now();
                db.sync([] {});
                m_longestWait = std::max(m_longestWait.load(), millisecondsSince(start));
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        })
    {
    }

    void stop()
    {
        m_stop = true;
        m_files.join();
        m_probe.join();
    }
    int64_t tempPeak() const { return m_tempPeak; }
    double longestWait() const { return m_longestWait; }

private:
    int64_t tempBytes() const
    {
        int64_t total = 0;
        std::error_code error;
        for (const auto& fd : fs::directory_iterator("/proc/self/fd", error)) {
            char target[4096];
            const ssize_t n = ::readlink(fd.path().c_str(), target, sizeof target - 1);
            if (n <= 0)
                continue;
            target[n] = 0;
            if (std::strncmp(target, m_tempDir.c_str(), m_tempDir.size()) != 0)
                continue;
            struct stat st {};
            if (::stat(fd.path().c_str(), &st) == 0)
                total += st.st_size;
        }
        return total;
    }

    std::string m_tempDir;
    std::atomic<bool> m_stop{false};
    std::atomic<int64_t> m_tempPeak{0};
    std::atomic<double> m_longestWait{0};
    std::thread m_files;
    std::thread m_probe;
};

// The load of --load, whose processor time is not the analyses'.
const BusyLoad* busyLoad = nullptr;

double workCpuMilliseconds()
{
    return processCpuMilliseconds() - (busyLoad ? busyLoad->cpuMilliseconds() : 0);
}

struct Measure {
    double ms = 0;
    double cpuMs = 0; // processor time of every thread but the load's (the watch's included)
    int64_t peakMemory = 0; // above the resident memory at the start
    int64_t processPeak = 0; // the process's own peak meanwhile
    int64_t tempPeak = 0;
    double longestWait = 0;
};

Measure measure(Database& db, const std::string& tempDir, const std::function<void()>& work)
{
    const int64_t before = statusBytes("VmRSS");
    resetPeakMemory();
    Watch watch(db, tempDir);
    const double cpuStart = workCpuMilliseconds();
    const auto start = Clock::now();
    work();
    Measure m;
    m.ms = millisecondsSince(start);
    m.cpuMs = workCpuMilliseconds() - cpuStart;
    watch.stop();
    m.processPeak = statusBytes("VmHWM");
    m.peakMemory = std::max<int64_t>(0, m.processPeak - before);
    m.tempPeak = watch.tempPeak();
    m.longestWait = watch.longestWait();
    return m;
}

void report(const char* title, const std::vector<Measure>& cold, std::vector<Measure> warm, const std::string& result)
{
    std::printf("%-34s each warm run:", title);
    for (const Measure& m : warm)
        std::printf(" %.0f ms %.0f MB,", m.ms, double(m.processPeak) / 1e6);
    std::printf(" (time, the process's peak)\n");
    std::sort(warm.begin(), warm.end(), [](const Measure& a, const Measure& b) { return a.ms < b.ms; });
    const Measure& median = warm[warm.size() / 2];
    // The nearest rank.
    const Measure& p95 = warm[std::min(warm.size() - 1, (warm.size() * 95 + 99) / 100 - 1)];
    int64_t memory = 0, temp = 0;
    double wait = 0;
    std::vector<Measure> all = cold;
    all.insert(all.end(), warm.begin(), warm.end());
    for (const Measure& m : all) {
        memory = std::max(memory, m.peakMemory);
        temp = std::max(temp, m.tempPeak);
        wait = std::max(wait, m.longestWait);
    }
    std::printf("%-34s", title);
    if (!cold.empty())
        std::printf(" cold %8.0f ms |", cold.front().ms);
    std::vector<double> cpu;
    for (const Measure& m : warm)
        cpu.push_back(m.cpuMs);
    std::sort(cpu.begin(), cpu.end());
    std::printf(" warm median %8.0f ms (p95 %.0f, min %.0f, max %.0f), processor %.0f ms | peak memory +%.0f MiB | temp files %.0f MiB | "
                "catalog queue longest wait %.2f ms\n",
                median.ms, p95.ms, warm.front().ms, warm.back().ms, cpu[cpu.size() / 2], mib(memory), mib(temp), wait);
    std::printf("%-34s %s\n", "", result.c_str());
}

void printPlan(Connection& c, const std::string& sql)
{
    std::printf("plan of: %s\n", sql.c_str());
    c.query("EXPLAIN QUERY PLAN " + sql, {}, [](const Row& row) { std::printf("    %s\n", row.text(3).c_str()); });
}

const std::string totalsAll = "SELECT COALESCE(e.uti, ''), COUNT(*), COALESCE(SUM(e.size), 0)\n"
                              "FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot\n"
                              "WHERE e.is_dir = 0  GROUP BY e.uti";
const std::string duplicateGroups = "SELECT e.name AS name, e.size AS size, COUNT(*) AS cnt\n"
                                    "FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot\n"
                                    "WHERE e.is_dir = 0 AND e.size > 0 AND e.parent_id IS NOT NULL\n"
                                    "GROUP BY e.name, e.size HAVING COUNT(*) > 1";

} // namespace

int main(int argc, char** argv)
{
    const Options o = parse(argc, argv);
    const bool madeFolder = prepareFolder(o.dir, FolderUse{o.reuse, tempFolder}, {jobStartStore});
    const std::string tempDir = (fs::path(o.dir) / tempFolder).string();
    // Before SQLite makes its first temporary file: it reads the variable once.
    ::setenv("SQLITE_TMPDIR", tempDir.c_str(), 1);
    QCoreApplication app(argc, argv);

    const bool exists = fs::exists(fs::path(o.dir) / "catalog.sqlite");
    if (!exists) {
        CatalogShape shape;
        shape.currentEntries = o.entries;
        shape.drives = o.drives;
        shape.seed = o.seed;
        const auto t = Clock::now();
        const GeneratedCatalog made = generateCatalog(o.dir, shape);
        std::printf("generated %lld rows (%lld files, %lld folders) on %d drives in %.1f s\n",
                    (long long)made.currentEntries, (long long)made.files, (long long)made.folders, o.drives,
                    millisecondsSince(t) / 1000);
    } else {
        std::printf("reusing the catalog in %s\n", o.dir.c_str());
    }
    std::printf("catalog %.0f MiB in %s; temporary files in %s\n", mib(diskUse(o.dir).bytes), o.dir.c_str(),
                tempDir.c_str());
    {
        Connection c((fs::path(o.dir) / "catalog.sqlite").string(), SQLITE_OPEN_READONLY);
        std::printf("SQLite %s; temp_store %lld; cache_size %lld\n", sqlite3_libversion(),
                    (long long)c.scalar("PRAGMA temp_store").value_or(-1),
                    (long long)c.scalar("PRAGMA cache_size").value_or(0));
        printPlan(c, totalsAll);
        printPlan(c, duplicateGroups);
    }

    BusyLoad busy(o.load);
    busyLoad = &busy;
    std::printf("%s\n", loadConditions(o.load).c_str());
    std::unique_ptr<Database> db = Database::open(o.dir);
    if (!o.catalogOnly) {
        const Measure built = measure(*db, tempDir, [&] { db->refreshNameIndexes(); });
        std::printf("entries held in memory: built in %.1f s, %.0f MiB held, peak memory +%.0f MiB (the process's "
                    "VmHWM %.0f MiB, %.0f MB), catalog queue longest wait %.2f ms\n",
                    built.ms / 1000, mib(int64_t(db->nameIndexMemory())), mib(built.peakMemory),
                    mib(statusBytes("VmHWM")), double(statusBytes("VmHWM")) / 1e6, built.longestWait);
    }
    const std::vector<Drive> drives = db->drives();
    const int64_t largest = std::max_element(drives.begin(), drives.end(), [](const Drive& a, const Drive& b) {
                                return a.fileCount < b.fileCount;
                            })->id;
    const auto run = [&](const char* title, const std::function<std::string()>& work, bool cold) {
        if (!o.only.empty() && std::strstr(title, o.only.c_str()) == nullptr)
            return;
        std::string result;
        std::vector<Measure> coldRuns, warmRuns;
        // The program gives a thumbnail job's freed memory back at its end, so a job's start
        // begins without the leftovers of the work before it.
        const bool afterRelease = std::strncmp(title, "job start", 9) == 0;
        const auto measured = [&] {
            if (afterRelease)
                MemoryRelease::afterLargeWork();
            return measure(*db, tempDir, [&] { result = work(); });
        };
        if (cold) {
            db.reset();
            evict(o.dir);
            db = Database::open(o.dir);
            if (!o.catalogOnly)
                db->refreshNameIndexes();
            coldRuns.push_back(measured());
        }
        for (int i = 0; i < o.runs; ++i)
            warmRuns.push_back(measured());
        report(title, coldRuns, warmRuns, result);
    };

    const auto totals = [&](std::optional<int64_t> drive) {
        return [&, drive] {
            const std::vector<FileTypeTotal::TypeRow> rows = db->fileTypeTotals(drive);
            const std::vector<FileTypeTotal> folded = FileTypeTotal::byCategory(rows);
            int64_t files = 0;
            for (const FileTypeTotal& t : folded)
                files += t.count;
            return std::to_string(rows.size()) + " type rows, " + std::to_string(files) + " files";
        };
    };
    const auto duplicates = [&] {
        const DuplicateSummary s = db->duplicateSummary();
        return std::to_string(s.copies) + " extra copies, " + std::to_string(s.bytes / (1024 * 1024)) +
               " MiB, top group " + (s.top.empty() ? std::string("none") : s.top.front().name);
    };
    const auto shared = [&] {
        const std::vector<SharedItem> items = db->sharedCopies(50, 1024 * 1024);
        return std::to_string(items.size()) + " items" +
               (items.empty() ? std::string() : ", largest " + items.front().name + " on " +
                                                    std::to_string(items.front().places.size()) + " drives");
    };
    const auto media = [&] {
        const MediaFiles files = db->mediaFiles(largest, {MediaKind::photo, MediaKind::raw, MediaKind::video});
        return std::to_string(files.size()) + " media files on the largest drive, listed in " +
            std::to_string(int64_t(mib(int64_t(files.memory())))) + " MiB; the process's peak " +
            std::to_string(int64_t(mib(statusBytes("VmHWM")))) + " MiB";
    };

    // A thumbnail job's start on that drive: the listing and the plan against the drive's store,
    // empty (the first run) or a store file holding a thumbnail of every file (the runs after it),
    // whose rows are streamed into the plan as the job does.
    const std::string storePath = (fs::path(o.dir) / jobStartStore).string();
    if (!exists)
        fs::remove(storePath);
    if ((o.only.empty() || std::strstr("job start, store of every file", o.only.c_str()) != nullptr) &&
        !fs::exists(storePath)) {
        const auto t = Clock::now();
        writeStoreOfEveryFile(storePath, db->mediaFiles(largest, {MediaKind::photo, MediaKind::raw, MediaKind::video}));
        std::printf("store of every file of the largest drive written in %.1f s (%.0f MiB), kept as %s\n",
                    millisecondsSince(t) / 1000, mib(int64_t(fs::file_size(storePath))), storePath.c_str());
    }
    const auto jobStart = [&](bool storeFull) {
        return [&, storeFull] {
            const MediaFiles files = db->mediaFiles(largest, {MediaKind::photo, MediaKind::raw, MediaKind::video});
            ThumbnailPlan::Result plan;
            if (storeFull) {
                ThumbnailStore store(storePath);
                plan = ThumbnailPlan::make(store, files, 256);
            } else {
                plan = ThumbnailPlan::make(std::map<std::string, StoredThumbnail>{}, files, 256);
            }
            return std::to_string(plan.work.size()) + " to make, " + std::to_string(plan.upToDate) +
                   " up to date; the process's peak " + std::to_string(int64_t(mib(statusBytes("VmHWM")))) +
                   " MiB";
        };
    };

    std::printf("\n%lld entries, %zu drives; %d warm runs each\n", (long long)o.entries, drives.size(), o.runs);
    run("file-type totals, all drives", totals(std::nullopt), true);
    run("file-type totals, largest drive", totals(largest), false);
    run("duplicate summary", duplicates, true);
    run("shared copies (50, 1 MiB)", shared, true);
    run("media files of the largest drive", media, false);
    run("job start, empty store", jobStart(false), false);
    run("job start, store of every file", jobStart(true), false);

    if (o.tryIndexes) {
        // Candidate covering indexes: totals read files in type order, duplicates in (name, size)
        // order, neither touching the table nor sorting.
        const char* const indexes[][2] = {
            {"totals", "CREATE INDEX IF NOT EXISTS bench_entries_files_by_type ON entries(is_dir, uti, drive_id, "
                       "snapshot, size)"},
            {"duplicates", "CREATE INDEX IF NOT EXISTS bench_entries_files_by_name ON entries(is_dir, name, size, "
                           "drive_id, snapshot, parent_id)"},
        };
        db.reset();
        const int64_t sizeBefore = diskUse(o.dir).bytes;
        {
            Connection c((fs::path(o.dir) / "catalog.sqlite").string());
            for (const auto& [what, sql] : indexes) {
                const auto t = Clock::now();
                c.exec(sql);
                std::printf("\nindex for %s made in %.1f s: %s\n", what, millisecondsSince(t) / 1000, sql);
            }
            c.exec("ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
            printPlan(c, totalsAll);
            printPlan(c, duplicateGroups);
        }
        std::printf("catalog grew by %.0f MiB\n", mib(diskUse(o.dir).bytes - sizeBefore));
        db = Database::open(o.dir);
        run("with index: totals, all drives", totals(std::nullopt), true);
        run("with index: totals, largest drive", totals(largest), false);
        run("with index: duplicate summary", duplicates, true);
        if (o.keep || o.reuse) {
            // A catalog that stays is left as the application writes it.
            db.reset();
            Connection((fs::path(o.dir) / "catalog.sqlite").string())
                .exec("DROP INDEX IF EXISTS bench_entries_files_by_type; "
                      "DROP INDEX IF EXISTS bench_entries_files_by_name");
        }
    }

    db.reset();
    fs::remove_all(tempDir);
    if (!o.keep && !o.reuse) {
        fs::remove(storePath);
        removeCatalog(o.dir, madeFolder);
        std::printf("catalog deleted\n");
    }
    return 0;
}

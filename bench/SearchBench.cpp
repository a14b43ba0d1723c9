// Search, browsing and the interplay of the two catalog queues on a large archive.
//
//   CK_BENCH_ENTRIES  entries in the generated catalog (default 1000000)
//   CK_BENCH_DIR      where generated catalogs are kept between runs (default /var/tmp/cairnkeeper-bench);
//                     an ordinary disk, not tmpfs, so the figures include real file access
//   CK_BENCH_REPS     repetitions of each timed query (default 15)
//   CK_BENCH_CATALOG  an existing catalog folder to search instead (for instance the one that
//                     ck_bench_analyses --keep leaves); only the searches run on it
//   CK_BENCH_LOAD     busy threads on every core while the benchmarks run (BusyLoad.h), as beside
//                     other work (default 0); the conditions are printed first
//
// Searches run twice: through the names held in memory ("memory", built first and timed) and
// through the catalog's statement ("catalog", a second Database on the same file that never
// builds them). "Superseded" measures how long a search that a newer one replaces goes on after
// the newer one starts.
// The catalog is generated once per size and reused; delete its folder to make it anew.

#include "BusyLoad.h"

#include "catalog/Database.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int64_t envInt(const char* name, int64_t fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::atoll(value) : fallback;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t index = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    return v[index];
}

// ---------------------------------------------------------------------------------------------
// Catalog generator: several drives with camera cards, project trees and music, deep and wide
// folders, one folder of 200,000 files, one chain 500 folders deep, a few rare names and stale
// rows of an older index. Deterministic for a given size.

constexpr int64_t bulkFolderSize = 200000;
constexpr int deepChain = 500;
constexpr int driveCount = 8;
constexpr const char* generatorVersion = "v2";

struct Landmarks {
    int64_t bigDrive = 0;     // the drive holding the bulk folder and the deep chain
    int64_t bulkFolder = 0;   // 200,000 entries
    int64_t deepEntry = 0;    // 500 folders below the root
    int64_t smallFolder = 0;  // a camera folder of about a hundred files
    int64_t writeDrive = 0;   // the drive the scan and deletion benchmarks write to
};

struct FileKind {
    const char* pattern;
    const char* uti;
    const char* kind;
    int64_t typicalSize;
};

const FileKind fileKinds[] = {
    {"IMG_%04d.JPG", "image/jpeg", "JPEG image", 6'000'000},
    {"IMG_%04d.CR3", "image/x-canon-cr3", "Canon CR3 raw image", 28'000'000},
    {"DSC%05d.ARW", "image/x-sony-arw", "Sony ARW raw image", 24'000'000},
    {"_MG_%04d.CR2", "image/x-canon-cr2", "Canon CR2 raw image", 25'000'000},
    {"DJI_%04d.DNG", "image/x-adobe-dng", "Adobe DNG negative", 30'000'000},
    {"C%04d.MP4", "video/mp4", "MPEG-4 video", 900'000'000},
    {"GOPR%04d.MP4", "video/mp4", "MPEG-4 video", 600'000'000},
    {"Track %02d.flac", "audio/flac", "FLAC audio", 30'000'000},
    {"Scan %04d.pdf", "application/pdf", "PDF document", 400'000},
    {"notes-%d.txt", "text/plain", "plain text document", 2'000},
};

const char* const folderPatterns[] = {
    "%03dCANON", "2021-%02d Trip", "Project %d", "Export %d", "Raw %d", "Selects %d", "Client_%d", "Album %d",
};

const char* const driveNames[driveCount] = {"Photos 2019", "Archive A", "T7 Shield", "Extreme Pro",
                                            "Backup HDD", "Card 64GB", "Projects", "Music"};

class Generator {
public:
    Generator(Connection& conn, int64_t total)
        : m_conn(conn)
        , m_total(total)
    {
    }

    Landmarks run()
    {
        Landmarks marks;
        const int64_t perDrive = std::max<int64_t>(1000, (m_total - bulkFolderSize - deepChain) / driveCount);
        for (int d = 0; d < driveCount; ++d) {
            begin();
            const int64_t drive = insertDrive(d);
            const int64_t root = insertEntry(drive, 1, std::nullopt, "Volume", true, "public.volume", "Volume");
            run("UPDATE drives SET root_id=? WHERE id=?", {root, drive});
            if (d == 0) {
                marks.bigDrive = drive;
                marks.bulkFolder = insertEntry(drive, 1, root, "Bulk Export", true, "inode/directory", "Folder");
                for (int64_t i = 0; i < bulkFolderSize; ++i)
                    insertFile(drive, 1, marks.bulkFolder, fileKinds[i % 3], i);
                int64_t parent = root;
                for (int level = 0; level < deepChain; ++level) {
                    char name[32];
                    std::snprintf(name, sizeof name, "level%03d", level);
                    parent = insertEntry(drive, 1, parent, name, true, "inode/directory", "Folder");
                }
                marks.deepEntry = insertEntry(drive, 1, parent, "deep-leaf.txt", false, "text/plain", "Plain Text");
            }
            if (d == 1) {
                marks.writeDrive = drive;
                // An older index of this drive that the last scan has not cleaned up yet.
                const int64_t oldRoot = insertEntry(drive, 0, std::nullopt, "Volume", true, "public.volume", "Volume");
                fillTree(drive, 0, oldRoot, perDrive / 10, nullptr);
            }
            fillTree(drive, 1, root, perDrive, d == 0 ? &marks.smallFolder : nullptr);
            // The drive row as a finished scan leaves it.
            run("UPDATE drives SET file_count=(SELECT COUNT(*) FROM entries WHERE drive_id=?1 AND snapshot=1 AND "
                "is_dir=0), folder_count=(SELECT COUNT(*) FROM entries WHERE drive_id=?1 AND snapshot=1 AND is_dir=1 "
                "AND parent_id IS NOT NULL) WHERE id=?1",
                {drive});
            commit();
        }
        return marks;
    }

private:
    struct Pending {
        int64_t id;
        int depth;
    };

    void begin() { m_conn.exec("BEGIN IMMEDIATE"); }
    void commit() { m_conn.exec("COMMIT"); }
    void run(const std::string& sql, const std::vector<SQLValue>& values) { m_conn.run(sql, values); }

    int64_t insertDrive(int d)
    {
        m_conn.run("INSERT INTO drives(volume_uuid, name, label, kind, capacity, added_at, snapshot) "
                   "VALUES(?, ?, ?, ?, ?, ?, 1)",
                   {"bench-" + std::to_string(d), driveNames[d], d % 3 == 0 ? "Label " + std::to_string(d) : "",
                    d % 2 ? "hdd" : "ssd", int64_t(2'000'000'000'000), 1.6e9});
        return m_conn.lastInsertRowId();
    }

    int64_t insertEntry(int64_t drive, int64_t snapshot, std::optional<int64_t> parent, const std::string& name,
                        bool isDir, const char* uti, const char* kind, int64_t size = 0)
    {
        // Batches of 50,000 rows per transaction: the generator is not what is measured.
        if (++m_inTransaction % 50000 == 0) {
            commit();
            begin();
        }
        const double modified = 1.5e9 + double(m_random() % 200'000'000);
        m_conn.run("INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir, size, item_count, created, "
                   "modified, uti, kind_desc) VALUES(?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)",
                   {drive, snapshot, parent, name, isDir, size, modified - 1000, modified, uti, kind});
        return m_conn.lastInsertRowId();
    }

    void insertFile(int64_t drive, int64_t snapshot, int64_t parent, const FileKind& kind, int64_t number)
    {
        char name[64];
        // About twenty names per million entries that a rare search finds.
        if (m_random() % 50000 == 0)
            std::snprintf(name, sizeof name, "Kilimanjaro summit %lld.JPG", static_cast<long long>(number));
        else
            std::snprintf(name, sizeof name, kind.pattern, static_cast<int>(number % 100000));
        const int64_t size = kind.typicalSize / 2 + int64_t(m_random() % uint64_t(kind.typicalSize));
        insertEntry(drive, snapshot, parent, name, false, kind.uti, kind.kind, size);
    }

    // Breadth first from `root` until `budget` entries exist: folders of 5 to 250 files and up
    // to 6 subfolders, seven levels at most.
    void fillTree(int64_t drive, int64_t snapshot, int64_t root, int64_t budget, int64_t* firstCameraFolder)
    {
        std::vector<Pending> queue{{root, 0}};
        std::size_t next = 0;
        int64_t made = 0;
        int64_t counter = 0;
        while (made < budget) {
            if (next == queue.size())
                queue.push_back({root, 0}); // the tree filled up: start another branch at the top
            const Pending folder = queue[next++];
            const int subfolders = folder.depth < 7 ? 1 + int(m_random() % 6) : 0;
            for (int s = 0; s < subfolders && made < budget; ++s) {
                char name[48];
                std::snprintf(name, sizeof name, folderPatterns[m_random() % std::size(folderPatterns)],
                              int(100 + counter++ % 900));
                const int64_t id = insertEntry(drive, snapshot, folder.id, name, true, "inode/directory", "Folder");
                queue.push_back({id, folder.depth + 1});
                ++made;
            }
            if (folder.depth == 0)
                continue;
            const FileKind& kind = fileKinds[m_random() % std::size(fileKinds)];
            const int files = 5 + int(m_random() % 246);
            if (firstCameraFolder && !*firstCameraFolder && files >= 80 && files <= 150)
                *firstCameraFolder = folder.id;
            for (int f = 0; f < files && made < budget; ++f, ++made)
                insertFile(drive, snapshot, folder.id, kind, counter++);
        }
    }

    Connection& m_conn;
    int64_t m_total;
    int64_t m_inTransaction = 0;
    std::mt19937_64 m_random{20240611};
};

// ---------------------------------------------------------------------------------------------

struct Catalog {
    std::unique_ptr<Database> db;
    // The same file, never with names in memory.
    std::unique_ptr<Database> plain;
    Landmarks marks;
    int64_t entries = 0;
    bool external = false;
};

long statusKB(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long value = -1;
    while (f && std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, std::strlen(key)) == 0)
            value = std::atol(line + std::strlen(key) + 1);
    }
    if (f)
        std::fclose(f);
    return value;
}

void openBoth(Catalog& c, const std::filesystem::path& folder)
{
    c.db = Database::open(folder.string());
    c.plain = Database::open(folder.string());
    const long before = statusKB("VmRSS");
    const auto start = Clock::now();
    c.db->refreshNameIndexes();
    std::fprintf(stderr, "names in memory: built in %.1f s, %.0f MiB held (resident +%.0f MiB, peak %.0f MiB)\n",
                 msSince(start) / 1000, double(c.db->nameIndexMemory()) / 1048576.0,
                 double(statusKB("VmRSS") - before) / 1024.0, double(statusKB("VmHWM")) / 1024.0);
}

void storeLandmarks(Database& db, const Landmarks& m)
{
    db.sync([&] {
        db.transaction([&] {
            for (auto [key, value] : {std::pair{"bench.bigDrive", m.bigDrive}, {"bench.bulkFolder", m.bulkFolder},
                                      {"bench.deepEntry", m.deepEntry}, {"bench.smallFolder", m.smallFolder},
                                      {"bench.writeDrive", m.writeDrive}})
                db.connection().run("INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)", {key, std::to_string(value)});
        });
    });
}

Landmarks loadLandmarks(Database& db)
{
    const auto read = [&](const char* key) { return std::stoll(db.metaValue(key).value_or("0")); };
    return {read("bench.bigDrive"), read("bench.bulkFolder"), read("bench.deepEntry"), read("bench.smallFolder"),
            read("bench.writeDrive")};
}

Catalog& catalog()
{
    static Catalog instance = [] {
        Catalog c;
        if (const char* given = std::getenv("CK_BENCH_CATALOG"); given && *given) {
            c.external = true;
            openBoth(c, given);
            int64_t most = -1;
            for (const Drive& d : c.db->drives()) {
                if (d.fileCount > most) {
                    most = d.fileCount;
                    c.marks.bigDrive = d.id;
                }
            }
            c.entries = c.db->sync([&] { return *c.db->connection().scalar("SELECT COUNT(*) FROM entries"); });
            std::fprintf(stderr, "catalog %s: %lld entry rows\n", given, static_cast<long long>(c.entries));
            return c;
        }
        c.entries = envInt("CK_BENCH_ENTRIES", 1'000'000);
        const std::filesystem::path base = std::getenv("CK_BENCH_DIR") ? std::getenv("CK_BENCH_DIR")
                                                                       : "/var/tmp/cairnkeeper-bench";
        const std::filesystem::path folder = base / ("entries-" + std::to_string(c.entries) + "-" + generatorVersion);
        if (!std::filesystem::exists(folder / "catalog.sqlite")) {
            const std::filesystem::path partial = folder.string() + ".partial";
            std::filesystem::remove_all(partial);
            std::fprintf(stderr, "generating %lld entries in %s ...\n", static_cast<long long>(c.entries),
                         folder.c_str());
            const auto start = Clock::now();
            {
                auto db = Database::open(partial.string());
                const Landmarks marks = db->sync([&] { return Generator(db->connection(), c.entries).run(); });
                storeLandmarks(*db, marks);
            }
            std::filesystem::rename(partial, folder);
            std::fprintf(stderr, "generated in %.0f s\n", msSince(start) / 1000);
        }
        openBoth(c, folder);
        c.marks = loadLandmarks(*c.db);
        c.entries = c.db->sync([&] { return *c.db->connection().scalar("SELECT COUNT(*) FROM entries"); });
        std::fprintf(stderr, "catalog: %lld entry rows, %.0f MB\n", static_cast<long long>(c.entries),
                     double(std::filesystem::file_size(folder / "catalog.sqlite")) / 1e6);
        return c;
    }();
    return instance;
}

double p95(const std::vector<double>& v)
{
    return percentile(v, 0.95);
}

// ---------------------------------------------------------------------------------------------
// Timed queries, one call per repetition: median and 95th percentile over the repetitions.

void searchBench(benchmark::State& state, std::string query, bool oneDrive, bool memory)
{
    Catalog& c = catalog();
    const std::optional<int64_t> drive = oneDrive ? std::optional(c.marks.bigDrive) : std::nullopt;
    Database& db = memory ? *c.db : *c.plain;
    Database::SearchHits result;
    for (auto _ : state)
        result = db.search(query, drive, 2000);
    state.counters["hits"] = double(result.hits.size());
    state.counters["more"] = result.hasMore ? 1 : 0;
}

// A search for a name that no entry has, replaced by a newer search a few milliseconds after it
// started: the time from the newer one's start to the older one's return.
void supersededBench(benchmark::State& state, bool memory)
{
    Catalog& c = catalog();
    Database& db = memory ? *c.db : *c.plain;
    for (auto _ : state) {
        Clock::time_point newerStarted;
        std::atomic<bool> returned = false;
        Database::SearchHits older;
        std::thread first([&] {
            older = db.search("qqxyzzy", std::nullopt, 2000);
            returned = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Clock::time_point olderReturned;
        std::thread watcher([&] {
            while (!returned)
                std::this_thread::yield();
            olderReturned = Clock::now();
        });
        newerStarted = Clock::now();
        std::thread second([&] { db.search("IMG", std::nullopt, 2000); });
        first.join();
        watcher.join();
        second.join();
        state.SetIterationTime(std::chrono::duration<double>(olderReturned - newerStarted).count());
        state.counters["superseded"] = older.superseded ? 1 : 0;
    }
}

// What a folder listing holds on the heap: the vector and every text too long for the
// string's own buffer (the list is filled on the catalog queue's thread, whose allocator arena
// the process-wide malloc statistics do not show).
std::size_t heapBytes(const std::vector<Entry>& list)
{
    const std::size_t inlineCapacity = std::string().capacity();
    const auto text = [&](const std::string& s) { return s.capacity() > inlineCapacity ? s.capacity() + 1 : 0; };
    std::size_t bytes = list.capacity() * sizeof(Entry);
    for (const Entry& e : list)
        bytes += text(e.name) + text(e.kindDesc) + (e.uti ? text(*e.uti) : 0);
    return bytes;
}

void listBulkFolder(benchmark::State& state)
{
    Catalog& c = catalog();
    for (auto _ : state) {
        std::vector<Entry> list = c.db->children(c.marks.bulkFolder);
        state.PauseTiming();
        state.counters["result_MB"] = double(heapBytes(list)) / 1e6;
        state.counters["entries"] = double(list.size());
        state.ResumeTiming();
        state.PauseTiming();
        list = {};
        state.ResumeTiming();
    }
}

void listSmallFolder(benchmark::State& state)
{
    Catalog& c = catalog();
    std::size_t n = 0;
    for (auto _ : state)
        n = c.db->children(c.marks.smallFolder).size();
    state.counters["entries"] = double(n);
}

void ancestorWalk(benchmark::State& state)
{
    Catalog& c = catalog();
    std::size_t n = 0;
    for (auto _ : state)
        n = c.db->ancestors(c.marks.deepEntry).size();
    state.counters["levels"] = double(n);
}

// ---------------------------------------------------------------------------------------------
// How long a folder listing from the benchmark's thread (standing in for the interface thread)
// waits while other catalog work runs on a worker: the listing is repeated every millisecond and
// the longest and the 99th-percentile call are reported.

template <typename Work>
void listingWait(benchmark::State& state, Work work)
{
    Catalog& c = catalog();
    for (auto _ : state) {
        std::atomic<bool> done = false;
        int64_t rounds = 0;
        std::thread worker([&] {
            rounds = work(c, done);
            done = true;
        });
        std::vector<double> waits;
        while (!done) {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(c.db->children(c.marks.smallFolder));
            waits.push_back(msSince(start));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        worker.join();
        state.counters["max_wait_ms"] = percentile(waits, 1.0);
        state.counters["p99_wait_ms"] = percentile(waits, 0.99);
        state.counters["listings"] = double(waits.size());
        state.counters["rounds"] = double(rounds);
    }
}

constexpr int workRounds = 5;

int64_t searchesOnAnalysisQueue(Catalog& c, const std::atomic<bool>&)
{
    for (int i = 0; i < workRounds; ++i)
        c.db->search("qqxyzzy", std::nullopt, 2000);
    return workRounds;
}

// The statement of the file-type totals over all drives, as a whole-archive analysis would run it.
int64_t analysesOnAnalysisQueue(Catalog& c, const std::atomic<bool>&)
{
    for (int i = 0; i < workRounds; ++i) {
        c.db->analysisSync([](Connection& conn) {
            int64_t groups = 0;
            conn.query("SELECT COALESCE(e.uti, ''), COUNT(*), COALESCE(SUM(e.size), 0)\n"
                       "FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot\n"
                       "WHERE e.is_dir = 0  GROUP BY e.uti",
                       {}, [&](const Row&) { ++groups; });
            return groups;
        });
    }
    return workRounds;
}

// For comparison: the same search run on the catalog queue, where it used to run.
int64_t searchesOnCatalogQueue(Catalog& c, const std::atomic<bool>&)
{
    const std::string sql = std::string("SELECT ") + Database::entryColumns +
                            ", COALESCE(NULLIF(d.label,''), d.name)\n"
                            "FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot\n"
                            "WHERE e.parent_id IS NOT NULL AND e.name LIKE ? ESCAPE '\\'\nLIMIT ?";
    for (int i = 0; i < workRounds; ++i)
        c.db->sync([&] { c.db->connection().query(sql, {"%qqxyzzy%", int64_t(2001)}, [](const Row&) {}); });
    return workRounds;
}

int64_t currentSnapshot(Catalog& c)
{
    return c.db->sync([&] {
        return *c.db->connection().scalar("SELECT snapshot FROM drives WHERE id=?", {c.marks.writeDrive});
    });
}

// Scan batches: 2000 rows per transaction under the drive's next snapshot number.
int64_t writeScanBatches(Catalog& c, int batches)
{
    const int64_t next = currentSnapshot(c) + 1;
    int64_t counter = 0;
    for (int b = 0; b < batches; ++b) {
        c.db->sync([&] {
            c.db->transaction([&] {
                for (int i = 0; i < 2000; ++i, ++counter)
                    c.db->connection().run(
                        "INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir, size, item_count, created, "
                        "modified, uti, kind_desc) VALUES(?, ?, ?, ?, 0, ?, 0, 1.6e9, 1.6e9, 'image/jpeg', 'JPEG image')",
                        {c.marks.writeDrive, next, int64_t(1) + counter / 200,
                         "IMG_" + std::to_string(counter % 10000) + ".JPG", counter * 1000});
            });
        });
    }
    return batches;
}

// The chunk loop of a cleanup: one 20,000-row statement per block on the catalog queue.
int64_t deleteNextSnapshotRows(Catalog& c)
{
    const int64_t next = currentSnapshot(c) + 1;
    int64_t chunks = 0;
    for (;;) {
        const int64_t deleted = c.db->sync([&] {
            c.db->connection().run("DELETE FROM entries WHERE id IN (SELECT id FROM entries WHERE drive_id=? AND "
                                   "snapshot=? LIMIT 20000)",
                                   {c.marks.writeDrive, next});
            return c.db->connection().changes();
        });
        ++chunks;
        if (deleted == 0)
            return chunks;
    }
}

constexpr int scanBatches = 100; // 200,000 rows

void listingWhileScanWrites(benchmark::State& state)
{
    listingWait(state, [](Catalog& c, const std::atomic<bool>&) { return writeScanBatches(c, scanBatches); });
    deleteNextSnapshotRows(catalog());
}

void listingWhileDeletion(benchmark::State& state)
{
    writeScanBatches(catalog(), scanBatches);
    listingWait(state, [](Catalog& c, const std::atomic<bool>&) { return deleteNextSnapshotRows(c); });
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const int reps = int(envInt("CK_BENCH_REPS", 15));
    const auto timed = [&](benchmark::internal::Benchmark* b) {
        b->Iterations(1)->Repetitions(reps)->ComputeStatistics("p95", p95)->ReportAggregatesOnly(true)
            ->UseRealTime()->Unit(benchmark::kMillisecond);
    };

    const struct {
        const char* name;
        const char* query;
    } searches[] = {
        {"none/1", "qqxyzzy"},         {"none/3", "qqx yyzz zzq"},
        {"rare/1", "kilimanjaro"},     {"rare/3", "kilimanjaro summit jpg"},
        {"common/1", "IMG"},           {"common/3", "img 1 jpg"},
    };
    const bool external = std::getenv("CK_BENCH_CATALOG") && *std::getenv("CK_BENCH_CATALOG");
    // A generated archive of another shape has no "kilimanjaro"; its rare names are weddings.
    const auto query = [&](const char* own) -> const char* {
        if (!external)
            return own;
        if (std::strcmp(own, "kilimanjaro") == 0)
            return "wedding";
        if (std::strcmp(own, "kilimanjaro summit jpg") == 0)
            return "2017 wedding shoot";
        return own;
    };
    for (const bool memory : {true, false}) {
        for (const auto& s : searches) {
            for (const bool oneDrive : {false, true}) {
                const std::string name = std::string("Search/") + s.name + (oneDrive ? "/oneDrive" : "/allDrives") +
                                         (memory ? "/memory" : "/catalog");
                timed(benchmark::RegisterBenchmark(name.c_str(), searchBench, std::string(query(s.query)), oneDrive,
                                                   memory));
            }
        }
        const std::string name = std::string("Superseded/") + (memory ? "memory" : "catalog");
        benchmark::RegisterBenchmark(name.c_str(), supersededBench, memory)
            ->Iterations(1)->Repetitions(reps)->ComputeStatistics("p95", p95)->ReportAggregatesOnly(true)
            ->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    const auto run = [] {
        // The catalog is made and its names held before the load starts: only the benchmarks run
        // beside it.
        catalog();
        const int load = int(envInt("CK_BENCH_LOAD", 0));
        BusyLoad busy(load);
        std::fprintf(stderr, "%s\n", loadConditions(load).c_str());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    };
    if (external)
        return run();
    timed(benchmark::RegisterBenchmark("Children/200000", listBulkFolder));
    timed(benchmark::RegisterBenchmark("Children/small", listSmallFolder));
    timed(benchmark::RegisterBenchmark("Ancestors/500", ancestorWalk));

    const auto once = [](benchmark::internal::Benchmark* b) {
        b->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
    };
    once(benchmark::RegisterBenchmark("ListingWait/search", listingWait<decltype(&searchesOnAnalysisQueue)>,
                                      &searchesOnAnalysisQueue));
    once(benchmark::RegisterBenchmark("ListingWait/analysis", listingWait<decltype(&analysesOnAnalysisQueue)>,
                                      &analysesOnAnalysisQueue));
    once(benchmark::RegisterBenchmark("ListingWait/searchOnCatalogQueue",
                                      listingWait<decltype(&searchesOnCatalogQueue)>, &searchesOnCatalogQueue));
    once(benchmark::RegisterBenchmark("ListingWait/scanWrites2000", listingWhileScanWrites));
    once(benchmark::RegisterBenchmark("ListingWait/deletion20000", listingWhileDeletion));

    return run();
}

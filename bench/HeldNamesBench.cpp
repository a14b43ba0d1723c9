// Searches issued every 50 ms through a start (the names being read) and through a scan's end
// (its switch, the old rows' removal and the refresh after it), as a person typing meanwhile:
// the worst search and the 95th percentile in each phase.
//
//   ck_bench_held_names [entries] [--load N]
//
// The catalog (four drives, the entries shared among them) is written once through the scan's
// own path into CK_BENCH_DIR (default /var/tmp/cairnkeeper-bench) and reused. --load N runs N
// busy threads meanwhile (BusyLoad.h).
#include "BusyLoad.h"

#include "catalog/Database.h"
#include "volumes/MountedVolume.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int drives = 4;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// One scan of `count` entries written as the scanner writes them: batches of 2,000, a folder
// per 200 files, the switch, then the old rows removed in chunks.
void writeScan(Database& db, int64_t driveId, int64_t count, int generation, std::promise<void>* switched = nullptr)
{
    const int64_t snapshot = db.nextSnapshot(driveId);
    std::vector<int64_t> folderIds{db.insertScanRoot(driveId, snapshot, "Volume", std::nullopt, std::nullopt)};
    std::vector<ScannedEntry> batch;
    std::vector<FinishedFolder> finished;
    int64_t files = 0;
    uint32_t folders = 0;
    for (int64_t i = 1; i < count; ++i) {
        ScannedEntry e;
        if (i % 200 == 1) {
            e.isDir = true;
            e.name = "Folder " + std::to_string(i / 200) + " g" + std::to_string(generation);
            e.kindDesc = "Folder";
            ++folders;
        } else {
            e.folder = folders;
            e.name = (i % 3 ? "IMG_" : "clip ") + std::to_string(i) + (i % 3 ? ".JPG" : ".mov");
            e.size = 1000 + i;
            e.uti = i % 3 ? "image/jpeg" : "video/quicktime";
            e.kindDesc = "JPEG image";
            ++files;
        }
        batch.push_back(std::move(e));
        if (batch.size() == 2000) {
            db.insertScanBatch(driveId, snapshot, batch, finished, folderIds).get();
            batch.clear();
        }
    }
    db.insertScanBatch(driveId, snapshot, batch, finished, folderIds).get();
    db.finishScan(driveId, snapshot, folderIds, {files * 1000, files}, files);
    if (switched)
        switched->set_value();
    db.deleteEntriesInChunks(EntryScope::before(driveId, snapshot), {}, Database::scanCleanupChunkRows);
    db.scanEnded(driveId);
}

struct Sample {
    double at;  // ms since the phase began
    double took;
    std::string phase;
};

// Issues a search every 50 ms, or as soon as the one before ends (all drives and one drive in
// turn), until stopped.
class Searcher {
public:
    Searcher(Database& db, int64_t firstDrive)
        : m_thread([this, &db, firstDrive] {
            const auto begin = Clock::now();
            const char* terms[] = {"img_12345", "clip 77", "folder 3 g", "IMG_9"};
            for (int n = 0; !m_stop.load(); ++n) {
                const auto start = Clock::now();
                // A search counts in the phase it was issued in.
                std::string phase;
                {
                    std::lock_guard lock(m_mutex);
                    phase = m_phase;
                }
                const std::optional<int64_t> scope = n % 2 ? std::optional(firstDrive) : std::nullopt;
                phase += scope ? ", one drive" : ", all drives";
                db.search(terms[n % 4], scope, 2000);
                const double took = ms(Clock::now() - start);
                {
                    std::lock_guard lock(m_mutex);
                    m_samples.push_back({ms(start - begin), took, std::move(phase)});
                }
                std::this_thread::sleep_until(start + std::chrono::milliseconds(50));
            }
        })
    {
    }
    void phase(std::string name)
    {
        std::lock_guard lock(m_mutex);
        m_phase = std::move(name);
    }
    std::vector<Sample> stop()
    {
        m_stop = true;
        m_thread.join();
        return m_samples;
    }

private:
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::string m_phase = "before";
    std::vector<Sample> m_samples;
    std::thread m_thread;
};

void report(const char* title, const std::vector<Sample>& samples)
{
    std::vector<std::string> phases;
    for (const Sample& s : samples) {
        if (std::find(phases.begin(), phases.end(), s.phase) == phases.end())
            phases.push_back(s.phase);
    }
    std::printf("%s\n", title);
    for (const std::string& phase : phases) {
        std::vector<double> took;
        double firstAt = -1, lastAt = 0;
        for (const Sample& s : samples) {
            if (s.phase != phase)
                continue;
            took.push_back(s.took);
            if (firstAt < 0)
                firstAt = s.at;
            lastAt = s.at;
        }
        std::sort(took.begin(), took.end());
        const double p95 = took[std::min(took.size() - 1, std::size_t(0.95 * double(took.size() - 1) + 0.5))];
        std::printf("  %-46s %4zu searches over %6.0f ms: median %7.1f  p95 %7.1f  worst %7.1f ms\n", phase.c_str(),
                    took.size(), lastAt - firstAt, took[took.size() / 2], p95, took.back());
    }
    std::fflush(stdout);
}

// The process's peak resident memory so far, in MiB (the held names and what building them took).
double peakMiB()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (f && std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::atol(line + 6);
    }
    if (f)
        std::fclose(f);
    return double(kb) / 1024.0;
}

// Tells the catalog which drives are connected, where the catalog can be told.
template <typename Catalog>
void tellConnected(Catalog& db, int64_t driveId)
{
    if constexpr (requires { db.setConnectedDrives(std::set<int64_t>{}); })
        db.setConnectedDrives({driveId});
}

} // namespace

int main(int argc, char** argv)
{
    int64_t entries = 1'000'000;
    int load = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--load" && i + 1 < argc)
            load = std::atoi(argv[++i]);
        else
            entries = std::atoll(argv[i]);
    }
    const char* base = std::getenv("CK_BENCH_DIR");
    const std::string folder = std::string(base && *base ? base : "/var/tmp/cairnkeeper-bench") + "/held-names-" +
        std::to_string(entries);
    const int64_t perDrive = entries / drives;
    if (!std::filesystem::exists(folder + "/catalog.sqlite")) {
        std::filesystem::create_directories(folder);
        auto db = Database::open(folder);
        for (int d = 0; d < drives; ++d) {
            MountedVolume v;
            v.uuid = "bench-" + std::to_string(d);
            v.name = "Drive " + std::to_string(d);
            v.url = "/media/bench/" + v.name;
            v.capacity = 1'000'000'000'000;
            const int64_t id = db->addDrive(v, std::nullopt, std::nullopt);
            const auto start = Clock::now();
            writeScan(*db, id, perDrive, 0);
            std::printf("wrote drive %d: %lld entries in %.1f s\n", d, (long long)perDrive, ms(Clock::now() - start) / 1000);
        }
        db->checkpoint(600000);
    }
    std::optional<BusyLoad> busy;
    if (load > 0)
        busy.emplace(load);
    std::printf("%lld entries, %d drives; %s\n", (long long)entries, drives, loadConditions(load).c_str());

    // A start: the names are read while searches come; the first drive is the connected one.
    {
        auto db = Database::open(folder);
        const std::vector<Drive> all = db->drives();
        // The connected drive is the one read last by id order; its searches show whether it is
        // read first.
        const int64_t connected = all.back().id;
        tellConnected(*db, connected);
        Searcher searcher(*db, connected);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        searcher.phase("start: names being read");
        const auto start = Clock::now();
        db->refreshNameIndexes();
        const double loaded = ms(Clock::now() - start);
        searcher.phase("start: names held");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        report("A start", searcher.stop());
        std::printf("  names read in %.0f ms; %.0f MiB held, peak resident %.0f MiB\n", loaded,
                    double(db->nameIndexMemory()) / 1048576.0, peakMiB());
    }

    // A scan's end: a drive rescanned while searches come; after the scan, the refresh the
    // coordinator starts.
    {
        auto db = Database::open(folder);
        db->refreshNameIndexes();
        const int64_t rescanned = db->drives().front().id;
        Searcher searcher(*db, rescanned);
        searcher.phase("scan: rows being written");
        std::promise<void> switched;
        auto scanning = std::async(std::launch::async, [&] { writeScan(*db, rescanned, perDrive, 1, &switched); });
        switched.get_future().wait();
        searcher.phase("scan: switched, old rows going");
        const auto end = Clock::now();
        scanning.get();
        searcher.phase("after scan: refresh");
        db->refreshNameIndexes();
        const double refreshed = ms(Clock::now() - end);
        searcher.phase("after scan: names held");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        report("A scan's end", searcher.stop());
        std::printf("  from the switch to the end of the old rows' removal and the refresh: %.0f ms; peak resident %.0f MiB\n",
                    refreshed, peakMiB());
    }
    return 0;
}

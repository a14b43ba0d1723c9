// A whole scan of a generated tree, catalog writes included, measured against find(1) listing the
// same tree with sizes and dates. Run from a Release build, with the tree and the catalog on a
// disk (not tmpfs):
//   ck_bench_scan generate <folder> [files] [folders]   a tree of numbered files of several types
//   ck_bench_scan chain <folder> [depth]                 one chain of nested folders, three files each
//   ck_bench_scan run <tree> <catalog folder>            find once to warm the cache, then find and
//                                                        two scans (the first, then a rescan), timed
//   ck_bench_scan responsive <tree> <catalog folder>     the same two scans run by the coordinator,
//                                                        measuring how late the main thread's event
//                                                        loop runs meanwhile and at each scan's end;
//                                                        the tree must be a mount point (a bind mount)
#include "BenchVolume.h"
#include "ScanResponsiveness.h"

#include "catalog/Database.h"
#include "volumes/MountedVolume.h"
#include "volumes/Scanner.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A file of the given size that takes no room on the disk.
void makeFile(const std::string& path, off_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ftruncate(fd, size) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    close(fd);
}

const char* const namePatterns[] = {"IMG_%05d.JPG", "DSC%05d.ARW",  "C%04d.MP4",   "clip_%d.mov",    "report %d.docx",
                                    "backup-%d.tar.gz", "track%02d.flac", "notes%d.txt", "data%d.bin", "scan%d.pdf",
                                    "A001C%03d.R3D",  "frame%d.xyz",  "%08x",        "page%d.html",   "photo%d.heic"};

std::string fileName(int n)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, namePatterns[n % std::size(namePatterns)], n);
    return buffer;
}

int generate(const std::string& root, int files, int folders)
{
    // Fifty top folders, the other folders spread evenly below them; files spread over all.
    const int top = std::min(50, folders);
    std::vector<std::string> all;
    for (int t = 0; t < top; ++t)
        all.push_back(root + "/Top " + std::to_string(t));
    for (int f = top; f < folders; ++f)
        all.push_back(all[size_t(f % top)] + "/Folder " + std::to_string(f));
    for (const std::string& folder : all)
        std::filesystem::create_directories(folder);
    for (int n = 0; n < files; ++n)
        makeFile(all[size_t(n % folders)] + "/" + fileName(n), off_t(n % 5000) * 1024 + n % 1000);
    std::printf("generated %d files in %d folders under %s\n", files, folders, root.c_str());
    return 0;
}

int chain(const std::string& root, int depth)
{
    std::string folder = root;
    for (int level = 0; level < depth; ++level) {
        folder += "/level " + std::to_string(level);
        std::filesystem::create_directories(folder);
        for (int n = 0; n < 3; ++n)
            makeFile(folder + "/" + fileName(level * 3 + n), 4096);
    }
    std::printf("generated a chain of %d folders under %s\n", depth, root.c_str());
    return 0;
}

double timeFind(const std::string& root)
{
    const Clock::time_point start = Clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"find", root.c_str(), "-printf", "%s %T@\\n", nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        std::perror("find");
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return secondsSince(start);
}

long peakMemoryKB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// Measures how long a small job waits for the catalog queue while the scan runs: the longest
// block any other catalog work would have met.
class QueueProbe {
public:
    explicit QueueProbe(Database& db)
        : m_begin(Clock::now())
        , m_thread([this, &db] {
            while (!m_stop) {
                const Clock::time_point start = Clock::now();
                db.queue().sync([] {});
                const double waited = secondsSince(start);
                m_waits.push_back(waited);
                if (waited > m_longest)
                    m_longestAt = std::chrono::duration<double>(start - m_begin).count();
                m_longest = std::max(m_longest.load(), waited);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        })
    {
    }
    double stop()
    {
        m_stop = true;
        m_thread.join();
        return m_longest;
    }
    // When the longest wait began, in seconds from the probe's start.
    double longestAt() const { return m_longestAt; }
    // The waits of the probe, longest last (after stop()).
    std::vector<double> sortedWaits()
    {
        std::sort(m_waits.begin(), m_waits.end());
        return m_waits;
    }

private:
    Clock::time_point m_begin;
    std::atomic<bool> m_stop = false;
    std::atomic<double> m_longest = 0;
    double m_longestAt = 0;
    std::vector<double> m_waits;
    std::thread m_thread;
};

void scanOnce(const char* title, Database& db, int64_t driveId, const std::string& tree, double findSeconds)
{
    Scanner scanner(driveId, tree, "Bench", db);
    QueueProbe probe(db);
    const Clock::time_point start = Clock::now();
    Clock::time_point lastReport = start;
    double longestGap = 0;
    int reports = 0;
    // The last report comes right after the switch; the deletion of the old rows follows it.
    Clock::time_point switched = start;
    const ScanProgress result = scanner.scan({}, [&](const ScanProgress&) {
        const Clock::time_point now = Clock::now();
        switched = now;
        longestGap = std::max(longestGap, std::chrono::duration<double>(now - lastReport).count());
        lastReport = now;
        ++reports;
    });
    const double seconds = secondsSince(start);
    const double longestBlock = probe.stop();
    const double untilSwitch = std::chrono::duration<double>(switched - start).count();
    const std::vector<double> waits = probe.sortedWaits();
    const auto waitAt = [&](double p) {
        return waits.empty() ? 0.0 : waits[std::min(waits.size() - 1, size_t(p * double(waits.size() - 1) + 0.5))];
    };
    std::printf("%s: walk and switch %.2f s, old rows deleted in %.2f s; queue waits: median %.1f ms, p99 %.1f ms, "
                "longest %.1f ms at %.2f s\n",
                title, untilSwitch, seconds - untilSwitch, waitAt(0.5) * 1e3, waitAt(0.99) * 1e3,
                longestBlock * 1e3, probe.longestAt());
    const double entries = double(result.files + result.folders + 1);
    std::printf("%s: %lld files, %lld folders, %.0f entries/s, %.2f s (%.2f x find), longest queue block %.1f ms, "
                "longest gap between %d progress reports %.0f ms, peak memory so far %.1f MB\n",
                title, (long long)result.files, (long long)result.folders, entries / seconds, seconds,
                seconds / findSeconds, longestBlock * 1e3, reports, longestGap * 1e3, peakMemoryKB() / 1024.0);
}

int runScans(const std::string& tree, const std::string& catalogFolder)
{
    std::filesystem::remove_all(catalogFolder);
    timeFind(tree); // warms the cache
    const double findSeconds = timeFind(tree);
    std::printf("find -printf '%%s %%T@\\n': %.2f s\n", findSeconds);

    auto db = Database::open(catalogFolder);
    const MountedVolume volume = benchVolume(tree);
    const int64_t driveId = db->addDrive(volume, std::nullopt, std::nullopt);
    scanOnce("first scan", *db, driveId, tree, findSeconds);
    scanOnce("rescan (old rows deleted too)", *db, driveId, tree, findSeconds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "generate")
        return generate(args[1], args.size() > 2 ? std::stoi(args[2]) : 1'000'000,
                        args.size() > 3 ? std::stoi(args[3]) : 50'000);
    if (args.size() >= 2 && args[0] == "chain")
        return chain(args[1], args.size() > 2 ? std::stoi(args[2]) : 300);
    if (args.size() == 3 && args[0] == "run")
        return runScans(args[1], args[2]);
    if (args.size() == 3 && args[0] == "responsive")
        return runResponsiveness(args[1], args[2]);
    std::fprintf(stderr,
                 "usage: %s generate <folder> [files] [folders] | chain <folder> [depth] | run <tree> <catalog> | "
                 "responsive <tree> <catalog>\n",
                 argv[0]);
    return 2;
}

// A whole scan of a generated tree, catalog writes included, measured against find(1) listing the
// same tree with sizes and dates. Run from a Release build, with the tree and the catalog on a
// disk (not tmpfs):
//   ck_bench_scan generate <folder> [files] [folders]   a tree of numbered files of several types
//   ck_bench_scan chain <folder> [depth]                 one chain of nested folders, three files each
//   ck_bench_scan run <tree> <catalog folder> [options]  find once to warm the cache, then find and
//                                                        two scans (the first, then a rescan), timed,
//                                                        with the CPU time of each kind of thread
//   ck_bench_scan walk <tree> [options]                  the walk alone, without the catalog
//   ck_bench_scan responsive <tree> <catalog> [options]  the same two scans run by the coordinator,
//                                                        measuring how late the main thread's event
//                                                        loop runs meanwhile and at each scan's end;
//                                                        the tree must be a mount point (a bind mount)
// Options: --walkers N (threads that list folders; 1 as for a hard disk, the default as for solid
// state), --kind hdd|ssd (responsive: the drive's kind), --cold (as root: the kernel's caches are
// dropped before find and before each scan, as on a freshly mounted volume), --load N (N busy
// threads on every core meanwhile, as beside other work; BusyLoad.h), --window (responsive: the main
// window with its sidebar and task list is up, offscreen unless QT_QPA_PLATFORM says otherwise, and
// every main-thread event over 30 ms is named on stderr).
#include "BenchArgs.h"
#include "BenchVolume.h"
#include "BusyLoad.h"
#include "ScanResponsiveness.h"
#include "StallLog.h"

#include "catalog/Database.h"
#include "platform/DirectoryWalk.h"
#include "platform/ParallelWalk.h"
#include "volumes/MountedVolume.h"
#include "volumes/Scanner.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using SteadyClock = std::chrono::steady_clock;

double secondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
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

struct Options {
    int walkers = Scanner::solidStateWalkers;
    bool cold = false;
    std::optional<DriveKind> kind;
    int load = 0;
    bool window = false;
};

// As on a freshly mounted volume: nothing of the tree (nor of the catalog) in the kernel's caches.
void dropCaches(const Options& options)
{
    if (!options.cold)
        return;
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    drop.flush();
    if (!drop.good()) {
        std::fprintf(stderr, "--cold needs root: /proc/sys/vm/drop_caches cannot be written\n");
        std::exit(1);
    }
}

// The CPU time each kind of thread of this process spent while it lives, by the threads' names,
// sampled from /proc every 10 ms (the last few milliseconds of a thread that ends between two
// samples are not seen).
class ThreadTimes {
public:
    ThreadTimes()
        : m_before(cpuTimes())
        , m_thread([this] {
            while (!m_stop) {
                sample();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        })
    {
    }
    ~ThreadTimes() { stopSampling(); }
    void stopSampling()
    {
        if (m_thread.joinable()) {
            m_stop = true;
            m_thread.join();
            sample();
        }
    }
    std::string summary()
    {
        stopSampling();
        std::map<std::string, std::vector<double>> byName;
        for (const auto& [tid, seen] : m_seen) {
            const auto before = m_before.find(tid);
            const double seconds = seen.second - (before == m_before.end() ? 0.0 : before->second.second);
            if (seconds >= 0.01)
                byName[seen.first].push_back(seconds);
        }
        std::ostringstream out;
        out.precision(3);
        for (const auto& [name, times] : byName) {
            double total = 0;
            for (double t : times)
                total += t;
            out << " " << name << " " << total << " s";
            if (times.size() > 1)
                out << " (" << times.size() << " threads)";
            out << ";";
        }
        return out.str();
    }

private:
    using Seen = std::map<int, std::pair<std::string, double>>; // thread id: name, CPU seconds

    void sample()
    {
        for (const auto& [tid, now] : cpuTimes()) {
            auto& seen = m_seen[tid];
            seen.first = now.first;
            seen.second = std::max(seen.second, now.second);
        }
    }

    static Seen cpuTimes()
    {
        Seen times;
        DIR* tasks = opendir("/proc/self/task");
        if (!tasks)
            return times;
        const double tick = double(sysconf(_SC_CLK_TCK));
        while (const dirent* task = readdir(tasks)) {
            if (task->d_name[0] == '.')
                continue;
            std::ifstream statFile(std::string("/proc/self/task/") + task->d_name + "/stat");
            std::string stat;
            std::getline(statFile, stat);
            const size_t open = stat.find('(');
            const size_t close = stat.rfind(')');
            if (open == std::string::npos || close == std::string::npos)
                continue;
            std::istringstream fields(stat.substr(close + 2));
            std::string field;
            unsigned long long utime = 0;
            unsigned long long stime = 0;
            for (int i = 3; i <= 15 && fields >> field; ++i) {
                if (i == 14)
                    utime = std::stoull(field);
                if (i == 15)
                    stime = std::stoull(field);
            }
            times[std::atoi(task->d_name)] = {stat.substr(open + 1, close - open - 1), double(utime + stime) / tick};
        }
        closedir(tasks);
        return times;
    }

    const Seen m_before;
    std::atomic<bool> m_stop = false;
    Seen m_seen;
    std::thread m_thread;
};

double timeFind(const std::string& root)
{
    const SteadyClock::time_point start = SteadyClock::now();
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
        : m_begin(SteadyClock::now())
        , m_thread([this, &db] {
            while (!m_stop) {
                const SteadyClock::time_point start = SteadyClock::now();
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
    SteadyClock::time_point m_begin;
    std::atomic<bool> m_stop = false;
    std::atomic<double> m_longest = 0;
    double m_longestAt = 0;
    std::vector<double> m_waits;
    std::thread m_thread;
};

// Samples the size of the catalog's write-ahead log while it lives, and keeps the largest.
class LogWatch {
public:
    explicit LogWatch(const std::string& catalogFile)
        : m_thread([this, log = catalogFile + "-wal"] {
            while (!m_stop.load()) {
                std::error_code ec;
                const auto size = std::filesystem::file_size(log, ec);
                if (!ec)
                    m_largest = std::max<std::uintmax_t>(m_largest, size);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        })
    {
    }
    // Stops and gives the largest size seen, in bytes.
    std::uintmax_t stop()
    {
        m_stop = true;
        m_thread.join();
        return m_largest;
    }

private:
    std::atomic<bool> m_stop = false;
    std::uintmax_t m_largest = 0;
    std::thread m_thread;
};

void scanOnce(const char* title, Database& db, int64_t driveId, const std::string& tree, double findSeconds,
              const Options& options)
{
    LogWatch log(db.file());
    dropCaches(options);
    Scanner scanner(driveId, tree, "Bench", db);
    scanner.walkWith(options.walkers);
    ThreadTimes threads;
    QueueProbe probe(db);
    const SteadyClock::time_point start = SteadyClock::now();
    SteadyClock::time_point lastReport = start;
    double longestGap = 0;
    int reports = 0;
    // The last report comes right after the switch; the deletion of the old rows follows it.
    SteadyClock::time_point switched = start;
    // On a thread at the application's priority for scans (a nice value of its own, which the
    // walking threads inherit), below the catalog's.
    ScanProgress result;
    std::thread([&] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
        result = scanner.scan({}, [&](const ScanProgress&) {
            const SteadyClock::time_point now = SteadyClock::now();
            switched = now;
            longestGap = std::max(longestGap, std::chrono::duration<double>(now - lastReport).count());
            lastReport = now;
            ++reports;
        });
    }).join();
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
    std::printf("%s: CPU time by thread:%s\n", title, threads.summary().c_str());
    std::error_code ec;
    const std::uintmax_t largestLog = log.stop();
    std::printf("%s: largest write-ahead log %.1f MB; afterwards catalog.sqlite %.1f MB, log %.1f MB\n", title,
                double(largestLog) / 1e6, double(std::filesystem::file_size(db.file(), ec)) / 1e6,
                double(std::filesystem::file_size(db.file() + "-wal", ec)) / 1e6);
}

int runScans(const std::string& tree, const std::string& catalogFolder, const Options& options)
{
    std::filesystem::remove_all(catalogFolder);
    if (!options.cold)
        timeFind(tree); // warms the cache
    dropCaches(options);
    const double findSeconds = timeFind(tree);
    std::printf("find -printf '%%s %%T@\\n': %.2f s (%s); scans with %d walker%s\n", findSeconds,
                options.cold ? "cold" : "warm", options.walkers, options.walkers == 1 ? "" : "s");

    auto db = Database::open(catalogFolder);
    const MountedVolume volume = benchVolume(tree);
    const int64_t driveId = db->addDrive(volume, std::nullopt, std::nullopt);
    scanOnce("first scan", *db, driveId, tree, findSeconds, options);
    scanOnce("rescan (old rows deleted too)", *db, driveId, tree, findSeconds, options);
    return 0;
}

// The walk alone: listing every folder and looking at every item, as the scan does.
int runWalk(const std::string& tree, const Options& options)
{
    const auto enter = [](std::string_view name) { return !Scanner::isSkippedFolderName(name); };
    dropCaches(options);
    const SteadyClock::time_point start = SteadyClock::now();
    long long items = 0;
    if (options.walkers > 1) {
        ParallelWalk walk(tree, options.walkers, enter);
        ParallelWalk::Item item;
        while (walk.next(item))
            ++items;
    } else {
        DirectoryWalk walk(tree);
        DirectoryWalk::Item item;
        while (walk.next(item)) {
            ++items;
            if (item.isFolder() && enter(item.name))
                walk.enter();
        }
    }
    std::printf("walk with %d walker%s (%s): %lld items in %.2f s, peak memory %.1f MB\n", options.walkers,
                options.walkers == 1 ? "" : "s", options.cold ? "cold" : "warm", items, secondsSince(start),
                peakMemoryKB() / 1024.0);
    return 0;
}

Options readOptions(BenchArgs& args)
{
    Options options;
    while (args.next()) {
        if (args.is("--walkers"))
            options.walkers = int(std::max<int64_t>(1, args.count()));
        else if (args.is("--cold"))
            options.cold = true;
        else if (args.is("--load"))
            options.load = int(args.count());
        else if (args.is("--window"))
            options.window = true;
        else if (args.is("--kind")) {
            const std::string kind = args.text();
            if (kind != "hdd" && kind != "ssd")
                args.fail("--kind is hdd or ssd");
            options.kind = DriveKind::fromStoredText(kind);
        } else
            args.unknown();
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The window needs a GUI application; it names the main thread's long events meanwhile.
    std::unique_ptr<QCoreApplication> app;
    if (std::find(args.begin(), args.end(), "--window") != args.end()) {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = std::make_unique<StallLoggingApplication>(argc, argv, 30);
    } else
        app = std::make_unique<QCoreApplication>(argc, argv);
    if (args.size() >= 2 && args[0] == "generate")
        return generate(args[1], args.size() > 2 ? std::stoi(args[2]) : 1'000'000,
                        args.size() > 3 ? std::stoi(args[3]) : 50'000);
    if (args.size() >= 2 && args[0] == "chain")
        return chain(args[1], args.size() > 2 ? std::stoi(args[2]) : 300);
    const char* const usage = "ck_bench_scan generate <folder> [files] [folders] | chain <folder> [depth] | "
                              "run <tree> <catalog> [options] | walk <tree> [options] | "
                              "responsive <tree> <catalog> [options]; options: --walkers N, --kind hdd|ssd, --cold, --load N, "
                              "--window";
    const int fixed = args.size() >= 2 && args[0] == "walk" ? 2 : 3;
    if (int(args.size()) >= fixed && (args[0] == "run" || args[0] == "walk" || args[0] == "responsive")) {
        BenchArgs rest(argc - fixed, argv + fixed, usage);
        const Options options = readOptions(rest);
        BusyLoad busy(options.load);
        std::printf("%s\n", loadConditions(options.load).c_str());
        if (args[0] == "run")
            return runScans(args[1], args[2], options);
        if (args[0] == "walk")
            return runWalk(args[1], options);
        dropCaches(options);
        return runResponsiveness(args[1], args[2], options.kind, options.window);
    }
    std::fprintf(stderr, "usage: %s\n", usage);
    return 2;
}

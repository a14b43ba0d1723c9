#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The folder `name` of the benchmarks' folder: `given` (the --dir option), else
// CAIRNKEEPER_BENCH_DIR, else /var/tmp/cairnkeeper-bench.
std::string benchFolder(const std::string& given, const std::string& name);

struct FolderUse {
    // An earlier run's catalog stays, to be used again.
    bool reuseCatalog = false;
    // A folder of the benchmark's own beside the catalog files (made here when not empty).
    std::string subfolder;
};

// A benchmark's own catalog folder on a disk (never tmpfs: the figures are about real I/O).
// Exits the program when the folder holds anything but the benchmark's files or lies in memory.
// Gives whether the folder was made here, so that only such a folder is removed at the end.
// `keptFiles`: files of the benchmark's own made from the catalog and kept with it, removed
// with a catalog that is not reused.
bool prepareFolder(const std::string& dir, const FolderUse& use = {}, const std::vector<std::string>& keptFiles = {});

// Writes the catalog's pages out and drops them from the page cache, so an open reads from disk
// as after a reboot. Only the benchmark's own files are touched.
void evict(const std::string& dir);

struct DiskUse {
    int64_t bytes = 0;
    int64_t allocated = 0;
};
DiskUse diskUse(const std::string& dir);

double mib(int64_t bytes);

// Removes the catalog files, and the folder too when `madeFolder`.
void removeCatalog(const std::string& dir, bool madeFolder);

// Milliseconds since `start` on the steady clock.
inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

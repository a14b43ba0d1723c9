/*
 * Picks, checks, measures and clears the folder where a benchmark keeps its SQLite catalog. The
 * functions that handle the catalog share one list of names, the database with its write-ahead log
 * and shared-memory file, and pass over those that do not exist. prepareFolder has to run before
 * the catalog is written, and its result goes to removeCatalog at the end.
 */
#include "BenchFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
const char* const catalogFiles[] = {"catalog.sqlite", "catalog.sqlite-wal", "catalog.sqlite-shm"};

} // namespace

std::string benchFolder(const std::string& given, const std::string& name)
{
    std::string base = given;
    if (base.empty()) {
        const char* env = std::getenv("CAIRNKEEPER_BENCH_DIR");
        base = env && *env ? env : "/var/tmp/cairnkeeper-bench";
    }
    return (fs::path(base) / name).string();
}

bool prepareFolder(const std::string& dir, const FolderUse& use, const std::vector<std::string>& keptFiles)
{
    const bool made = fs::create_directories(dir);
    for (const auto& item : fs::directory_iterator(dir)) {
        const std::string name = item.path().filename().string();
        // The whole folder is looked through before anything is removed, so a foreign file ends
        // the program with an earlier catalog still intact. An empty subfolder name matches no
        // item.
        if (name != use.subfolder &&
            std::find(std::begin(catalogFiles), std::end(catalogFiles), name) == std::end(catalogFiles) &&
            std::find(keptFiles.begin(), keptFiles.end(), name) == keptFiles.end()) {
            std::fprintf(stderr, "%s holds %s, which is not the benchmark's; choose an empty folder\n", dir.c_str(),
                         name.c_str());
            std::exit(1);
        }
    }
    if (!use.reuseCatalog) {
        for (const char* name : catalogFiles)
            fs::remove(fs::path(dir) / name);
        for (const std::string& name : keptFiles)
            fs::remove(fs::path(dir) / name);
    }
    if (!use.subfolder.empty())
        fs::create_directories(fs::path(dir) / use.subfolder);

    struct statfs info {};
    if (statfs(dir.c_str(), &info) != 0) {
        std::perror("statfs");
        std::exit(1);
    }
    if (info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC) {
        std::fprintf(stderr, "%s lies in memory (tmpfs); the figures need a disk\n", dir.c_str());
        std::exit(1);
    }
    std::printf("catalog folder   %s (file system 0x%lx, %.1f GiB free)\n", dir.c_str(), long(info.f_type),
                double(info.f_bavail) * double(info.f_bsize) / (1024.0 * 1024 * 1024));
    return made;
}

void evict(const std::string& dir)
{
    // Each file is written out first because the kernel drops only clean pages on this advice;
    // dirty ones would stay cached and leave the next open partly warm.
    for (const char* name : catalogFiles) {
        const std::string path = (fs::path(dir) / name).string();
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

DiskUse diskUse(const std::string& dir)
{
    DiskUse use;
    for (const char* name : catalogFiles) {
        struct stat st {};
        if (::stat((fs::path(dir) / name).c_str(), &st) == 0) {
            use.bytes += st.st_size;
            // st_blocks counts units of 512 bytes whatever the file system's block size: 8 of them
            // are 4096 bytes.
            use.allocated += int64_t(st.st_blocks) * 512;
        }
    }
    return use;
}

double mib(int64_t bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

void removeCatalog(const std::string& dir, bool madeFolder)
{
    for (const char* name : catalogFiles)
        fs::remove(fs::path(dir) / name);
    // fs::remove takes only an empty folder and throws on a full one, so the caller clears the
    // subfolder and the kept files first.
    if (madeFolder)
        fs::remove(dir);
}

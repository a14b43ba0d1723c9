// A long thumbnail job's memory: a drive of many small JPEGs (default 200,000, a thousand per
// folder) run through the real job, makers and store, with the process's resident memory printed
// every 10,000 thumbnails made, and the slope after the first 20,000 (target under 0.1 kB per
// thumbnail: the job's memory does not grow with the thumbnails made). Then the same drive's job
// again with its store full (nothing to make): that start's peak, and the resident memory once
// the job has ended.
//
//   ck_bench_thumbnail_memory [--dir PATH] [--photos N] [--only encode|job] [--encode-here]
//
// The photos are made once and kept in the folder "thumbnail-memory" of the benchmarks' folder
// (--dir, else CAIRNKEEPER_BENCH_DIR, else /var/tmp/cairnkeeper-bench); the store is made anew.
// --only encode encodes one small image as many times as there are photos, without the job, to
// tell the encoder's memory from the job's. --encode-here encodes in this process, as the
// makers would without the thumbnail encoder program.

#include "BenchArgs.h"
#include "BenchFolder.h"

#include "catalog/MediaFiles.h"
#include "platform/MemoryRelease.h"
#include "thumbnails/HeicCodec.h"
#include "thumbnails/ImageMakers.h"
#include "thumbnails/ThumbnailJob.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int px = 256;
constexpr int perFolder = 1000;
constexpr int sampleEvery = 10'000;
constexpr int slopeFrom = 20'000;

int64_t statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stoll(line.substr(prefix.size()));
    }
    return 0;
}

int64_t residentKiB()
{
    return statusKiB("VmRSS");
}

int64_t peakKiB()
{
    return statusKiB("VmHWM");
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string folderName(int folder)
{
    char name[16];
    std::snprintf(name, sizeof name, "d%04d", folder);
    return name;
}

std::string photoName(int photo)
{
    char name[24];
    std::snprintf(name, sizeof name, "IMG_%06d.jpg", photo);
    return name;
}

// A 640×480 photo of a few soft shapes and fine grain, some 20 kB: small enough that a drive of
// hundreds of thousands fits anywhere, busy enough that its thumbnail is not a flat colour.
QByteArray smallJpeg(quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(int(random.bounded(360)), 90, 200));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 12; ++i) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromHsv(int(random.bounded(360)), 140, 90 + int(random.bounded(150))));
            painter.drawEllipse(QPoint(int(random.bounded(640)), int(random.bounded(480))),
                                40 + int(random.bounded(120)), 30 + int(random.bounded(90)));
        }
    }
    for (int y = 0; y < image.height(); y += 2) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); x += 3)
            line[x] ^= random.generate() & 0x070707;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// Makes the photos that are not there yet, on every core.
void makePhotos(const std::string& root, int photos)
{
    const int folders = (photos + perFolder - 1) / perFolder;
    for (int f = 0; f < folders; ++f)
        fs::create_directories(root + "/" + folderName(f));
    std::atomic<int> next{0};
    std::atomic<int> made{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
        workers.emplace_back([&] {
            for (int i; (i = next++) < photos;) {
                const std::string path = root + "/" + folderName(i / perFolder) + "/" + photoName(i);
                struct stat info { };
                if (::stat(path.c_str(), &info) == 0 && info.st_size > 0)
                    continue;
                const QByteArray bytes = smallJpeg(quint32(i) + 1);
                std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
                ++made;
            }
        });
    }
    for (auto& w : workers)
        w.join();
    if (made > 0)
        std::printf("made %d photos in %s\n", made.load(), root.c_str());
}

MediaFiles listing(const std::string& root, int photos)
{
    MediaFiles files;
    files.reserve(std::size_t(photos), std::size_t(photos) * 16);
    for (int i = 0; i < photos; ++i) {
        const std::string folder = folderName(i / perFolder);
        const std::string name = photoName(i);
        struct stat info { };
        ::stat((root + "/" + folder + "/" + name).c_str(), &info);
        files.add(files.addFolder(folder), name, int64_t(info.st_size),
                  double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9, MediaKind::photo);
    }
    return files;
}

// Least squares over the samples from `from` thumbnails on: kB per thumbnail.
double slope(const std::vector<std::pair<int64_t, int64_t>>& samples, int64_t from)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [made, kib] : samples) {
        if (made < from)
            continue;
        const double x = double(made);
        const double y = double(kib) * 1.024;
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    return n >= 2 && d != 0 ? (n * sxy - sx * sy) / d : 0;
}

ThumbnailJob::Result runJob(const ThumbnailJob& job, const MediaFiles& files, bool printSamples)
{
    std::vector<std::pair<int64_t, int64_t>> samples;
    int64_t nextSample = sampleEvery;
    const auto start = Clock::now();
    std::stop_source stop;
    const ThumbnailJob::Result result = job.run(
        files,
        [&](const ThumbnailJob::Progress& p) {
            if (!printSamples || p.created < nextSample)
                return;
            nextSample = (p.created / sampleEvery + 1) * sampleEvery;
            samples.emplace_back(p.created, residentKiB());
            std::printf("%8lld thumbnails  %7.1f MB resident  %6.1f s\n", (long long)p.created,
                        double(samples.back().second) * 1.024 / 1000, millisecondsSince(start) / 1000);
            std::fflush(stdout);
        },
        stop.get_token());
    if (printSamples) {
        std::printf("slope after the first %d: %.3f kB per thumbnail (target under 0.1)\n", slopeFrom,
                    slope(samples, slopeFrom));
    }
    return result;
}

void encodeOnly(int times)
{
    const QImage image = QImage::fromData(smallJpeg(7)).scaled(256, 192);
    std::vector<std::pair<int64_t, int64_t>> samples;
    for (int i = 1; i <= times; ++i) {
        if (!HeicCodec::encode(image))
            std::printf("encoding failed\n");
        if (i % sampleEvery == 0) {
            samples.emplace_back(i, residentKiB());
            std::printf("%8d encoded  %7.1f MB resident\n", i, double(samples.back().second) * 1.024 / 1000);
            std::fflush(stdout);
        }
    }
    std::printf("slope after the first %d: %.3f kB per image\n", slopeFrom, slope(samples, slopeFrom));
}

} // namespace

int main(int argc, char** argv)
{
    // Qt's image plugins need an application; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    BenchArgs args(argc, argv,
                   "ck_bench_thumbnail_memory [--dir PATH] [--photos N] [--only encode|job] [--encode-here]");
    std::string dir;
    int photos = 200'000;
    std::string only;
    bool encodeHere = false;
    while (args.next()) {
        if (args.is("--dir"))
            dir = args.text();
        else if (args.is("--photos"))
            photos = int(std::max<int64_t>(1, args.count()));
        else if (args.is("--only"))
            only = args.text();
        else if (args.is("--encode-here"))
            encodeHere = true;
        else
            args.unknown();
    }
    if (only == "encode") {
        encodeOnly(photos);
        return 0;
    }

    const std::string folder = benchFolder(dir, "thumbnail-memory");
    const std::string root = folder + "/drive";
    makePhotos(root, photos);
    const std::string storeDir = folder + "/store";
    fs::remove_all(storeDir);

    const int64_t before = residentKiB();
    const MediaFiles files = listing(root, photos);
    std::printf("%d photos listed: %.1f MB resident (%.1f MB before)\n", photos, double(residentKiB()) * 1.024 / 1000,
                double(before) * 1.024 / 1000);

    ThumbnailJob job;
    job.store = std::make_shared<ThumbnailStore>(storeDir + "/bench.thumbs");
    job.root = root;
    job.px = px;
    job.concurrency = 3;
    job.limitBytes = int64_t(1e12);
    job.storageDir = storeDir;
    job.driveGone = [] { return false; };
    if (encodeHere) {
        job.maker = [](const std::string& root, const MediaFile& file, int size) {
            return ImageMakers::makeThumbnail(root, file, size, {},
                                              [](const QImage& image) { return HeicCodec::encode(image); });
        };
    }

    const auto start = Clock::now();
    const ThumbnailJob::Result made = runJob(job, files, true);
    const double jobSeconds = millisecondsSince(start) / 1000;
    std::printf("job: %zu made in %.1f s (%.0f per second); %.1f MB resident at its end\n", made.plan.work.size(),
                jobSeconds, double(made.plan.work.size()) / jobSeconds, double(residentKiB()) * 1.024 / 1000);
    MemoryRelease::afterLargeWork();
    std::printf("after the release: %.1f MB resident\n", double(residentKiB()) * 1.024 / 1000);
    if (only == "job")
        return 0;

    // The next start of that drive: every file has its thumbnail.
    const int64_t atRest = residentKiB();
    resetPeak();
    const auto again = Clock::now();
    const ThumbnailJob::Result upToDate = runJob(job, files, false);
    const double seconds = millisecondsSince(again) / 1000;
    const int64_t peak = peakKiB();
    MemoryRelease::afterLargeWork();
    std::printf("start with a full store: %lld up to date in %.2f s, peak %.1f MB (%.1f MB over the rest), %.1f MB "
                "resident after it (%.1f MB before)\n",
                (long long)upToDate.plan.upToDate, seconds, double(peak) * 1.024 / 1000,
                double(peak - atRest) * 1.024 / 1000, double(residentKiB()) * 1.024 / 1000,
                double(atRest) * 1.024 / 1000);
    return 0;
}

// One drive's thumbnail job on camera-like inputs, at size m (256 pixels): files and megabytes
// per second with the inputs out of and in the page cache, the split between decoding and
// encoding, the peak memory, the most image makers at once, the write transactions, how long a
// cancel takes to end the run, and how late a window's event loop gets while it looks
// thumbnails up through the store's lock at a fixed rate during the job's writes.
//
//   ck_bench_thumbnail_job [--dir PATH] [--photos N] [--clips N] [--load N]
//
// The inputs are made once and kept in the folder "thumbnail-job" of the benchmarks' folder
// (--dir, else CAIRNKEEPER_BENCH_DIR, else /var/tmp/cairnkeeper-bench): N photos (default 300)
// of 24 megapixels, 4:2:0 JPEG of 8 to 10 MB with sensor-like noise, every fourth one with an
// EXIF orientation; and N short 4K clips (default 30) made with the ffmpeg command. Targets: at
// least 20 photos per second per job, and no lateness over 50 ms.
//
// Beside the job, the decode-only floor: djpeg -scale 1/8 on the same photos, three at a time as
// the job's makers (when djpeg is installed). Then a job over the tests' hostile set (made anew
// in "hostile"): its peak memory (target under 300 MB) and each file's time against its budget
// (the video budget for videos, none for the others) plus 1 s. --load N runs N busy threads on
// every core throughout, as beside other work (BusyLoad.h).

#include "BenchArgs.h"
#include "BenchFolder.h"
#include "BusyLoad.h"
#include "PhotoScene.h"

#include "platform/FileBeneath.h"
#include "thumbnails/HeicCodec.h"
#include "thumbnails/ImageMakers.h"
#include "thumbnails/ThumbnailJob.h"
#include "thumbnails/bridge/VideoFirstFrame.h"

#include "support/BlockedFifoWriter.h"

#include "HostileSet.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int px = 256;
// Used twice: as the timer's period and as the part of each measured gap that counts as on time. A
// tick 17 ms after the one before it is 7 ms late.
constexpr int lookupIntervalMs = 10;

// A landscape drawn once; every photo adds its own grain to it.
QImage scene()
{
    return photoScene(QSize(6000, 4000), 400, 11);
}

// Splices one segment in directly after the JPEG's first two bytes, its start marker, and leaves
// the rest of the file as it was. The segment's length field is big-endian and counts its own two
// bytes but not the marker: 32 + 2 = 34, written as 0x00 0x22.
QByteArray withOrientation6(const QByteArray& jpeg)
{
    // The length of 32 has to be given: the data holds zero bytes, and without it QByteArray would
    // stop at the first one, after "Exif".
    QByteArray exif("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 32);
    QByteArray segment("\xff\xe1", 2);
    segment += char((exif.size() + 2) >> 8);
    segment += char((exif.size() + 2) & 0xff);
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

// The grain depends on the index alone, so a photo that is missing and made again gets the same
// pixels whichever worker draws it. The casts below need a base image with 32 bits per pixel.
void makePhoto(const QImage& base, int index, const std::string& path)
{
    // The workers share one base image, so each photo gets pixels of its own before any are
    // changed.
    QImage image = base.copy();
    // The xorshift steps below would stay at zero for good if they began there. The index plus
    // one, times an odd constant, is nonzero for every index from 0 up.
    uint32_t state = 0x9e3779b9u * uint32_t(index + 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // The remainder is 0 to 24, so the grain is -12 to +12, the same for the three
            // channels of a pixel. Blue gets another -3 to +3 from higher bits of the same state.
            const int n = int(state % 25) - 12;
            const QRgb c = line[x];
            // qRgb keeps only the low eight bits of each channel, so without the clamp a bright
            // 250 + 12 = 262 would wrap round to 6, a dark speck.
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n + int((state >> 8) % 7) - 3, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    writer.write(image);
    // Indices 3, 7, 11 and so on, so even a run with a handful of photos has a turned one.
    if (index % 4 == 3)
        bytes = withOrientation6(bytes);
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

// Lists one folder under the root, with paths relative to the root, as the job and the cache
// helpers join them to it again. An input folder that does not exist makes the directory iterator
// throw.
std::vector<MediaFile> listInputs(const std::string& root, const std::string& folder, MediaKind kind)
{
    std::vector<MediaFile> files;
    for (const auto& item : fs::directory_iterator(fs::path(root) / folder)) {
        const std::string name = item.path().filename().string();
        files.push_back({folder + "/" + name, name, int64_t(item.file_size()), 0, kind});
    }
    // Directory order is unspecified. Sorting makes the cut to the first N in main pick the same
    // files on every run.
    std::sort(files.begin(), files.end(), [](const MediaFile& a, const MediaFile& b) { return a.path < b.path; });
    return files;
}

void makeInputs(const std::string& root, int photos, int clips)
{
    fs::create_directories(fs::path(root) / "photos");
    fs::create_directories(fs::path(root) / "clips");
    // The count only decides whether to start the workers at all; each file is then checked by
    // name. With 100 of 300 photos there, the workers skip those and draw the other 200.
    if (int(listInputs(root, "photos", MediaKind::photo).size()) < photos) {
        std::printf("making %d photos …\n", photos);
        std::fflush(stdout);
        const QImage base = scene();
        std::atomic<int> next{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < 3; ++t) {
            workers.emplace_back([&] {
                // The atomic increment gives each index to exactly one worker. Each worker leaves
                // when it draws a number at or past the count, so the counter ends a little above
                // it.
                for (int i; (i = next++) < photos;) {
                    char name[32];
                    std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
                    const std::string path = root + "/photos/" + name;
                    if (!fs::exists(path))
                        makePhoto(base, i, path);
                }
            });
        }
        // The workers hold references to the base image, the counter and the root, so they must
        // end before this block does.
        for (auto& w : workers)
            w.join();
    }
    for (int i = 0; i < clips; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "C%04d.MP4", i);
        const std::string path = root + "/clips/" + name;
        if (fs::exists(path))
            continue;
        if (i == 0) {
            std::printf("making %d clips …\n", clips);
            std::fflush(stdout);
        }
        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The noise strength cycles through 8 to 12 with the clip's index, so neighbouring clips
        // differ in how hard they are to compress.
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                      QStringLiteral("testsrc2=size=3840x2160:rate=30:duration=1,noise=alls=%1:allf=t").arg(8 + i % 5),
                      "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-threads", "3",
                      QString::fromStdString(path)});
        // The wait has no time limit. It also returns false when the program could not be started,
        // so a missing ffmpeg ends the benchmark here too.
        if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0) {
            std::fprintf(stderr, "ffmpeg failed\n");
            std::exit(1);
        }
    }
}

void dropFromCache(const std::vector<MediaFile>& files, const std::string& root)
{
    for (const MediaFile& f : files) {
        const int fd = ::open((root + "/" + f.path).c_str(), O_RDONLY | O_CLOEXEC);
        // An offset and a length of 0 cover the whole file. A file that cannot be opened is passed
        // over.
        if (fd >= 0) {
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
}

void readIntoCache(const std::vector<MediaFile>& files, const std::string& root)
{
    std::vector<char> buffer(1 << 20);
    for (const MediaFile& f : files) {
        std::ifstream in(root + "/" + f.path, std::ios::binary);
        // The last read of a file comes up short and fails, yet still counts bytes, so the count
        // is tested as well. A file of 2.5 MiB takes two full reads, a third with 512 KiB and a
        // fourth with none, which ends the loop.
        while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0) { }
    }
}

// SQLite's file change counter: one more for every write transaction committed.
uint32_t changeCounter(const std::string& store)
{
    // Zeroed first, so a store that is missing or still empty reads as counter 0. 28 bytes reach
    // just to the end of the counter.
    unsigned char header[28] = {};
    std::ifstream(store, std::ios::binary).read(reinterpret_cast<char*>(header), sizeof header);
    // The counter is stored big-endian at offset 24: the bytes 0, 0, 1, 2 give 258.
    return uint32_t(header[24]) << 24 | uint32_t(header[25]) << 16 | uint32_t(header[26]) << 8 | header[27];
}

int64_t peakMemoryKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The value follows the six characters of the prefix. stoll skips the blanks before the
        // number and stops at the unit after it.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6));
    }
    return 0;
}

void resetPeakMemory()
{
    // Writing 5 here makes Linux set the process's peak back to its present resident size, so that
    // each run reports its own peak and not that of an earlier one.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// What one run measured, filled in by runJob and printed by print. decodeMs and encodeMs are sums
// over all makers, which work side by side, so together they can exceed the run's wall time.
// cancelMs stays 0 unless a stop was requested.
struct Figures {
    int files = 0;
    int64_t bytes = 0;
    double seconds = 0;
    double decodeMs = 0;
    double encodeMs = 0;
    int mostMakers = 0;
    uint32_t transactions = 0;
    int64_t peakKiB = 0;
    double latenessMs = 0;
    double lockWaitMs = 0;
    int created = 0;
    ThumbnailJob::Outcome outcome = ThumbnailJob::Outcome::finished;
    double cancelMs = 0;
};

// A job as the coordinator builds it, on a drive that stays.
ThumbnailJob benchJob(const std::string& root, std::shared_ptr<ThumbnailStore> store)
{
    ThumbnailJob job;
    // Read before the store is moved into the job on the next line, which leaves the parameter
    // null.
    job.storageDir = fs::path(store->path()).parent_path().string();
    job.store = std::move(store);
    job.root = root;
    job.px = px;
    // The same number as the djpeg processes in djpegFilesPerSecond, so that the two rates can be
    // compared.
    job.concurrency = 3;
    job.limitBytes = int64_t(20e9);
    job.driveGone = [] { return false; };
    return job;
}

// Runs the job on a thread of its own while the calling thread's event loop plays the window. The
// list must not be empty, since each tick looks up one of its files at random. A negative
// cancelAfterMs lets the job run to its end.
Figures runJob(const std::string& root, const std::string& storePath, const std::vector<MediaFile>& files,
               double cancelAfterMs = -1)
{
    // Begins with no store, so thumbnails from an earlier run do not spare this one any work.
    fs::remove(storePath);
    auto store = std::make_shared<ThumbnailStore>(storePath);
    Figures figures;
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::mutex timesMutex;
    double decodeMs = 0;
    double encodeMs = 0;

    ThumbnailJob job = benchJob(root, store);
    // Does the decoding and the encoding as separate steps so that each can be timed. A file that
    // cannot be opened or decoded leaves the image null; it is then not encoded and yields no
    // thumbnail.
    job.maker = [&](const std::string& r, const MediaFile& file, int size) -> std::optional<QByteArray> {
        const int now = ++running;
        // Raises the maximum without a lock. A failed exchange loads the present value into m, so
        // the loop tries again only while this maker's count is still higher: with now 3 and m 2
        // it stores 3, unless another maker has stored 3 first.
        for (int m = most.load(); now > m && !most.compare_exchange_weak(m, now);) { }
        const auto start = Clock::now();
        const FileDescriptor fd = FileBeneath::openRegularFile(r, file.path);
        QImage image;
        if (fd)
            image = file.kind == MediaKind::video ? ImageMakers::videoImage(fd.get(), file.name, size)
                                                  : ImageMakers::photoImage(fd.get(), size);
        const double decoded = millisecondsSince(start);
        const auto encodeStart = Clock::now();
        auto heic = image.isNull() ? std::nullopt : HeicCodec::encode(image);
        const double encoded = millisecondsSince(encodeStart);
        {
            // The sums are plain doubles that several makers add to at once. The lock is taken
            // after both timings, so waiting for it is not counted in them.
            std::lock_guard held(timesMutex);
            decodeMs += decoded;
            encodeMs += encoded;
        }
        --running;
        return heic;
    };

    // Read after the store has been constructed, so that write transactions committed by then are
    // not counted as the job's.
    const uint32_t counterBefore = changeCounter(storePath);
    resetPeakMemory();
    std::stop_source stop;
    std::atomic<bool> ended{false};
    Clock::time_point cancelledAt;
    ThumbnailJob::Result result;
    const auto start = Clock::now();
    std::thread body([&] {
        result = job.run(
            files, [&](const ThumbnailJob::Progress& p) { figures.created = int(p.created); }, stop.get_token());
        // Set last, once the result is in place. The tick handler polls it to know when to leave
        // the event loop.
        ended = true;
    });

    // The window's side: a lookup through the store's lock at a fixed rate.
    QEventLoop loop;
    QElapsedTimer sinceTick;
    sinceTick.start();
    double worst = 0;
    double lockWait = 0;
    QTimer lookups;
    lookups.setTimerType(Qt::PreciseTimer);
    QObject::connect(&lookups, &QTimer::timeout, [&] {
        // How late the answer comes: the tick's own delay plus the lookup, lock wait included.
        const double tickLate = std::max(0.0, double(sinceTick.nsecsElapsed()) / 1e6 - lookupIntervalMs);
        // Restarted between the two measurements: up to here the timer gave the gap since the last
        // tick, from here it times this lookup, and at the next tick it gives the next gap. A tick
        // 14 ms after the last one with a lookup of 3 ms counts as 4 + 3 = 7 ms late.
        sinceTick.restart();
        {
            const auto asked = Clock::now();
            // The lock's scope ends right after the lookup, so the job is not held up by the
            // bookkeeping below. The time until the lock is granted is kept apart as lockWait, but
            // is part of the lateness too.
            auto held = store->lock();
            lockWait = std::max(lockWait, millisecondsSince(asked));
            store->data(held, files[std::size_t(QRandomGenerator::global()->bounded(int(files.size())))].path);
        }
        worst = std::max(worst, tickLate + double(sinceTick.nsecsElapsed()) / 1e6);
        // The test for an earlier request makes this happen once, so cancelledAt keeps the moment
        // of the first one. The cancel falls on a tick, up to about an interval after the time
        // asked for.
        if (cancelAfterMs >= 0 && !stop.stop_requested() && millisecondsSince(start) >= cancelAfterMs) {
            cancelledAt = Clock::now();
            stop.request_stop();
        }
        if (ended)
            loop.quit();
    });
    lookups.start(lookupIntervalMs);
    loop.exec();
    // The job's thread writes the result, the created count and the two sums, so none of them is
    // read before the join. The time taken below includes the wait for the tick that saw the end.
    body.join();

    figures.seconds = millisecondsSince(start) / 1000;
    if (stop.stop_requested())
        figures.cancelMs = std::chrono::duration<double, std::milli>(Clock::now() - cancelledAt).count();
    figures.outcome = result.outcome;
    figures.files = int(files.size());
    for (const MediaFile& f : files)
        figures.bytes += f.size;
    figures.decodeMs = decodeMs;
    figures.encodeMs = encodeMs;
    figures.mostMakers = most;
    // Unsigned subtraction, so the difference holds even if the counter wraps between the two
    // readings.
    figures.transactions = changeCounter(storePath) - counterBefore;
    figures.peakKiB = peakMemoryKiB();
    figures.latenessMs = worst;
    figures.lockWaitMs = lockWait;
    return figures;
}

// Photos per second of djpeg decoding at 1/8 scale, three processes at a time; 0 without djpeg.
double djpegFilesPerSecond(const std::string& root, const std::vector<MediaFile>& files)
{
    if (QStandardPaths::findExecutable(QStringLiteral("djpeg")).isEmpty())
        return 0;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t) {
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < files.size();) {
                // Created, started and waited for on the same worker thread. waitForFinished does
                // the process's handling itself, so the worker needs no event loop.
                QProcess djpeg;
                djpeg.setStandardOutputFile(QProcess::nullDevice());
                djpeg.start(
                    QStringLiteral("djpeg"),
                    {"-scale", "1/8", "-outfile", "/dev/null", QString::fromStdString(root + "/" + files[i].path)});
                if (!djpeg.waitForFinished(-1) || djpeg.exitCode() != 0)
                    failed = true;
            }
        });
    }
    for (auto& w : workers)
        w.join();
    // One failed file voids the whole figure, since a process that gives up early would make the
    // rate look better than it is.
    return failed ? 0 : double(files.size()) / (millisecondsSince(start) / 1000);
}

// A job over the tests' hostile set, with the real makers: its peak memory, and the file that
// went furthest over its budget.
void runHostile(const std::string& folder)
{
    const std::string root = folder + "/hostile";
    fs::remove_all(root);
    fs::create_directories(root);
    std::vector<MediaFile> files;
    std::vector<std::unique_ptr<BlockedFifoWriter>> writers;
    for (const HostileSet::Hostile& c : HostileSet::cases()) {
        for (int i = 0; i < c.copies; ++i) {
            // The copy's number in front keeps several copies of one case apart, as in "0-" and
            // "1-" before the same name.
            const std::string name = std::to_string(i) + "-" + c.name;
            const QString path = QString::fromStdString(root + "/" + name);
            if (!c.make(path)) {
                std::fprintf(stderr, "could not make %s\n", c.what);
                std::exit(1);
            }
            // Kept in the vector until the function ends, because each writer is asked after the
            // job whether it got past its block.
            if (c.blockedWriter)
                writers.push_back(std::make_unique<BlockedFifoWriter>(path.toStdString()));
            files.push_back({name, name, 0, 0, c.kind});
        }
    }
    const std::string storePath = folder + "/Thumbnails/hostile.thumbs";
    fs::remove(storePath);
    std::mutex timesMutex;
    // Lower than any real excess, so the first file replaces it even when it is far under its
    // budget, and a run where every file keeps to its budget still names one.
    double worstExcess = -1e9;
    std::string worstFile;
    ThumbnailJob job = benchJob(root, std::make_shared<ThumbnailStore>(storePath));
    job.maker = [&](const std::string& r, const MediaFile& file, int size) {
        const auto start = Clock::now();
        auto heic = ImageMakers::makeThumbnail(r, file, size);
        const double ms = millisecondsSince(start);
        // With a budget of 0 a photo's excess is its whole time: 40 ms counts as +40, while a
        // video that ends 500 ms early counts as -500.
        const double budget = file.kind == MediaKind::video ? VideoFirstFrame::defaultTimeBudgetMs : 0;
        // Held to the end of the maker, so that the worst excess and the name that goes with it
        // change together.
        std::lock_guard held(timesMutex);
        if (ms - budget > worstExcess) {
            worstExcess = ms - budget;
            worstFile = file.name + " (" + std::to_string(int(ms)) + " ms)";
        }
        return heic;
    };
    resetPeakMemory();
    // Read straight after the reset, when the peak equals the present resident size; this is the
    // start that the printed difference refers to.
    const int64_t before = peakMemoryKiB();
    const auto start = Clock::now();
    // A default stop token can never be stopped, so this job runs until it ends by itself.
    job.run(files, {}, {});
    const double seconds = millisecondsSince(start) / 1000;
    std::printf("hostile set    %zu files in %.2f s  peak %5.0f MiB (%.0f MiB over the start)  furthest over its "
                "budget: %s, %+.0f ms (limit +1000 ms)  blocked writers still blocked: %s\n",
                files.size(), seconds, double(peakMemoryKiB()) / 1024, double(peakMemoryKiB() - before) / 1024,
                worstFile.c_str(), worstExcess,
                std::all_of(writers.begin(), writers.end(), [](const auto& w) { return !w->wentOn(); }) ? "yes" : "no");
    fs::remove(storePath);
}

void print(const char* what, const Figures& f)
{
    // The averages are per file given to the job, not per thumbnail made. The floor of 1 avoids
    // dividing by zero for an empty run.
    const double made = std::max(1, f.files);
    std::printf("%-14s %6.1f files/s %7.1f MB/s  decode %6.1f ms  encode %5.1f ms per file  %d at once  "
                "%u write transactions  peak %5.0f MiB  late at most %5.1f ms (lock %5.1f ms)  (%d of %d made)\n",
                what, f.files / f.seconds, double(f.bytes) / 1e6 / f.seconds, f.decodeMs / made, f.encodeMs / made,
                f.mostMakers, f.transactions, double(f.peakKiB) / 1024, f.latenessMs, f.lockWaitMs, f.created, f.files);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin when constructed.
    // Offscreen lets the benchmark run without a display; a platform already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::string dir;
    int photos = 300;
    int clips = 30;
    int busyThreads = 0;
    BenchArgs args(argc, argv, "ck_bench_thumbnail_job [--dir PATH] [--photos N] [--clips N] [--load N]");
    while (args.next()) {
        if (args.is("--dir"))
            dir = args.text();
        else if (args.is("--photos"))
            photos = int(std::max<int64_t>(1, args.count()));
        else if (args.is("--clips"))
            clips = int(args.count());
        else if (args.is("--load"))
            busyThreads = int(args.count());
        else
            args.unknown();
    }
    const std::string folder = benchFolder(dir, "thumbnail-job");
    const std::string root = folder + "/volume";
    makeInputs(root, photos, clips);
    auto photoFiles = listInputs(root, "photos", MediaKind::photo);
    // The folder may hold more files than asked for, left by an earlier run with a larger count.
    // Taking the smaller number means resize can only cut, never pad the list with empty entries.
    photoFiles.resize(std::min<std::size_t>(photoFiles.size(), std::size_t(photos)));
    auto clipFiles = listInputs(root, "clips", MediaKind::video);
    clipFiles.resize(std::min<std::size_t>(clipFiles.size(), std::size_t(clips)));
    const std::string store = folder + "/Thumbnails/bench.thumbs";
    fs::create_directories(folder + "/Thumbnails");

    // Read before the busy threads start, so the printed average does not include them. It stays 0
    // where the file cannot be read.
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    std::printf("%zu photos, %zu clips in %s; %u cores, load average %.1f\n", photoFiles.size(), clipFiles.size(),
                root.c_str(), std::thread::hardware_concurrency(), load);

    // Lives until main returns, so the load lasts through every measurement below, the hostile set
    // included.
    BusyLoad busy(busyThreads);
    std::printf("%s\n", loadConditions(busyThreads).c_str());
    dropFromCache(photoFiles, root);
    print("photos, cold", runJob(root, store, photoFiles));
    // The warm run does not rely on what the cold one happened to read: every photo is read in
    // full first.
    readIntoCache(photoFiles, root);
    const Figures warm = runJob(root, store, photoFiles);
    print("photos, warm", warm);
    // Follows the warm run, so djpeg too finds the photos in the page cache and the ratio compares
    // like with like.
    if (const double floor = djpegFilesPerSecond(root, photoFiles); floor > 0) {
        std::printf("djpeg -scale 1/8, 3 at a time: %6.1f files/s; the job reaches %.2f of it\n", floor,
                    warm.files / warm.seconds / floor);
    } else {
        std::printf("djpeg -scale 1/8: not installed (libjpeg-turbo-progs)\n");
    }
    if (!clipFiles.empty()) {
        dropFromCache(clipFiles, root);
        print("clips, cold", runJob(root, store, clipFiles));
        print("clips, warm", runJob(root, store, clipFiles));
    }
    // A job that ends within the two seconds never gets the stop request and is printed as "not
    // cancelled" after 0 ms, so this needs enough photos to outlast them.
    const Figures cancelled = runJob(root, store, photoFiles, 2000);
    std::printf("cancel after 2 s: outcome %s after %.0f ms, %d made\n",
                cancelled.outcome == ThumbnailJob::Outcome::cancelled ? "cancelled" : "not cancelled",
                cancelled.cancelMs, cancelled.created);
    fs::remove(store);
    runHostile(folder);
    return 0;
}

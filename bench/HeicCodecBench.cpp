// HEIC encoding and decoding of thumbnails at 128, 256 and 512 pixels: milliseconds per encode
// and per decode (median), the bytes stored, and how many threads x265 starts for one encode,
// for x265's defaults against the thumbnail settings; then thumbnails encoded per second with
// three encodes at once, as one thumbnail job runs them.
//
//   ck_bench_heic_codec [--runs N] [--load N] [--only NAME]
//
// --load N runs N busy threads on every core throughout (BusyLoad.h); --only measures the
// settings whose name holds NAME. The quality column is the PSNR of the decoded thumbnail
// against the image encoded, over R, G and B.
//
// The image is photo-like (smooth light, edges, fine grain), scaled down from 3000 × 2000 as the
// image makers scale a photo.

#include "BenchArgs.h"
#include "BenchFolder.h"
#include "BusyLoad.h"
#include "PhotoScene.h"

#include "thumbnails/HeicCodec.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QImage photoLike()
{
    QImage image = photoScene(QSize(3000, 2000), 60, 7);
    QRandomGenerator random(7);
    // Sensor-like grain.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(13)) - 6;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return image;
}

int threadCount()
{
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir))
            count += entry->d_name[0] != '.';
        ::closedir(dir);
    }
    return count;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    double encodeMs = 0;
    double decodeMs = 0;
    qsizetype bytes = 0;
    int threads = 0;
    double psnr = 0;
};

// Peak signal to noise ratio of `decoded` against `original`, in dB over R, G and B.
double psnr(const QImage& original, const QImage& decoded)
{
    const QImage a = original.convertToFormat(QImage::Format_RGB888);
    const QImage b = decoded.convertToFormat(QImage::Format_RGB888);
    if (a.size() != b.size())
        return 0;
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < 3 * a.width(); ++x)
            squares += double(p[x] - q[x]) * double(p[x] - q[x]);
    }
    const double mse = squares / (3.0 * a.width() * a.height());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

Figures measure(const QImage& image, const HeicCodec::EncoderTuning& tuning, int runs)
{
    Figures figures;
    std::vector<double> encodes;
    std::vector<double> decodes;
    for (int run = 0; run < runs; ++run) {
        // A watcher counts the process's threads while the encode runs.
        std::atomic<bool> encoding{true};
        std::atomic<int> peak{0};
        const int before = threadCount() + 1;
        std::thread watcher([&] {
            while (encoding.load()) {
                peak = std::max(peak.load(), threadCount());
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        const auto start = Clock::now();
        const auto heic = HeicCodec::encode(image, HeicCodec::thumbnailQuality, tuning);
        encodes.push_back(millisecondsSince(start));
        encoding = false;
        watcher.join();
        if (!heic) {
            std::fprintf(stderr, "encoding failed\n");
            std::exit(1);
        }
        figures.bytes = heic->size();
        figures.threads = std::max(figures.threads, peak.load() - before);
        const auto decodeStart = Clock::now();
        const QImage decoded = HeicCodec::decode(*heic);
        if (decoded.isNull()) {
            std::fprintf(stderr, "decoding failed\n");
            std::exit(1);
        }
        decodes.push_back(millisecondsSince(decodeStart));
        figures.psnr = psnr(image, decoded);
    }
    figures.encodeMs = median(encodes);
    figures.decodeMs = median(decodes);
    return figures;
}

double encodesPerSecond(const QImage& image, const HeicCodec::EncoderTuning& tuning, int perThread)
{
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < perThread; ++i)
                HeicCodec::encode(image, HeicCodec::thumbnailQuality, tuning);
        });
    }
    for (auto& w : workers)
        w.join();
    return 3.0 * perThread / (millisecondsSince(start) / 1000.0);
}

} // namespace

int main(int argc, char** argv)
{
    // Images only: no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int runs = 15;
    int busyThreads = 0;
    std::string only;
    BenchArgs args(argc, argv, "ck_bench_heic_codec [--runs N] [--load N] [--only NAME]");
    while (args.next()) {
        if (args.is("--runs"))
            runs = int(std::max<int64_t>(1, args.count()));
        else if (args.is("--load"))
            busyThreads = int(args.count());
        else if (args.is("--only"))
            only = args.text();
        else
            args.unknown();
    }

    const QImage photo = photoLike();
    const struct {
        const char* name;
        HeicCodec::EncoderTuning tuning;
    } tunings[] = {
        {"x265 defaults", HeicCodec::EncoderTuning::x265Defaults()},
        {"veryfast, 1 pool", {{{"preset", "veryfast"}, {"x265:pools", "1"}, {"x265:frame-threads", "1"}}}},
        {"thumbnails", HeicCodec::EncoderTuning::thumbnails()},
        {"ultrafast, 1 pool", {{{"preset", "ultrafast"}, {"x265:pools", "1"}, {"x265:frame-threads", "1"},
                                {"x265:sao", "1"}}}},
        {"no pool", {{{"preset", "ultrafast"}, {"x265:pools", "none"}, {"x265:frame-threads", "1"},
                      {"x265:sao", "1"}}}},
        {"no pool, rd 1", {{{"preset", "ultrafast"}, {"x265:pools", "none"}, {"x265:frame-threads", "1"},
                            {"x265:sao", "1"}, {"x265:rd", "1"}}}},
        {"no pool, ctu 16", {{{"preset", "ultrafast"}, {"x265:pools", "none"}, {"x265:frame-threads", "1"},
                              {"x265:sao", "1"}, {"x265:ctu", "16"}, {"x265:min-cu-size", "8"}}}},
        {"no pool, no psy", {{{"preset", "ultrafast"}, {"x265:pools", "none"}, {"x265:frame-threads", "1"},
                              {"x265:sao", "1"}, {"x265:psy-rd", "0"}, {"x265:max-tu-size", "16"}}}},
    };
    BusyLoad busy(busyThreads);
    std::printf("%s\n", loadConditions(busyThreads).c_str());
    const auto skipped = [&](const char* name) { return !only.empty() && std::strstr(name, only.c_str()) == nullptr; };
    std::printf("%-18s %5s %11s %11s %8s %8s %8s\n", "settings", "px", "encode ms", "decode ms", "bytes", "threads",
                "PSNR dB");
    for (const auto& t : tunings) {
        if (skipped(t.name))
            continue;
        for (const int px : {128, 256, 512}) {
            const QImage thumb = photo.scaled(px, px, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            const Figures f = measure(thumb, t.tuning, runs);
            std::printf("%-18s %5d %11.1f %11.1f %8lld %8d %8.2f\n", t.name, px, f.encodeMs, f.decodeMs,
                        (long long)f.bytes, f.threads, f.psnr);
        }
    }
    const QImage thumb256 = photo.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    for (const auto& t : tunings) {
        if (!skipped(t.name))
            std::printf("%-18s 256 px, three at once: %.1f encodes/s\n", t.name,
                        encodesPerSecond(thumb256, t.tuning, runs));
    }
    return 0;
}

// HEIC encoding and decoding of thumbnails at 128, 256 and 512 pixels: milliseconds per encode
// and per decode (median), the bytes stored, and how many threads x265 starts for one encode,
// for x265's defaults against the thumbnail settings; then thumbnails encoded per second with
// three encodes at once, as one thumbnail job runs them.
//
//   ck_bench_heic_codec [--runs N]
//
// The image is photo-like (smooth light, edges, fine grain), scaled down from 3000 × 2000 as the
// image makers scale a photo.

#include "BenchArgs.h"
#include "BenchFolder.h"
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
#include <cstdio>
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
};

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
        if (HeicCodec::decode(*heic).isNull()) {
            std::fprintf(stderr, "decoding failed\n");
            std::exit(1);
        }
        decodes.push_back(millisecondsSince(decodeStart));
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
    BenchArgs args(argc, argv, "ck_bench_heic_codec [--runs N]");
    while (args.next()) {
        if (args.is("--runs"))
            runs = int(std::max<int64_t>(1, args.count()));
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
    };
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    std::printf("%u cores, load average %.1f\n", std::thread::hardware_concurrency(), load);
    std::printf("%-16s %5s %11s %11s %8s %8s\n", "settings", "px", "encode ms", "decode ms", "bytes", "threads");
    for (const auto& t : tunings) {
        for (const int px : {128, 256, 512}) {
            const QImage thumb = photo.scaled(px, px, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            const Figures f = measure(thumb, t.tuning, runs);
            std::printf("%-16s %5d %11.1f %11.1f %8lld %8d\n", t.name, px, f.encodeMs, f.decodeMs, (long long)f.bytes,
                        f.threads);
        }
    }
    const QImage thumb256 = photo.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    for (const auto& t : tunings)
        std::printf("%-16s 256 px, three at once: %.1f encodes/s\n", t.name,
                    encodesPerSecond(thumb256, t.tuning, runs));
    return 0;
}

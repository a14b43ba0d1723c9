// Painting drive icons as the overview does: every style at the row size (44) and the card size
// (78), at ratios 1 and 2, connected (glows from their cache). The figure to hold: 40 icons at
// 78 points and ratio 2 in under 4 ms, so µs per icon below 100.
//   build/rel/bench/ck_bench_drive_icons
//   build/rel/bench/ck_bench_drive_icons --benchmark_filter=frame

#include "ui/kit/DriveIcon.h"
#include "ui/kit/IconDrawings.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const QPalette& palette()
{
    static const QPalette p = appearancePalette(Appearance::light);
    return p;
}

// One icon per iteration; the image is the card's icon area.
void oneStyle(benchmark::State& state)
{
    const IconStyle style = IconStyle::allCases()[size_t(state.range(0))];
    const qreal s = qreal(state.range(1));
    const qreal ratio = qreal(state.range(2));
    const qreal margin = DriveIcon::glowReach(s);
    const int edge = int(std::ceil((s + 2 * margin) * ratio));
    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    const QRectF frame(margin, margin, s, s);
    const QColor tint = QColor::fromRgb(0xE2645E);
    {
        QPainter p(&image);
        DriveIcon::paint(p, frame, DriveKind::ssd, style, tint, true, palette()); // the glow's cache
    }
    for (auto _ : state) {
        QPainter p(&image);
        DriveIcon::paint(p, frame, DriveKind::ssd, style, tint, true, palette());
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(std::string(style.rawValue()) + (IconDrawings::of(style) ? "" : " (not drawn)"));
}

void styleArguments(benchmark::internal::Benchmark* b)
{
    for (int style = 0; style < int(IconStyle::allCases().size()); ++style) {
        for (const int s : {44, 78}) {
            for (const int ratio : {1, 2})
                b->Args({style, s, ratio});
        }
    }
}

BENCHMARK(oneStyle)->Apply(styleArguments)->Unit(benchmark::kMicrosecond);

// A frame of the overview: 40 connected cards at 78 points and ratio 2, the styles in turn.
// `zooming`: every frame at a new size (a zoom gesture), so nothing comes from the caches.
void paintFrames(benchmark::State& state, bool zooming, bool online = true)
{
    constexpr int columns = 8, rows = 5;
    qreal s = 78;
    const qreal cell = 170;
    QImage image(int(columns * cell * 2), int(rows * cell * 2), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(QColor(0xF6, 0xF6, 0xF7));
    const auto paint = [&] {
        if (zooming)
            s = s >= 90 ? 60 : s + 0.37;
        QPainter p(&image);
        for (int i = 0; i < columns * rows; ++i) {
            const IconStyle style = IconStyle::allCases()[size_t(i % 21)]; // the drawn ones, cards aside
            const QRectF frame((i % columns) * cell + 40, (i / columns) * cell + 40, s, s);
            DriveIcon::paint(p, frame, i % 2 ? DriveKind::hdd : DriveKind::ssd, style, std::nullopt, online, palette());
        }
    };
    paint();
    for (auto _ : state) {
        paint();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void frame(benchmark::State& state)
{
    paintFrames(state, false);
}

void zoomingFrame(benchmark::State& state)
{
    paintFrames(state, true);
}

BENCHMARK(frame)->Unit(benchmark::kMillisecond);
// The same with every drive offline: the drawings' share of a zoom frame, without the glows.
void zoomingFrameOffline(benchmark::State& state)
{
    paintFrames(state, true, false);
}

BENCHMARK(zoomingFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(zoomingFrameOffline)->Unit(benchmark::kMillisecond);

} // namespace

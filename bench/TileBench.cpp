// Painting 40 hovered card tiles at device pixel ratio 2 (a full overview on a 2x screen), with
// the shadow patches already cached: one frame must stay under 3 ms.
//   build/rel/bench/ck_bench_tiles --benchmark_repetitions=10
//
// The frame is ARGB32_Premultiplied, the format of a window's backing store on X11 (the offscreen
// platform's is RGB32; the raster engine blends onto both with the same routines). At ratio 2 the
// frame is 22 MB, more than a loaded machine keeps in its caches: the same tiles drawn one over
// another in a frame of one tile, and a bare fill of the whole frame, tell the drawing's own cost
// from the memory's.

#include "ui/kit/SoftShadow.h"
#include "ui/kit/Tile.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int columns = 8;
constexpr int rows = 5;
constexpr QSizeF card(160, 170);
constexpr qreal gap = 16;

QImage overviewFrame()
{
    const QMarginsF m = Tile::margins();
    const QSizeF logical(m.left() + m.right() + columns * card.width() + (columns - 1) * gap,
                         m.top() + m.bottom() + rows * card.height() + (rows - 1) * gap);
    QImage frame((logical * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    frame.fill(QColor(0xF6, 0xF6, 0xF7));
    return frame;
}

template <typename Paint>
void eachCard(Paint paint)
{
    const QMarginsF m = Tile::margins();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            paint(QRectF(m.left() + c * (card.width() + gap), m.top() + r * (card.height() + gap), card.width(),
                         card.height()));
    }
}

void paintTile(QPainter& p, const QRectF& rect, Appearance appearance)
{
    const Tile::Look look{1, 0, appearance};
    Tile::paintBackground(p, rect, 14, look);
    Tile::paintBorder(p, rect, 14, look);
}

// The tiles only: the window's background under them is not the tiles' cost (painting over the
// last frame costs the same).
void hoveredTiles(benchmark::State& state)
{
    const Appearance appearance = state.range(0) ? Appearance::dark : Appearance::light;
    QImage frame = overviewFrame();
    const auto paint = [&] {
        QPainter p(&frame);
        eachCard([&](const QRectF& rect) { paintTile(p, rect, appearance); });
    };
    paint(); // fills the caches
    for (auto _ : state) {
        paint();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel(appearance == Appearance::dark ? "dark" : "light");
}

BENCHMARK(hoveredTiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The share of the frame that is the 40 hover shadows (light: black at 0.2, radius 16, y 6).
void hoveredShadowsOnly(benchmark::State& state)
{
    QImage frame = overviewFrame();
    const auto paint = [&] {
        QPainter p(&frame);
        eachCard([&](const QRectF& rect) {
            SoftShadow::paintRoundedRect(p, rect, 14, 16, {0, 6}, QColor::fromRgbF(0, 0, 0, 0.2), {rect, 14});
        });
    };
    paint();
    for (auto _ : state) {
        paint();
        benchmark::DoNotOptimize(frame.constBits());
    }
}

BENCHMARK(hoveredShadowsOnly)->Unit(benchmark::kMillisecond);

// The same 40 tiles drawn one over another in a frame of one tile, which stays in the caches.
void hoveredTilesInPlace(benchmark::State& state)
{
    const QMarginsF m = Tile::margins();
    QImage frame((QSizeF(card.width() + m.left() + m.right(), card.height() + m.top() + m.bottom()) * 2).toSize(),
                 QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    frame.fill(QColor(0xF6, 0xF6, 0xF7));
    const QRectF rect(m.left(), m.top(), card.width(), card.height());
    const auto paint = [&] {
        QPainter p(&frame);
        for (int i = 0; i < columns * rows; ++i)
            paintTile(p, rect, Appearance::light);
    };
    paint();
    for (auto _ : state) {
        paint();
        benchmark::DoNotOptimize(frame.constBits());
    }
}

BENCHMARK(hoveredTilesInPlace)->Unit(benchmark::kMillisecond);

// The least any full repaint of the overview costs: one fill of its frame.
void frameFill(benchmark::State& state)
{
    QImage frame = overviewFrame();
    for (auto _ : state) {
        frame.fill(QColor(0xF6, 0xF6, 0xF7));
        benchmark::DoNotOptimize(frame.constBits());
    }
}

BENCHMARK(frameFill)->Unit(benchmark::kMillisecond);

} // namespace

// Painting 40 hovered card tiles at device pixel ratio 2 (a full overview on a 2x screen), with
// the shadow patches already cached: one frame must stay under 3 ms. What the window really does
// while the pointer moves over the overview is smaller: one tile's hover animates and only its
// area (the tile and its widest shadow's reach) is repainted; that must stay under 1 ms.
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

#include <cmath>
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

// One tile hovered in the full overview frame, as the window repaints it: only the area of that tile
// with its hover shadow's reach (as the tile block asks), clipped there: the window's background,
// the shadows of every tile that reaches into the area (the neighbours' at rest), then the fills and
// borders of the tiles inside it. Arguments: dark, and how far the hover has come in percent (50: a
// frame of the animation, where the rest and hover shadows are both drawn; 100: settled).
void oneHoveredTileRepainted(benchmark::State& state)
{
    const Appearance appearance = state.range(0) ? Appearance::dark : Appearance::light;
    const qreal progress = state.range(1) / 100.0;
    QImage frame = overviewFrame();
    QList<QRectF> tiles;
    eachCard([&](const QRectF& rect) { tiles.append(rect); });
    // A tile with neighbours on every side.
    const QRectF hovered = tiles[2 * columns + 3];
    const QMarginsF m = Tile::margins();
    const QMargins reach(int(std::ceil(m.left())) + 1, int(std::ceil(m.top())) + 1, int(std::ceil(m.right())) + 1,
                         int(std::ceil(m.bottom())) + 1);
    const QRect area = hovered.toAlignedRect().marginsAdded(reach);
    const QColor background = appearance == Appearance::dark ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xF6, 0xF6, 0xF7);
    const auto paint = [&] {
        QPainter p(&frame);
        p.setClipRect(area);
        p.fillRect(area, background);
        for (const QRectF& tile : std::as_const(tiles)) {
            if (tile.toAlignedRect().marginsAdded(reach).intersects(area))
                Tile::paintShadow(p, tile, 14, {tile == hovered ? progress : 0, 0, appearance});
        }
        for (const QRectF& tile : std::as_const(tiles)) {
            if (!tile.intersects(area))
                continue;
            const Tile::Look look{tile == hovered ? progress : 0, 0, appearance};
            Tile::paintFill(p, tile, 14, look);
            Tile::paintBorder(p, tile, 14, look);
        }
    };
    paint(); // fills the caches
    for (auto _ : state) {
        paint();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel(appearance == Appearance::dark ? "dark" : "light");
}

BENCHMARK(oneHoveredTileRepainted)->Args({0, 50})->Args({0, 100})->Args({1, 50})->Unit(benchmark::kMillisecond);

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

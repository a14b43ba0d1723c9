#include "ui/kit/SoftShadow.h"

#include "ui/kit/Shapes.h"

#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <list>
#include <vector>

namespace {

// One pass of a box blur of odd width `width` along rows (step 1) or columns (step = stride),
// edges treated as transparent.
void boxPass(std::vector<float>& data, int w, int h, int width, bool horizontal)
{
    const int half = width / 2;
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int stride = horizontal ? 1 : w;
    const int lineStep = horizontal ? w : 1;
    std::vector<float> line(length);
    const float scale = 1.0f / float(width);
    for (int l = 0; l < lines; ++l) {
        float* base = data.data() + l * lineStep;
        for (int i = 0; i < length; ++i)
            line[i] = base[i * stride];
        double sum = 0;
        for (int i = -half; i <= half; ++i) {
            if (i >= 0 && i < length)
                sum += line[i];
        }
        for (int i = 0; i < length; ++i) {
            base[i * stride] = float(sum) * scale;
            const int leaving = i - half;
            const int entering = i + half + 1;
            if (leaving >= 0)
                sum -= line[leaving];
            if (entering < length)
                sum += line[entering];
        }
    }
}

struct PatchKey {
    qreal corner;
    qreal blur;
    qreal ratio;
    int fixedWidth; // device pixels, or 0 when the middle stretches
    int fixedHeight;
    bool operator==(const PatchKey&) const = default;
};

size_t qHash(const PatchKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.corner, k.blur, k.ratio, k.fixedWidth, k.fixedHeight);
}

struct Patch {
    QImage alpha; // blurred shape, grown by `reach` on every side
    int reach = 0;
    int cornerX = 0; // device pixels kept whole at each end, when the axis stretches
    int cornerY = 0;
};

// Patches are named by their key, never by address: a QHash moves its values as it grows.
struct TintKey {
    PatchKey patch;
    QRgb rgb;
    bool operator==(const TintKey&) const = default;
};

size_t qHash(const TintKey& k, size_t seed = 0)
{
    return qHashMulti(seed, qHash(k.patch), k.rgb);
}

QHash<PatchKey, Patch>& patches()
{
    static QHash<PatchKey, Patch> cache;
    return cache;
}

QHash<TintKey, QImage>& tints()
{
    static QHash<TintKey, QImage> cache;
    return cache;
}

// A stretching axis keeps this many identical pixels in its middle, so long edges are copied one
// to one in runs of it (copying is several times faster than stretching one pixel).
constexpr int middleRun = 256;

// The least length along an axis whose middle pixel is untouched by the corners' blur.
int stretchCore(qreal cornerPixels, int reach)
{
    return int(std::ceil(cornerPixels * continuousCornerExtent)) + reach + 1;
}

const Patch& patchFor(const PatchKey& key)
{
    auto found = patches().find(key);
    if (found != patches().end())
        return *found;
    const qreal corner = key.corner * key.ratio;
    const qreal blur = key.blur * key.ratio;
    const int reach = SoftShadow::reachPixels(blur / 2);
    const int core = stretchCore(corner, reach);
    const int w = key.fixedWidth > 0 ? key.fixedWidth : 2 * core + middleRun;
    const int h = key.fixedHeight > 0 ? key.fixedHeight : 2 * core + middleRun;
    QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(QRectF(0, 0, w, h), corner), Qt::black);
    }
    Patch patch;
    patch.alpha = SoftShadow::blurred(mask, blur);
    patch.reach = reach;
    patch.cornerX = key.fixedWidth > 0 ? 0 : reach + core;
    patch.cornerY = key.fixedHeight > 0 ? 0 : reach + core;
    return *patches().insert(key, std::move(patch));
}

const QImage& tinted(const PatchKey& patchKey, const Patch& patch, QRgb rgb)
{
    const TintKey key{patchKey, rgb};
    auto found = tints().find(key);
    if (found != tints().end())
        return *found;
    QImage image(patch.alpha.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* a = patch.alpha.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out[x] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), a[x]));
    }
    return *tints().insert(key, std::move(image));
}

// Drawn at an opacity below 1, an image takes the raster engine's slower blend, which does the
// ends of every row pixel by pixel: for a shadow's narrow runs, half its cost. A tint drawn again
// at the same opacity (every tile of a grid at rest, or hovered) is drawn from a copy that has the
// opacity applied by that same blend, so the pixels come out the same. Each opacity of a running
// animation is seen once and drawn directly; few copies are kept, the least recently used given up
// first.
class OpacityCopies {
public:
    // The copy for `key` at `opacity`, or null the first time they are asked for together.
    const QImage* find(const TintKey& key, qreal opacity, const QImage& tint)
    {
        auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&](const Entry& e) { return e.key == key && e.opacity == opacity; });
        if (entry == m_entries.end()) {
            m_entries.push_front({key, opacity, QImage()});
            trim();
            return nullptr;
        }
        m_entries.splice(m_entries.begin(), m_entries, entry);
        if (entry->image.isNull()) {
            QImage copy(tint.size(), QImage::Format_ARGB32_Premultiplied);
            copy.fill(Qt::transparent);
            QPainter p(&copy);
            p.setOpacity(opacity);
            p.drawImage(QPoint(), tint);
            p.end();
            entry->image = std::move(copy);
            trim();
        }
        return &entry->image;
    }

private:
    struct Entry {
        TintKey key;
        qreal opacity;
        QImage image; // null while only seen once
    };

    void trim()
    {
        // The newest entry, first, always stays.
        qsizetype bytes = 0;
        int count = 0;
        for (auto e = m_entries.begin(); e != m_entries.end();) {
            bytes += e->image.sizeInBytes();
            if (++count > 1 && (count > maxEntries || bytes > maxBytes))
                e = m_entries.erase(e);
            else
                ++e;
        }
    }

    static constexpr int maxEntries = 32;
    static constexpr qsizetype maxBytes = 24 << 20;
    std::list<Entry> m_entries; // most recently used first
};

// How many outer rows and columns of a patch are too faint to change a pixel at `opacity`: where
// alpha × opacity rounds to nothing. The shapes are symmetric, so the top rows and the left
// columns tell for all four sides.
QPoint faintRim(const PatchKey& patchKey, const Patch& patch, qreal opacity)
{
    static QHash<QPair<PatchKey, int>, QPoint> cache;
    const QPair<PatchKey, int> key{patchKey, int(std::lround(opacity * 1000))};
    auto found = cache.find(key);
    if (found != cache.end())
        return *found;
    // Below this an 8-bit blend adds nothing (with a margin for the blend's own rounding).
    const auto visible = [opacity](int alpha) { return alpha * opacity >= 0.45; };
    const QImage& a = patch.alpha;
    int rows = 0;
    for (; rows < a.height() / 2; ++rows) {
        const uchar* line = a.constScanLine(rows);
        if (std::any_of(line, line + a.width(), visible))
            break;
    }
    int columns = 0;
    for (; columns < a.width() / 2; ++columns) {
        bool any = false;
        for (int y = 0; y < a.height() && !any; ++y)
            any = visible(a.constScanLine(y)[columns]);
        if (any)
            break;
    }
    return *cache.insert(key, QPoint(columns, rows));
}

// One piece of an axis: a run of target pixels and where it starts in the patch image.
struct Piece {
    int target, length, source;
    bool operator==(const Piece&) const = default;
};

// The pieces of an axis of `targetLength` pixels drawn from an image `imageLength` long whose
// ends of `corner` pixels stay whole (corner 0: the axis does not stretch), cut also at `breaks`.
// The middle's pixels are all alike: its first run is taken on from the start corner and its last
// run leads into the end corner, so that neighbouring pieces join into one copy.
std::vector<Piece> pieces(int imageLength, int targetLength, int corner, std::vector<int> breaks)
{
    std::vector<Piece> runs;
    if (corner == 0) {
        runs = {{0, targetLength, 0}};
    } else {
        const int middle = targetLength - 2 * corner;
        const int first = std::min(middle, middleRun);
        runs.push_back({0, corner + first, 0});
        int at = corner + first;
        for (; targetLength - corner - at > middleRun; at += middleRun)
            runs.push_back({at, middleRun, corner});
        const int last = targetLength - at;
        runs.push_back({at, last, imageLength - last});
    }
    std::sort(breaks.begin(), breaks.end());
    std::vector<Piece> out;
    for (const Piece& run : runs) {
        int from = run.target;
        const auto cut = [&](int to) {
            if (to > from)
                out.push_back({from, to - from, run.source + (from - run.target)});
            from = to;
        };
        for (const int b : breaks) {
            if (b > run.target && b < run.target + run.length)
                cut(b);
        }
        cut(run.target + run.length);
    }
    return out;
}

// Neighbouring pieces that continue each other in the image too, joined into one.
void join(std::vector<Piece>& runs, const Piece& next)
{
    if (!runs.empty()) {
        Piece& last = runs.back();
        if (last.target + last.length == next.target && last.source + last.length == next.source) {
            last.length += next.length;
            return;
        }
    }
    runs.push_back(next);
}

// Whole device pixels of a rect: rounded when `inward` is false, else only the pixels it covers.
QRect devicePixels(const QRectF& d, bool inward)
{
    if (inward)
        return QRect(QPoint(int(std::ceil(d.left())), int(std::ceil(d.top()))),
                     QPoint(int(std::floor(d.right())) - 1, int(std::floor(d.bottom())) - 1));
    return QRect(QPoint(qRound(d.left()), qRound(d.top())), QPoint(qRound(d.right()) - 1, qRound(d.bottom()) - 1));
}

// Where a device pixel column falls within 32 bytes of its row, when the painter draws into an
// image whose rows all start alike; else -1.
int rowPhase(QPainter& painter)
{
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image)
        return -1;
    const auto* target = static_cast<const QImage*>(engine->paintDevice());
    if (target->depth() != 32 || target->bytesPerLine() % 32 != 0)
        return -1;
    return int((quintptr(target->constBits()) / 4) % 8);
}

// The raster engine blends each row in steps of 32 bytes; a run that starts or ends between them
// pays for masked loads and stores at that end, on every row (a quarter of a shadow's cost). Each
// run grows to those boundaries where it can do so over pixels no other run draws: the faint rim
// (clear in the image) or what the cover hides.
void alignRuns(std::vector<Piece>& runs, int left, int phase, int width, int imageWidth)
{
    const auto offset = [&](int target) { return ((phase + left + target) % 8 + 8) % 8; };
    int free = 0; // the first pixel no run before has drawn
    for (size_t i = 0; i < runs.size(); ++i) {
        Piece& run = runs[i];
        const int before = offset(run.target);
        if (run.target - before >= free && run.source - before >= 0) {
            run.target -= before;
            run.source -= before;
            run.length += before;
        }
        const int end = i + 1 < runs.size() ? runs[i + 1].target : width;
        const int after = (8 - offset(run.target + run.length)) % 8;
        if (run.target + run.length + after <= end && run.source + run.length + after <= imageWidth)
            run.length += after;
        free = run.target + run.length;
    }
}

void paintShape(QPainter& painter, const QRectF& rect, qreal corner, qreal blurRadius, const QColor& colour,
                const ShadowCover& cover)
{
    if (colour.alpha() == 0 || rect.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QTransform toDevice = painter.deviceTransform();
    // Drawn in device pixels when the painter keeps its axes (the patches then meet the pixel
    // grid and are copied one to one); else scaled into place.
    const bool aligned = toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 && toDevice.m22() > 0;
    const QRect device = aligned ? devicePixels(toDevice.mapRect(rect), false)
                                 : QRect(0, 0, qRound(rect.width() * ratio), qRound(rect.height() * ratio));
    if (device.width() <= 0 || device.height() <= 0)
        return;
    const qreal cornerClamped = std::clamp(corner, qreal(0), std::min(rect.width(), rect.height()) / 2);
    const int reach = SoftShadow::reachPixels(blurRadius * ratio / 2);
    const int core = stretchCore(cornerClamped * ratio, reach);
    const PatchKey key{cornerClamped, blurRadius, ratio, device.width() >= 2 * core + 1 ? 0 : device.width(),
                       device.height() >= 2 * core + 1 ? 0 : device.height()};
    const Patch& patch = patchFor(key);
    const QImage& tint = tinted(key, patch, colour.rgb());
    const QRect grown = device.adjusted(-patch.reach, -patch.reach, patch.reach, patch.reach);

    // What an opaque shape drawn over the shadow hides: its rect without the corner squares, as
    // two bands (whole device pixels inside them only).
    QRect across, down;
    std::vector<int> xBreaks, yBreaks;
    if (aligned && !cover.rect.isEmpty()) {
        const QRectF c = toDevice.mapRect(cover.rect);
        const qreal inset = std::ceil(continuousCornerExtent * std::max(cover.radius, qreal(0)) * toDevice.m11()) + 1;
        across = devicePixels(c.adjusted(0, inset, 0, -inset), true);
        down = devicePixels(c.adjusted(inset, 0, -inset, 0), true);
        for (const QRect& band : {across, down}) {
            if (band.isEmpty())
                continue;
            xBreaks.push_back(band.left() - grown.left());
            xBreaks.push_back(band.right() + 1 - grown.left());
            yBreaks.push_back(band.top() - grown.top());
            yBreaks.push_back(band.bottom() + 1 - grown.top());
        }
    }

    // Rows and columns of the rim too faint to show are left out.
    const qreal opacity = painter.opacity() * colour.alphaF();
    const QPoint rim = faintRim(key, patch, opacity);
    xBreaks.push_back(rim.x());
    xBreaks.push_back(grown.width() - rim.x());
    yBreaks.push_back(rim.y());
    yBreaks.push_back(grown.height() - rim.y());

    // Scaled, the copy would be filtered before its opacity rather than after: drawn directly.
    static OpacityCopies copies;
    const QImage* copy = aligned && opacity < 1 ? copies.find({key, colour.rgb()}, opacity, tint) : nullptr;
    const QImage& image = copy ? *copy : tint;

    painter.save();
    painter.setOpacity(copy ? 1 : opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !aligned);
    if (aligned) {
        // The painter's own transform taken out: one unit is one device pixel.
        const QTransform rest = painter.worldTransform().inverted() * toDevice;
        painter.setWorldTransform(rest.inverted());
    }
    const std::vector<Piece> xs = pieces(image.width(), grown.width(), patch.cornerX, xBreaks);
    const std::vector<Piece> ys = pieces(image.height(), grown.height(), patch.cornerY, yBreaks);
    const QPointF origin = rect.topLeft() - QPointF(patch.reach, patch.reach) / ratio;
    // Each band of rows as the runs it draws, the pieces of a row joined where the image goes on;
    // bands alike are drawn as one.
    struct Band {
        Piece y;
        std::vector<Piece> xs;
    };
    std::vector<Band> bands;
    for (const Piece& py : ys) {
        if (py.target + py.length <= rim.y() || py.target >= grown.height() - rim.y())
            continue;
        std::vector<Piece> runs;
        for (const Piece& px : xs) {
            const QRect cell(grown.left() + px.target, grown.top() + py.target, px.length, py.length);
            if (across.contains(cell) || down.contains(cell))
                continue;
            if (px.target + px.length <= rim.x() || px.target >= grown.width() - rim.x())
                continue;
            join(runs, px);
        }
        if (!bands.empty() && bands.back().xs == runs) {
            Piece& y = bands.back().y;
            if (y.target + y.length == py.target && y.source + y.length == py.source) {
                y.length += py.length;
                continue;
            }
        }
        bands.push_back({py, std::move(runs)});
    }
    const int phase = aligned ? rowPhase(painter) : -1;
    for (Band& band : bands) {
        if (phase >= 0)
            alignRuns(band.xs, grown.left(), phase, grown.width(), image.width());
        const Piece& py = band.y;
        for (const Piece& px : band.xs) {
            const QRectF source(px.source, py.source, px.length, py.length);
            if (aligned) {
                const QRectF cell(grown.left() + px.target, grown.top() + py.target, px.length, py.length);
                painter.drawImage(cell, image, source);
            } else {
                painter.drawImage(
                    QRectF(origin + QPointF(px.target, py.target) / ratio, QSizeF(px.length, py.length) / ratio), image,
                    source);
            }
        }
    }
    painter.restore();
}

} // namespace

std::array<int, 3> SoftShadow::boxes(qreal sigma)
{
    // Three boxes whose variances add up to σ² (widths w or w + 2, both odd).
    if (sigma <= 0)
        return {1, 1, 1};
    constexpr int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = (12 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4);
    const int smaller = int(std::lround(m));
    std::array<int, 3> widths{};
    for (int i = 0; i < n; ++i)
        widths[i] = i < smaller ? lower : upper;
    return widths;
}

int SoftShadow::reachPixels(qreal sigma)
{
    int reach = 0;
    for (const int w : boxes(sigma))
        reach += w / 2;
    return reach;
}

QImage SoftShadow::blurred(const QImage& mask, qreal blurRadiusPixels)
{
    const qreal sigma = blurRadiusPixels / 2;
    const int reach = reachPixels(sigma);
    const int w = mask.width() + 2 * reach;
    const int h = mask.height() + 2 * reach;
    std::vector<float> data(size_t(w) * size_t(h), 0.0f);
    const QImage alpha = mask.convertToFormat(QImage::Format_Alpha8);
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar* line = alpha.constScanLine(y);
        for (int x = 0; x < alpha.width(); ++x)
            data[size_t(y + reach) * w + size_t(x + reach)] = line[x];
    }
    for (const int box : boxes(sigma)) {
        if (box <= 1)
            continue;
        boxPass(data, w, h, box, true);
        boxPass(data, w, h, box, false);
    }
    QImage out(w, h, QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            line[x] = uchar(std::clamp(std::lround(data[size_t(y) * w + x]), 0L, 255L));
    }
    return out;
}

qreal SoftShadow::reach(qreal blurRadius)
{
    // The box widths round differently at each ratio; the widest reach of the usual ones.
    qreal widest = 0;
    for (const qreal ratio : {1.0, 1.5, 2.0, 3.0})
        widest = std::max(widest, reachPixels(blurRadius * ratio / 2) / ratio);
    return std::ceil(widest);
}

QMarginsF SoftShadow::margins(qreal blurRadius, QPointF offset)
{
    const qreal r = reach(blurRadius);
    return QMarginsF(std::max(r - offset.x(), 0.0), std::max(r - offset.y(), 0.0), std::max(r + offset.x(), 0.0),
                     std::max(r + offset.y(), 0.0));
}

void SoftShadow::paintRoundedRect(QPainter& painter, const QRectF& rect, qreal cornerRadius, qreal blurRadius,
                                  QPointF offset, const QColor& colour, const ShadowCover& cover)
{
    paintShape(painter, rect.translated(offset), cornerRadius, blurRadius, colour, cover);
}

void SoftShadow::paintCircle(QPainter& painter, QPointF centre, qreal radius, qreal blurRadius, QPointF offset,
                             const QColor& colour)
{
    const QRectF square(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    paintShape(painter, square.translated(offset), radius, blurRadius, colour, {});
}

int SoftShadow::cachedPatches()
{
    return int(patches().size());
}

int SoftShadow::cachedTints()
{
    return int(tints().size());
}

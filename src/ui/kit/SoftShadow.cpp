#include "ui/kit/SoftShadow.h"

#include "ui/kit/Shapes.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>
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

struct TintKey {
    const Patch* patch;
    QRgb rgb;
    bool operator==(const TintKey&) const = default;
};

size_t qHash(const TintKey& k, size_t seed = 0)
{
    return qHashMulti(seed, quintptr(k.patch), k.rgb);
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
    const int w = key.fixedWidth > 0 ? key.fixedWidth : 2 * core + 1;
    const int h = key.fixedHeight > 0 ? key.fixedHeight : 2 * core + 1;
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

const QImage& tinted(const Patch& patch, QRgb rgb)
{
    const TintKey key{&patch, rgb};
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

// Cuts of one axis: source and target start and length for the head, the stretched middle pixel
// and the tail.
struct Cut {
    int source, target, sourceLength, targetLength;
};

std::vector<Cut> cuts(int imageLength, int targetLength, int corner)
{
    if (corner == 0)
        return {{0, 0, imageLength, targetLength}};
    return {{0, 0, corner, corner},
            {corner, corner, 1, targetLength - 2 * corner},
            {imageLength - corner, targetLength - corner, corner, corner}};
}

void paintShape(QPainter& painter, const QRectF& rect, qreal corner, qreal blurRadius, const QColor& colour)
{
    if (colour.alpha() == 0 || rect.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QTransform toDevice = painter.deviceTransform();
    const bool aligned = toDevice.type() <= QTransform::TxScale;
    // Device pixels of the shape: whole pixels when the painter keeps axes, so the patches meet
    // the pixel grid.
    QRect device;
    if (aligned) {
        const QRectF d = toDevice.mapRect(rect);
        device =
            QRect(QPoint(qRound(d.left()), qRound(d.top())), QPoint(qRound(d.right()) - 1, qRound(d.bottom()) - 1));
    } else {
        device = QRect(0, 0, qRound(rect.width() * ratio), qRound(rect.height() * ratio));
    }
    if (device.width() <= 0 || device.height() <= 0)
        return;
    const qreal cornerClamped = std::clamp(corner, qreal(0), std::min(rect.width(), rect.height()) / 2);
    const int reach = SoftShadow::reachPixels(blurRadius * ratio / 2);
    const int core = stretchCore(cornerClamped * ratio, reach);
    const PatchKey key{cornerClamped, blurRadius, ratio, device.width() >= 2 * core + 1 ? 0 : device.width(),
                       device.height() >= 2 * core + 1 ? 0 : device.height()};
    const Patch& patch = patchFor(key);
    const QImage& image = tinted(patch, colour.rgb());

    // The grown target in device pixels, drawn in the painter's own coordinates.
    const QRect grown = device.adjusted(-patch.reach, -patch.reach, patch.reach, patch.reach);
    const QTransform back = aligned ? toDevice.inverted() : QTransform();
    const QPointF origin = aligned ? QPointF() : rect.topLeft() - QPointF(patch.reach, patch.reach) / ratio;
    painter.save();
    painter.setOpacity(painter.opacity() * colour.alphaF());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !aligned);
    const std::vector<Cut> xs = cuts(image.width(), grown.width(), patch.cornerX);
    const std::vector<Cut> ys = cuts(image.height(), grown.height(), patch.cornerY);
    for (const Cut& cy : ys) {
        for (const Cut& cx : xs) {
            const QRectF source(cx.source, cy.source, cx.sourceLength, cy.sourceLength);
            QRectF target;
            if (aligned) {
                target = back.mapRect(
                    QRectF(grown.left() + cx.target, grown.top() + cy.target, cx.targetLength, cy.targetLength));
            } else {
                target = QRectF(origin + QPointF(cx.target, cy.target) / ratio,
                                QSizeF(cx.targetLength, cy.targetLength) / ratio);
            }
            painter.drawImage(target, image, source);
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
                                  QPointF offset, const QColor& colour)
{
    paintShape(painter, rect.translated(offset), cornerRadius, blurRadius, colour);
}

void SoftShadow::paintCircle(QPainter& painter, QPointF centre, qreal radius, qreal blurRadius, QPointF offset,
                             const QColor& colour)
{
    const QRectF square(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    paintShape(painter, square.translated(offset), radius, blurRadius, colour);
}

int SoftShadow::cachedPatches()
{
    return int(patches().size());
}

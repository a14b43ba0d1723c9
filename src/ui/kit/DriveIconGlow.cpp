#include "ui/kit/DriveIconGlow.h"

#include "ui/kit/DriveIcon.h"
#include "ui/kit/SoftShadow.h"

#include <QCache>
#include <QPaintDevice>
#include <QPainter>

#include <array>
#include <cmath>

namespace {

// The drawing is rendered this many pixels inside its mask on every side, so antialiased edges
// and the halves of outlines on the frame's edge are kept.
constexpr int maskPad = 2;

struct Glow {
    QImage alpha; // the two glows together, one 8-bit coverage
    int origin = 0; // device pixels from the frame's top left corner to the image's, on each axis
    QImage tinted;
    QRgb tint = 0;
};

// Device sizes change at every zoom step; a few megabytes hold every icon of a window many times
// over.
QCache<quint64, Glow>& glows()
{
    static QCache<quint64, Glow> cache(24 * 1024 * 1024);
    return cache;
}

int madeCount = 0;

quint64 keyOf(DriveKind kind, IconStyle style, qreal s, qreal scale)
{
    // Sizes in eighths of a point and of a pixel: finer differences change no pixel of a blur.
    const auto eighths = [](qreal v) { return quint64(std::clamp<qint64>(std::llround(v * 8), 0, 0xFFFFFF)); };
    // Only the standard drawing differs by kind.
    const quint64 kindBit = style.value() == IconStyle::auto_ ? quint64(kind.value()) : 0;
    return quint64(style.value()) | kindBit << 8 | eighths(s) << 16 | eighths(scale) << 40;
}

Glow make(DriveKind kind, IconStyle style, qreal s, qreal scale)
{
    ++madeCount;
    const int n = int(std::ceil(s * scale)) + 2 * maskPad;
    QImage drawing(n, n, QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    {
        QPainter p(&drawing);
        p.translate(maskPad, maskPad);
        p.scale(scale, scale);
        DriveIcon::paintDrawing(p, QRectF(0, 0, s, s), kind, style, std::nullopt, Qt::black);
    }
    const QImage mask = drawing.convertToFormat(QImage::Format_Alpha8);

    const qreal tightPixels = DriveIconGlow::tightRadius(s) * scale;
    const qreal widePixels = DriveIconGlow::wideRadius(s) * scale;
    const QImage tight = SoftShadow::blurred(mask, tightPixels);
    const int tightReach = SoftShadow::reachPixels(tightPixels / 2);

    // Each glow's 8-bit level at its opacity.
    std::array<int, 256> tightLevels{}, wideLevels{};
    for (int i = 0; i < 256; ++i) {
        tightLevels[size_t(i)] = int(std::lround(DriveIconGlow::tightOpacity * i));
        wideLevels[size_t(i)] = int(std::lround(DriveIconGlow::wideOpacity * i));
    }

    // The wide glow spreads the drawing together with its tight glow.
    QImage source(tight.size(), QImage::Format_Alpha8);
    for (int y = 0; y < source.height(); ++y) {
        const uchar* t = tight.constScanLine(y);
        uchar* out = source.scanLine(y);
        const int my = y - tightReach;
        const uchar* m = (my >= 0 && my < n) ? mask.constScanLine(my) : nullptr;
        for (int x = 0; x < source.width(); ++x) {
            const int mx = x - tightReach;
            const int a = (m && mx >= 0 && mx < n) ? m[mx] : 0;
            out[x] = uchar(a + (tightLevels[t[x]] * (255 - a) + 127) / 255);
        }
    }
    const QImage wide = SoftShadow::blurred(source, widePixels);
    const int wideReach = SoftShadow::reachPixels(widePixels / 2);

    Glow glow;
    glow.alpha = QImage(wide.size(), QImage::Format_Alpha8);
    for (int y = 0; y < wide.height(); ++y) {
        const uchar* w = wide.constScanLine(y);
        uchar* out = glow.alpha.scanLine(y);
        const int ty = y - wideReach;
        for (int x = 0; x < wide.width(); ++x) {
            const int tx = x - wideReach;
            const qreal t = (ty >= 0 && ty < tight.height() && tx >= 0 && tx < tight.width())
                ? DriveIconGlow::tightOpacity * tight.constScanLine(ty)[tx] / 255.0
                : 0;
            const qreal v = DriveIconGlow::wideOpacity * w[x] / 255.0;
            out[x] = uchar(std::lround(255 * (t + v * (1 - t))));
        }
    }
    glow.origin = maskPad + tightReach + wideReach;
    return glow;
}

const QImage& tinted(Glow& glow, const QColor& colour)
{
    const QRgb rgba = colour.rgba();
    if (glow.tinted.isNull() || glow.tint != rgba) {
        glow.tinted = QImage(glow.alpha.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < glow.alpha.height(); ++y) {
            const uchar* a = glow.alpha.constScanLine(y);
            auto* out = reinterpret_cast<QRgb*>(glow.tinted.scanLine(y));
            for (int x = 0; x < glow.alpha.width(); ++x)
                out[x] = qPremultiply(qRgba(qRed(rgba), qGreen(rgba), qBlue(rgba), a[x] * qAlpha(rgba) / 255));
        }
        glow.tint = rgba;
    }
    return glow.tinted;
}

} // namespace

qreal DriveIconGlow::reach(qreal s)
{
    return SoftShadow::reach(tightRadius(s)) + SoftShadow::reach(wideRadius(s));
}

void DriveIconGlow::paint(QPainter& painter, const QRectF& frame, DriveKind kind, IconStyle style, const QColor& colour)
{
    const qreal s = std::min(frame.width(), frame.height());
    if (s <= 0 || colour.alpha() == 0)
        return;
    const QRectF square(frame.center() - QPointF(s, s) / 2, QSizeF(s, s));
    const QTransform toDevice = painter.deviceTransform();
    // Kept in device pixels when the painter keeps its axes and scales them alike; else drawn
    // scaled into place at the device's ratio.
    const bool aligned =
        toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 && qFuzzyCompare(toDevice.m11(), toDevice.m22());
    const qreal scale =
        aligned ? toDevice.m11() : (painter.device() ? painter.device()->devicePixelRatioF() : qreal(1));

    const quint64 key = keyOf(kind, style, s, scale);
    Glow* glow = glows().object(key);
    if (!glow) {
        glow = new Glow(make(kind, style, s, scale));
        const qsizetype bytes = glow->alpha.sizeInBytes() * 5; // with its coloured copy
        if (!glows().insert(key, glow, bytes))
            return; // larger than the whole cache: not drawn rather than made at every paint
        glow = glows().object(key);
    }
    const QImage& image = tinted(*glow, colour);

    painter.save();
    if (aligned) {
        const QPointF corner = toDevice.map(square.topLeft());
        const QTransform rest = painter.worldTransform().inverted() * toDevice;
        painter.setWorldTransform(rest.inverted());
        painter.drawImage(QPoint(qRound(corner.x()) - glow->origin, qRound(corner.y()) - glow->origin), image);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF corner = square.topLeft() - QPointF(glow->origin, glow->origin) / scale;
        painter.drawImage(QRectF(corner, QSizeF(image.size()) / scale), image);
    }
    painter.restore();
}

int DriveIconGlow::made()
{
    return madeCount;
}

#pragma once

#include <array>

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>

class QPainter;

// Soft shadows and glows: an alpha mask blurred in device pixels by three box passes that stand
// in for a Gaussian of σ = blur radius / 2, tinted when drawn. Rounded rectangles (continuous
// corners) and circles are cut into nine patches kept per corner radius, blur radius and device
// pixel ratio, so a shape that changes size (a card at every zoom step) reuses them. A side too
// short for a stretchable middle becomes part of that key instead. Main thread only.
// An opaque rounded rectangle that will be drawn over a shadow: what it hides is not drawn.
struct ShadowCover {
    QRectF rect;
    qreal radius = 0;
};

class SoftShadow {
public:
    // The shadow of continuousRoundedRect(rect, cornerRadius), moved by `offset`, in `colour`
    // (its alpha is the shadow's opacity). The ratio is the painter's device's.
    static void paintRoundedRect(QPainter& painter, const QRectF& rect, qreal cornerRadius, qreal blurRadius,
                                 QPointF offset, const QColor& colour, const ShadowCover& cover = {});
    static void paintCircle(QPainter& painter, QPointF centre, qreal radius, qreal blurRadius, QPointF offset,
                            const QColor& colour);

    // How far a shadow reaches beyond its shape, in points: what a widget keeps as margin around
    // a shape whose shadow it paints.
    static qreal reach(qreal blurRadius);
    static QMarginsF margins(qreal blurRadius, QPointF offset);

    // The three box widths that stand in for a Gaussian of σ device pixels.
    static std::array<int, 3> boxes(qreal sigma);
    // How many pixels the blur of σ spreads a mask on each side.
    static int reachPixels(qreal sigma);
    // `mask`'s alpha blurred with σ = blurRadius / 2 device pixels, grown by reachPixels on every
    // side; an 8-bit alpha image.
    static QImage blurred(const QImage& mask, qreal blurRadiusPixels);

    // How many patch images and tinted images are cached (for tests).
    static int cachedPatches();
    static int cachedTints();
};

#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

// A rounded rectangle with continuous corners: each corner's curve starts 1.52866 r before the
// corner and eases into the edges without the kink of a circular arc. When the shorter side leaves
// too little room, the corners blend towards circular arcs, so a radius of half the shorter side
// (a capsule) is a stadium. r ≤ 0 gives the plain rectangle.
QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);

// A rounded rectangle whose corner radius is half its shorter side.
QPainterPath capsule(const QRectF& rect);

// How far before the corner a continuous corner's curve starts, in radii.
inline constexpr qreal continuousCornerExtent = 1.52866483;

// `colour` moved the fraction `f` towards `other`, each of red, green, blue and alpha in sRGB.
// A colour that is not valid comes back unchanged.
QColor blend(const QColor& colour, const QColor& other, qreal f);

// A drive body's fill: from blend(colour, white, k) at the top edge of `rect` to blend(colour,
// black, k) at its bottom.
QLinearGradient shadedFill(const QColor& colour, qreal k, const QRectF& rect);

// A hairline with a floor in points: max(fraction × s, floor).
inline qreal lineWidth(qreal s, qreal fraction, qreal floor)
{
    return std::max(fraction * s, floor);
}

// The drawings' outline: centred on the edge, butt caps, miter joins with limit 10, no dash.
QPen outlinePen(const QBrush& brush, qreal width);

// Black or white at an opacity.
QColor black(qreal opacity);
QColor white(qreal opacity);

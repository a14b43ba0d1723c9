#pragma once

#include <QPointF>
#include <QRectF>

#include <cmath>

// A square of `size` points about `centre`, its corner moved onto the device's pixel grid: a glyph
// image drawn there is copied pixel for pixel instead of being resampled soft.
inline QRectF pixelSquare(QPointF centre, qreal size, qreal ratio)
{
    const auto snap = [ratio](qreal v) { return std::round(v * ratio) / ratio; };
    return QRectF(snap(centre.x() - size / 2), snap(centre.y() - size / 2), size, size);
}

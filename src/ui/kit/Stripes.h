#pragma once

#include <QPainterPath>
#include <QRectF>

// The hatch: parallel open line segments, at 45 degrees rising to the right or horizontal,
// `spacing` points apart (at least 1). The user strokes the path in its own colour and width.
struct Stripes {
    qreal spacing = 3;
    bool diagonal = true;

    QPainterPath path(const QRectF& rect) const;
};

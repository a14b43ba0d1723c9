#include "ui/kit/Hatch.h"

#include <QPainter>

#include <cmath>

void paintHatch(QPainter& painter, const QRectF& frame, const Stripes& stripes, const QColor& colour)
{
    if (frame.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(frame, Qt::IntersectClip);
    QPen pen(colour, 1);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    QRectF area = frame;
    const QTransform device = painter.deviceTransform();
    const qreal scale = device.m11();
    if (stripes.diagonal && scale > 0 && device.type() <= QTransform::TxScale && qFuzzyCompare(scale, device.m22())) {
        // A line rising to the right keeps x + y constant; in device pixels that sum must sit
        // on the grid (1x) or half-way (2x) for the stroke to fill whole pixels.
        const qreal sum = scale * (frame.left() + frame.top()) + device.dx() + device.dy();
        const qreal wanted = 0.5 - scale / 2;
        qreal shift = std::fmod(wanted - sum, 1.0);
        if (shift < 0)
            shift += 1;
        // Start at least one step early as well, by whole device pixels, so the moved lines
        // still cover the frame's left end.
        const qreal early = std::ceil(std::max(stripes.spacing, qreal(1)) * scale);
        area.setLeft(frame.left() + (shift - early) / scale);
    }
    painter.drawPath(stripes.path(area));
    painter.restore();
}

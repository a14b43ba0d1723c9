#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <vector>

// A polygon in unit coordinates (x from 0 at the left to 1 at the right, y from 0 at the top to
// 1 at the bottom), every corner rounded with the same radius in points. The outlines of memory
// cards and of the cut corner of a card-shaped drive are drawn with it.
struct CardShape {
    std::vector<QPointF> points;
    qreal radius = 0;

    // The outline for `rect`: it starts halfway along the first edge, so the first corner is
    // rounded last, on the way back. The radius is never reduced: on edges too short for it the
    // arcs overrun, as the tangent construction gives. Fewer than three points: an empty path.
    QPainterPath path(const QRectF& rect) const;

    // The upper-right half of a square, its right angle at the top right.
    static CardShape cornerTriangle(qreal radius);
    // A rectangle whose top-right corner is cut off diagonally.
    static CardShape sd(qreal radius);
    // A rectangle with a notch in its right side.
    static CardShape microSD(qreal radius);
    // A rectangle with both top corners chamfered.
    static CardShape cfexpress(qreal radius);
};

// A line from the current point towards `corner`, then an arc of `radius` tangent to both the line
// from the current point to `corner` and the line from `corner` to `next` (the tangent points lie
// on those lines, beyond their ends when the lines are short). A corner that meets the current
// point or `next`, lies on one line with them, or gets no positive radius becomes a plain line to
// the corner.
void addArcByTangents(QPainterPath& path, const QPointF& corner, const QPointF& next, qreal radius);

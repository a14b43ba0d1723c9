#include "ui/kit/CardShape.h"

#include <QtMath>

#include <cmath>

void addArcByTangents(QPainterPath& path, const QPointF& corner, const QPointF& next, qreal radius)
{
    const QPointF back = path.currentPosition() - corner;
    const QPointF ahead = next - corner;
    const qreal backLength = std::hypot(back.x(), back.y());
    const qreal aheadLength = std::hypot(ahead.x(), ahead.y());
    // `!(radius > 0)` also turns away a radius that is not a number.
    if (!(radius > 0) || !(backLength > 0) || !(aheadLength > 0)) {
        path.lineTo(corner);
        return;
    }
    const QPointF u = back / backLength;
    const QPointF v = ahead / aheadLength;
    const qreal cross = u.x() * v.y() - u.y() * v.x();
    if (!(std::abs(cross) > 1e-9)) {
        path.lineTo(corner);
        return;
    }
    // Half the angle between the two edges, in (0, 90°): the tangent points lie `reach` from the
    // corner along each edge, the centre on the bisector.
    const qreal half = std::atan2(std::abs(cross), QPointF::dotProduct(u, v)) / 2;
    const qreal reach = radius / std::tan(half);
    const QPointF start = corner + u * reach;
    const QPointF end = corner + v * reach;
    const QPointF bisector = (u + v) / std::hypot(u.x() + v.x(), u.y() + v.y());
    const QPointF centre = corner + bisector * (radius / std::sin(half));

    // Qt measures angles counter-clockwise as seen on the screen, so y counts upwards.
    const auto angle = [&](const QPointF& p) {
        return qRadiansToDegrees(std::atan2(centre.y() - p.y(), p.x() - centre.x()));
    };
    const qreal from = angle(start);
    qreal sweep = angle(end) - from;
    // The arc between the tangent points is always the shorter way round (less than 180°).
    if (sweep > 180)
        sweep -= 360;
    else if (sweep <= -180)
        sweep += 360;
    // arcTo draws the line from the current point to the arc's start itself.
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), from, sweep);
}

QPainterPath CardShape::path(const QRectF& rect) const
{
    QPainterPath path;
    const size_t n = points.size();
    if (n < 3)
        return path;
    std::vector<QPointF> p;
    p.reserve(n);
    for (const QPointF& unit : points)
        p.emplace_back(rect.left() + unit.x() * rect.width(), rect.top() + unit.y() * rect.height());
    path.moveTo((p[0] + p[1]) / 2);
    for (size_t i = 1; i <= n; ++i)
        addArcByTangents(path, p[i % n], p[(i + 1) % n], radius);
    path.closeSubpath();
    return path;
}

CardShape CardShape::cornerTriangle(qreal radius)
{
    return {{{0, 0}, {1, 0}, {1, 1}}, radius};
}

CardShape CardShape::sd(qreal radius)
{
    return {{{0, 0}, {0.72, 0}, {1, 0.2}, {1, 1}, {0, 1}}, radius};
}

CardShape CardShape::microSD(qreal radius)
{
    return {{{0, 0}, {1, 0}, {1, 0.3}, {0.86, 0.38}, {0.86, 0.5}, {1, 0.56}, {1, 1}, {0, 1}}, radius};
}

CardShape CardShape::cfexpress(qreal radius)
{
    return {{{0.07, 0}, {0.93, 0}, {1, 0.12}, {1, 1}, {0, 1}, {0, 0.12}}, radius};
}

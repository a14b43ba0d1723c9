#include "ui/kit/Shapes.h"

#include <algorithm>

namespace {

struct CornerPoint {
    qreal x, y; // distances from the corner along the two edges, in radii
};

// One corner, from the horizontal edge to the vertical edge: curve, line, curve, line, curve
// (the control points of the continuous corner). Every point is given as distances from the corner.
struct Corner {
    CornerPoint p[13];
};

constexpr Corner continuousCorner{{
    {1.52866483, 0},
    {1.08849323, 0},
    {0.86840689, 0},
    {0.66993427, 0.06549600},
    {0.63149399, 0.07491100},
    {0.37282392, 0.16905899},
    {0.16906013, 0.37282401},
    {0.07491176, 0.63149399},
    {0.06549569, 0.66993493},
    {0, 0.86840701},
    {0, 1.08849299},
    {0, 1.52866483},
    {0, 1.52866483},
}};

// A quarter circle of radius 1 in the same five pieces: the outer curves and lines have no length
// and the middle curve is the whole arc.
constexpr qreal kappa = 0.5522847498;
constexpr Corner circularCorner{{
    {1, 0},
    {1, 0},
    {1, 0},
    {1, 0},
    {1, 0},
    {1 - kappa, 0},
    {0, 1 - kappa},
    {0, 1},
    {0, 1},
    {0, 1},
    {0, 1},
    {0, 1},
    {0, 1},
}};

Corner mix(qreal t)
{
    Corner c{};
    for (int i = 0; i < 13; ++i) {
        c.p[i].x = continuousCorner.p[i].x * (1 - t) + circularCorner.p[i].x * t;
        c.p[i].y = continuousCorner.p[i].y * (1 - t) + circularCorner.p[i].y * t;
    }
    return c;
}

} // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    const QRectF r = rect.normalized();
    if (r.isEmpty())
        return path;
    const qreal room = std::min(r.width(), r.height()) / 2;
    if (radius <= 0) {
        path.addRect(r);
        return path;
    }
    // Full continuous corners need 1.52866 r of each edge; with less, the corners blend towards
    // circular arcs (which need only r) just enough to fit, and past that the radius is cut.
    qreal t = 0;
    qreal rad = radius;
    if (rad * continuousCornerExtent > room) {
        if (rad >= room) {
            rad = room;
            t = 1;
        } else {
            t = (rad * continuousCornerExtent - room) / (rad * (continuousCornerExtent - 1));
        }
    }
    const Corner c = mix(t);

    // Each corner: its point and the directions (unit vectors) of the edge it comes from and of
    // the edge it goes to, walking clockwise from the top left.
    struct Place {
        QPointF at;
        QPointF in; // from the corner back along the incoming edge
        QPointF out; // from the corner along the outgoing edge
    };
    const Place places[4] = {
        {r.topRight(), {-1, 0}, {0, 1}},
        {r.bottomRight(), {0, -1}, {-1, 0}},
        {r.bottomLeft(), {1, 0}, {0, -1}},
        {r.topLeft(), {0, 1}, {1, 0}},
    };
    const auto point = [&](const Place& place, const CornerPoint& p) {
        return place.at + place.in * (p.x * rad) + place.out * (p.y * rad);
    };
    path.moveTo(point(places[3], c.p[12]));
    for (const Place& place : places) {
        path.lineTo(point(place, c.p[0]));
        path.cubicTo(point(place, c.p[1]), point(place, c.p[2]), point(place, c.p[3]));
        path.lineTo(point(place, c.p[4]));
        path.cubicTo(point(place, c.p[5]), point(place, c.p[6]), point(place, c.p[7]));
        path.lineTo(point(place, c.p[8]));
        path.cubicTo(point(place, c.p[9]), point(place, c.p[10]), point(place, c.p[11]));
    }
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF& rect)
{
    return continuousRoundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

QColor blend(const QColor& colour, const QColor& other, qreal f)
{
    if (!colour.isValid() || !other.isValid())
        return colour;
    const QColor x = colour.toRgb();
    const QColor y = other.toRgb();
    const auto mixOne = [f](float a, float b) { return (1 - f) * a + f * b; };
    return QColor::fromRgbF(mixOne(x.redF(), y.redF()), mixOne(x.greenF(), y.greenF()), mixOne(x.blueF(), y.blueF()),
                            mixOne(x.alphaF(), y.alphaF()));
}

QLinearGradient shadedFill(const QColor& colour, qreal k, const QRectF& rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, blend(colour, Qt::white, k));
    gradient.setColorAt(1, blend(colour, Qt::black, k));
    return gradient;
}

QPen outlinePen(const QBrush& brush, qreal width)
{
    QPen pen(brush, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

QColor black(qreal opacity)
{
    return QColor::fromRgbF(0, 0, 0, opacity);
}

QColor white(qreal opacity)
{
    return QColor::fromRgbF(1, 1, 1, opacity);
}

/*
 * Checks the outlines CardShape builds from corner points, given as fractions of a rectangle, and
 * a radius that stays in the rectangle's own units. The tests look at a path in two ways: by
 * asking whether it contains points just inside and just outside an expected edge, and by listing
 * its raw elements to find exact corners or values that are not finite. They cover ordinary
 * rounding, the ready-made card outlines, and input where no arc can be computed or the radius is
 * too large for the edges.
 */
#include "ui/kit/CardShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// With sides of 100, a corner fraction reads as a percentage: (0.5, 0) lands at (50, 0), while a
// radius of 10 stays 10.
const QRectF unitSquare(0, 0, 100, 100);

std::vector<QPointF> elements(const QPainterPath& path)
{
    // Qt stores a curve's control points as elements of their own, so they are listed along with
    // the end points.
    std::vector<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out.emplace_back(path.elementAt(i));
    return out;
}

bool finite(const QPainterPath& path)
{
    // An empty path passes too, so a caller that needs something drawn must check for that
    // separately.
    for (const QPointF& p : elements(path)) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    return true;
}

TEST(CardShape, FewerThanThreePointsDrawNothing)
{
    const std::vector<std::vector<QPointF>> cases = {{}, {{0.5, 0.5}}, {{0, 0}, {1, 1}}};
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    for (const auto& points : cases)
        EXPECT_TRUE((CardShape{points, 10}.path(unitSquare).isEmpty())) << points.size();
}

TEST(CardShape, ATriangleIsRoundedInsideItsCorners)
{
    const QPainterPath path = CardShape::cornerTriangle(10).path(unitSquare);
    ASSERT_FALSE(path.isEmpty());
    // Starts halfway along the first edge and comes back there.
    EXPECT_EQ(path.elementAt(0), QPointF(50, 0));
    EXPECT_EQ(QPointF(path.elementAt(path.elementCount() - 1)), QPointF(50, 0));
    // Every point, control points included, lies in the triangle (y = 0, x = 100, y = x).
    for (const QPointF& p : elements(path)) {
        EXPECT_GE(p.y(), -1e-9) << p.x() << "," << p.y();
        EXPECT_LE(p.x(), 100 + 1e-9) << p.x() << "," << p.y();
        EXPECT_LE(p.y(), p.x() + 1e-9) << p.x() << "," << p.y();
    }
    // The corners themselves are cut off, the right angle by an arc of radius 10 about (90, 10).
    EXPECT_FALSE(path.contains(QPointF(99, 1)));
    // Both this point and the next lie within the sharp triangle, so only rounding of the two 45°
    // corners can exclude them.
    EXPECT_FALSE(path.contains(QPointF(2, 0.5)));
    EXPECT_FALSE(path.contains(QPointF(99.5, 98)));
    // On the diagonal towards the corner, 9.8 from the centre is about (96.9, 3.1), just inside
    // the arc; 10.2 on the next line is just outside.
    EXPECT_TRUE(path.contains(QPointF(90 + 9.8 / std::sqrt(2.0), 10 - 9.8 / std::sqrt(2.0))));
    EXPECT_FALSE(path.contains(QPointF(90 + 10.2 / std::sqrt(2.0), 10 - 10.2 / std::sqrt(2.0))));
    EXPECT_TRUE(path.contains(QPointF(70, 30)));
}

TEST(CardShape, ARectangleGetsCircularCorners)
{
    const CardShape rect{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 20};
    // The sides differ, 200 by 100, so a radius scaled along with the corner points would give an
    // ellipse and fail the checks below.
    const QPainterPath path = rect.path(QRectF(10, 10, 200, 100));
    EXPECT_LT(std::abs(path.boundingRect().left() - 10), 1e-9);
    EXPECT_LT(std::abs(path.boundingRect().bottom() - 110), 1e-9);
    // The bottom-left corner: a quarter circle about (30, 90).
    for (const qreal a : {0.3, 0.785, 1.2}) {
        // Angles are in radians from the leftward direction, turning down towards the bottom edge.
        // At 0.785 the point is about (16, 104).
        EXPECT_TRUE(path.contains(QPointF(30 - 19.8 * std::cos(a), 90 + 19.8 * std::sin(a)))) << a;
        EXPECT_FALSE(path.contains(QPointF(30 - 20.2 * std::cos(a), 90 + 20.2 * std::sin(a)))) << a;
    }
}

TEST(CardShape, OutlinesFillTheirRectangle)
{
    // Away from the origin and not square, so a lost offset or swapped sides would show.
    const QRectF rect(3, 7, 46.5, 62);
    for (const CardShape& shape : {CardShape::sd(2.5), CardShape::microSD(1.4), CardShape::cfexpress(1.7)}) {
        const QRectF bounds = shape.path(rect).boundingRect();
        EXPECT_NEAR(bounds.left(), rect.left(), 1e-6);
        EXPECT_NEAR(bounds.top(), rect.top(), 1e-6);
        EXPECT_NEAR(bounds.right(), rect.right(), 1e-6);
        EXPECT_NEAR(bounds.bottom(), rect.bottom(), 1e-6);
    }
    // The SD card's cut corner and the microSD's notch.
    EXPECT_FALSE(CardShape::sd(1).path(unitSquare).contains(QPointF(95, 5)));
    // The points that must be inside show that the cut and the notch stay local: the top edge is
    // still whole at x = 60.
    EXPECT_TRUE(CardShape::sd(1).path(unitSquare).contains(QPointF(60, 5)));
    EXPECT_FALSE(CardShape::microSD(1).path(unitSquare).contains(QPointF(93, 44)));
    EXPECT_TRUE(CardShape::microSD(1).path(unitSquare).contains(QPointF(80, 44)));
}

TEST(CardShape, DegenerateCornersBecomeLines)
{
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<QPointF> points;
        qreal radius;
        // In unitSquare coordinates, so the fraction (1, 0) is written as (100, 0).
        QPointF corner; // a corner that must be reached by a straight line
    };
    const Case cases[] = {
        {"a corner repeated", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}, 10, {100, 0}},
        {"a corner on its neighbours' line", {{0, 0}, {0.5, 0}, {1, 0}, {1, 1}}, 10, {50, 0}},
        {"all points on one line", {{0, 0}, {0.5, 0.5}, {1, 1}}, 10, {50, 50}},
        {"all points at one place", {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}}, 10, {50, 50}},
        {"a turn straight back", {{0, 0}, {1, 0}, {0.5, 0}}, 10, {100, 0}},
        {"no radius", {{0, 0}, {1, 0}, {1, 1}}, 0, {100, 0}},
        {"a radius that is not a number", {{0, 0}, {1, 0}, {1, 1}}, nan, {100, 0}},
    };
    for (const Case& c : cases) {
        const QPainterPath path = CardShape{c.points, c.radius}.path(unitSquare);
        EXPECT_TRUE(finite(path)) << c.what;
        const auto points = elements(path);
        // The corner must itself be an element of the path; a rounded one would be bypassed by its
        // arc. This also rules out an empty path.
        EXPECT_NE(std::find(points.begin(), points.end(), c.corner), points.end()) << c.what;
    }
}

TEST(CardShape, ARadiusTooLargeForItsEdgesOverrunsButStaysFinite)
{
    // Tangent points lie beyond the ends of edges shorter than the radius needs; the path is
    // still well formed.
    const QPainterPath path = CardShape::cfexpress(40).path(QRectF(0, 0, 20, 10));
    EXPECT_TRUE(finite(path));
    EXPECT_FALSE(path.isEmpty());
    // Wider than its 20-point rectangle: the radius is not clamped, so a caller must choose one
    // that suits the edges.
    EXPECT_GT(path.boundingRect().width(), 20);
}

} // namespace

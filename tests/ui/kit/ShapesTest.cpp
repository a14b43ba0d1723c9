/*
 * Checks the outlines, stripes, colours and icon drawings that the interface is painted with.
 * Outlines are probed with points just inside and just outside the expected edge, stripes are read
 * back from their path as line segments, and icons are drawn into transparent images whose pixels
 * are then looked at. The table of icon drawings is shared, so the test that changes an entry puts
 * the old one back.
 */
#include "ui/kit/IconDrawings.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Stripes.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QRectF card(0, 0, 200, 120);

TEST(ContinuousRoundedRect, CornersStartEarlierThanArcsAndBendAlike)
{
    const qreal r = 20;
    const QPainterPath path = continuousRoundedRect(card, r);
    EXPECT_EQ(path.boundingRect(), card);
    // 1.2 r from the corner a circular arc has not begun; the continuous curve has, and lies
    // 0.0018 r below the edge there.
    EXPECT_FALSE(path.contains(QPointF(1.2 * r, 0.0012 * r)));
    // With r = 20 both probes are at x = 24, at 0.024 and 0.05 below the edge, on either side of
    // the curve's 0.036.
    EXPECT_TRUE(path.contains(QPointF(1.2 * r, 0.0025 * r)));
    // At 1.6 r the curve is over and the edge is straight, so a point only 0.01 below it is
    // inside.
    EXPECT_TRUE(path.contains(QPointF(1.6 * r, 0.0005 * r)));
    // Across the diagonal it bends as far in as an arc would (0.29 r).
    EXPECT_FALSE(path.contains(QPointF(0.28 * r, 0.28 * r)));
    // An arc crosses the diagonal at r (1 - 1/√2), about 5.86 here; the probes at 5.6 and 6.2 lie
    // on either side.
    EXPECT_TRUE(path.contains(QPointF(0.31 * r, 0.31 * r)));
    // Every corner alike.
    for (const QPointF p : {QPointF(0.28 * r, 0.28 * r), QPointF(0.31 * r, 0.31 * r), QPointF(1.2 * r, 0.0012 * r)}) {
        // The top left corner gives the answer, and the same point mirrored across, down and both
        // ways has to give it too.
        const bool inside = path.contains(p);
        EXPECT_EQ(path.contains(QPointF(card.width() - p.x(), p.y())), inside);
        EXPECT_EQ(path.contains(QPointF(p.x(), card.height() - p.y())), inside);
        EXPECT_EQ(path.contains(QPointF(card.width() - p.x(), card.height() - p.y())), inside);
    }
}

TEST(ContinuousRoundedRect, ACapsuleIsAStadium)
{
    const QRectF bar(10, 10, 100, 20);
    // 10 is exactly half the bar's height, and the larger radii have to be cut down to it, so all
    // three give the same shape.
    for (const qreal r : {10.0, 14.0, 1000.0}) {
        const QPainterPath path = continuousRoundedRect(bar, r);
        EXPECT_EQ(path.boundingRect(), bar) << r;
        // The ends are half circles about (20, 20) and (100, 20) of radius 10.
        for (int deg = 95; deg < 265; deg += 10) {
            // The angles 95 to 255 sweep the left end. The sine is subtracted because y grows
            // downwards, and 9.9 and 10.1 lie just inside and just outside the radius of 10.
            const qreal a = qDegreesToRadians(qreal(deg));
            EXPECT_TRUE(path.contains(QPointF(20 + 9.9 * std::cos(a), 20 - 9.9 * std::sin(a)))) << r << " " << deg;
            EXPECT_FALSE(path.contains(QPointF(20 + 10.1 * std::cos(a), 20 - 10.1 * std::sin(a)))) << r << " " << deg;
        }
    }
    EXPECT_EQ(capsule(bar).boundingRect(), bar);
    EXPECT_TRUE(capsule(bar).contains(QPointF(20 - 9.9 * std::cos(M_PI / 4), 20 - 9.9 * std::sin(M_PI / 4))));
}

TEST(ContinuousRoundedRect, BlendsTowardsArcsWhenRoomRunsOut)
{
    // Radius 8 needs 12.2 of each edge; a 20 high bar has 10: the straight edges still begin at
    // 10 from the corners, neither earlier nor later.
    const QRectF bar(0, 0, 100, 20);
    const QPainterPath path = continuousRoundedRect(bar, 8);
    EXPECT_EQ(path.boundingRect(), bar);
    EXPECT_TRUE(path.contains(QPointF(10.5, 0.02)));
    // An arc of radius 8 would be about 0.25 below the edge at x = 6 and take this point in. The
    // blended curve starts bending at 10 and is already lower here, which leaves the point out.
    EXPECT_FALSE(path.contains(QPointF(6, 0.3)));
    // The corners still bend less far in than the stadium's.
    EXPECT_TRUE(path.contains(QPointF(20 - 10 * std::cos(M_PI / 4) + 0.2, 10 - 10 * std::sin(M_PI / 4) + 0.2)));
}

TEST(ContinuousRoundedRect, DegenerateInput)
{
    EXPECT_TRUE(continuousRoundedRect(QRectF(0, 0, 0, 10), 4).isEmpty());
    EXPECT_TRUE(continuousRoundedRect(QRectF(), 4).isEmpty());
    QPainterPath plain;
    plain.addRect(card);
    // QPainterPath compares its elements in order, so a radius of zero or less has to give the
    // same points in the same order as addRect().
    EXPECT_EQ(continuousRoundedRect(card, 0), plain);
    EXPECT_EQ(continuousRoundedRect(card, -3), plain);
    // A rectangle given with negative size is the same rectangle.
    EXPECT_EQ(continuousRoundedRect(QRectF(200, 120, -200, -120), 10).boundingRect(), card);
}

struct Segment {
    QPointF from, to;
};

// Reads the path's elements in pairs, a move and then a line. This holds only while each stripe is
// a separate segment; joined lines would be paired wrongly.
std::vector<Segment> segments(const QPainterPath& path)
{
    std::vector<Segment> out;
    for (int i = 0; i + 1 < path.elementCount(); i += 2)
        out.push_back({path.elementAt(i), path.elementAt(i + 1)});
    return out;
}

TEST(Stripes, DiagonalLinesCoverTheRectangle)
{
    // The first line starts one height left of the rectangle, and starts follow every 3 while they
    // are below its right edge at 10. Each line goes 4 right as it goes 4 up, so the path reaches
    // from -4 to 12, past both sides.
    const auto lines = segments(Stripes{3, true}.path(QRectF(0, 0, 10, 4)));
    ASSERT_EQ(lines.size(), 5u); // x = -4, -1, 2, 5, 8
    EXPECT_EQ(lines.front().from, QPointF(-4, 4));
    EXPECT_EQ(lines.front().to, QPointF(0, 0));
    EXPECT_EQ(lines.back().from, QPointF(8, 4));
    EXPECT_EQ(lines.back().to, QPointF(12, 0));
}

TEST(Stripes, HorizontalLinesSitHalfAStepIn)
{
    const auto lines = segments(Stripes{3, false}.path(QRectF(0, 10, 20, 6)));
    // The lines lie at 10 + 1.5 and 3 further down; the next would be at 17.5, beyond the bottom
    // at 16.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].from, QPointF(0, 11.5));
    EXPECT_EQ(lines[0].to, QPointF(20, 11.5));
    EXPECT_EQ(lines[1].from, QPointF(0, 14.5));
}

TEST(Stripes, SpacingBelowOneStepsByOne)
{
    // A step of 1 gives lines at 0.5, 1.5, 2.5 and 3.5. A step of 0 taken as it is would never get
    // to the bottom.
    EXPECT_EQ(segments(Stripes{0, false}.path(QRectF(0, 0, 5, 4))).size(), 4u);
    // 0.2 becomes 1 as well: the starts are -2, -1, 0, 1 and 2.
    EXPECT_EQ(segments(Stripes{0.2, true}.path(QRectF(0, 0, 3, 2))).size(), 5u);
    // Without width, horizontal lines have no length (a path keeps none); diagonal ones still
    // start one height to the left.
    EXPECT_EQ(segments(Stripes{3, false}.path(QRectF(0, 0, 0, 4))).size(), 0u);
    // The starts are -4 and -1; the next, 2, is already past the right edge at 0.
    EXPECT_EQ(segments(Stripes{3, true}.path(QRectF(0, 0, 0, 4))).size(), 2u);
}

TEST(Blend, MovesEachChannelInSrgb)
{
    const QColor blue(0x5D, 0x8D, 0xEB);
    // The last argument is the share of the second colour, so 0.55 of white leaves 0.45 of the
    // blue.
    const QColor pale = blend(blue, Qt::white, 0.55);
    EXPECT_NEAR(pale.redF(), (0x5D / 255.0) * 0.45 + 0.55, 1e-4);
    EXPECT_NEAR(pale.blueF(), (0xEB / 255.0) * 0.45 + 0.55, 1e-4);
    // Alpha is mixed like the other channels: half of 1 and half of 0.
    EXPECT_NEAR(blend(blue, QColor(0, 0, 0, 0), 0.5).alphaF(), 0.5, 1e-4);
    // A colour that is not valid stays as it is.
    EXPECT_FALSE(blend(QColor(), Qt::white, 0.5).isValid());
    EXPECT_EQ(blend(blue, QColor(), 0.5), blue);

    // The gradient runs down the rectangle's own height, from y = 10 to 40, with the colour
    // lightened by 6% at the top and darkened by 6% at the bottom.
    const QLinearGradient fill = shadedFill(QColor(0xDE, 0xDE, 0xE0), 0.06, QRectF(0, 10, 50, 30));
    ASSERT_EQ(fill.stops().size(), 2);
    EXPECT_EQ(fill.start(), QPointF(0, 10));
    EXPECT_EQ(fill.finalStop(), QPointF(0, 40));
    EXPECT_EQ(fill.stops()[0].second, blend(QColor(0xDE, 0xDE, 0xE0), Qt::white, 0.06));
    EXPECT_EQ(fill.stops()[1].second, blend(QColor(0xDE, 0xDE, 0xE0), Qt::black, 0.06));

    // 16 × 0.014 is 0.224, below the least width of 0.5, which is used instead; 100 × 0.014 is
    // above it and stays.
    EXPECT_DOUBLE_EQ(lineWidth(16, 0.014, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(lineWidth(100, 0.014, 0.5), 1.4);
    const QPen pen = outlinePen(Qt::black, 2);
    EXPECT_EQ(pen.capStyle(), Qt::FlatCap);
    EXPECT_EQ(pen.joinStyle(), Qt::MiterJoin);
    EXPECT_EQ(pen.miterLimit(), 10);
}

// The pixels a drawing leaves outside its frame.
int outside(IconStyle style, qreal size, qreal ratio)
{
    const qreal margin = 8;
    // The image is sized in device pixels with the margin on each side: size 28 at ratio 2 gives
    // 88 by 88. A drawing that spills over lands in the margin instead of being cut off by the
    // image.
    QImage image((QSizeF(size + 2 * margin, size + 2 * margin) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        IconDrawings::draw(p, style, {QRectF(margin, margin, size, size), QColor(0xE8, 0x53, 0x2B), true, Qt::white});
    }
    // Rounded outwards, so a pixel that the frame covers only in part still counts as inside.
    const QRect frame = QRectF(margin * ratio, margin * ratio, size * ratio, size * ratio).toAlignedRect();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!frame.contains(x, y) && qAlpha(image.pixel(x, y)) > 0)
                ++count;
        }
    }
    return count;
}

TEST(IconDrawings, EveryFilledEntryStaysInsideItsFrame)
{
    for (size_t i = 0; i < IconStyle::rawTexts.size(); ++i) {
        // The index is turned straight into a case, so the cases have to be numbered from 0
        // without gaps, as many as there are texts.
        const IconStyle style{static_cast<IconStyleCase>(i)};
        if (!IconDrawings::of(style))
            continue;
        for (const qreal size : {16.0, 28.0, 56.0}) {
            for (const qreal ratio : {1.0, 2.0})
                EXPECT_EQ(outside(style, size, ratio), 0) << style.rawValue() << " " << size << " @" << ratio;
        }
    }
}

void square(QPainter& p, const IconDrawingInput& in)
{
    p.fillRect(in.frame, in.tint.value_or(Qt::black));
}

TEST(IconDrawings, AnEmptyEntryDrawsNothing)
{
    const IconStyle style = IconStyle::xqd;
    // Kept to be put back at the end. The checks in between are EXPECTs, which carry on after a
    // failure, so the last line is still reached.
    const IconDrawing before = IconDrawings::of(style);
    IconDrawings::set(style, nullptr);
    EXPECT_EQ(outside(style, 28, 1), 0);
    // outside() says nothing about the pixels within the frame, so one of them is read here as
    // well.
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        IconDrawings::draw(p, style, {QRectF(4, 4, 28, 28), std::nullopt, false, Qt::white});
    }
    EXPECT_EQ(qAlpha(image.pixel(18, 18)), 0);

    IconDrawings::set(style, &square);
    {
        QPainter p(&image);
        IconDrawings::draw(p, style, {QRectF(4, 4, 28, 28), std::nullopt, false, Qt::white});
    }
    // No tint was passed, so square() falls back to black. The image could be used again because
    // the empty entry left it clear.
    EXPECT_EQ(image.pixel(18, 18), qRgb(0, 0, 0));
    IconDrawings::set(style, before);
}

} // namespace

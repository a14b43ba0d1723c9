/*
 * Checks the shadow painter against simpler or slower ways to the same picture: a blur of the
 * whole shape, a shadow drawn without leaving anything out, one drawn at full strength and then
 * faded, and the first drawing of a shadow that is drawn again. Differences of a step or so are
 * allowed where two ways round differently, while repeated drawings must match exactly. The counts
 * of cached patches and tints outlive a single drawing, so tests compare them before and after and
 * expect no fixed number.
 */
#include "ui/kit/Shapes.h"
#include "ui/kit/SoftShadow.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(SoftShadow, BoxesStandInForTheGaussian)
{
    for (const qreal sigma : {1.5, 3.0, 7.0, 8.0, 16.0, 28.0}) {
        double variance = 0;
        // A box w pixels wide has the variance (w² - 1) / 12, and the variances of blurs run one
        // after another add up. Boxes of 5 and 7 would give 2 + 4 = 6, a sigma of about 2.45. Odd
        // widths have a middle pixel, so the blur does not shift the picture.
        for (const int w : SoftShadow::boxes(sigma)) {
            EXPECT_EQ(w % 2, 1) << sigma;
            variance += (w * w - 1) / 12.0;
        }
        EXPECT_NEAR(std::sqrt(variance), sigma, 0.35) << sigma;
    }
    EXPECT_EQ(SoftShadow::reachPixels(0), 0);
}

// One shape to compare. The corner and the blur are in points like the rectangle, and the ratio is
// the device pixels per point.
struct ShapeCase {
    const char* name;
    QRectF rect; // points
    qreal corner;
    qreal blur;
    qreal ratio;
};

// The shadow painted from patches, against the whole shape blurred at once, at its device pixels.
int largestDifference(const ShapeCase& c)
{
    const qreal ratio = c.ratio;
    // reachPixels() gets half the blur and blurred() further down the whole, both in device
    // pixels: a blur of 16 at ratio 2 is 16 here and 32 there.
    const int reach = SoftShadow::reachPixels(c.blur * ratio / 2);
    const QRect device = QRectF(c.rect.topLeft() * ratio, c.rect.size() * ratio).toAlignedRect();
    // Room for the shape at its offset, the reach on both sides and 8 spare pixels, so that paint
    // beyond the reach would be seen too.
    const QSize canvas =
        device.adjusted(0, 0, 2 * reach + device.left(), 2 * reach + device.top()).size() + QSize(8, 8);

    QImage painted(canvas, QImage::Format_ARGB32_Premultiplied);
    painted.setDevicePixelRatio(ratio);
    painted.fill(Qt::transparent);
    {
        QPainter p(&painted);
        // Moved right and down by the reach so that the shadow's left and top sides are not cut
        // off by the canvas. The reach is in pixels and the painter works in points, hence the
        // division.
        SoftShadow::paintRoundedRect(p, c.rect.translated(QPointF(reach, reach) / ratio), c.corner, c.blur, {},
                                     Qt::black);
    }

    // The mask has no device pixel ratio and is just as large as the shape, so the path is drawn
    // in pixels from (0, 0) with the corner scaled to match.
    QImage mask(device.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(QRectF(QPointF(), device.size()), c.corner * ratio), Qt::black);
    }
    const QImage direct = SoftShadow::blurred(mask, c.blur * ratio);

    int worst = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            // The direct image's pixel (0, 0) lies at the device rect's corner, which was moved
            // by the reach and then back by it.
            const int dx = x - device.left();
            const int dy = y - device.top();
            // The blurred image holds one byte per pixel, its alpha, so the column can index the
            // line directly. Past its edges the painted shadow has to be empty.
            const int expected = direct.rect().contains(dx, dy) ? direct.constScanLine(dy)[dx] : 0;
            worst = std::max(worst, std::abs(qAlpha(painted.pixel(x, y)) - expected));
        }
    }
    return worst;
}

TEST(SoftShadow, PatchesEqualADirectBlurOfTheWholeShape)
{
    const ShapeCase cases[] = {
        {"card at rest", {10, 10, 150, 190}, 14, 3, 1},
        {"card hovered", {10, 10, 150, 190}, 14, 16, 1},
        {"card hovered 2x", {10, 10, 150, 190}, 14, 16, 2},
        {"row hovered (short side kept)", {4, 6, 335, 40}, 12, 14, 1},
        {"row hovered 2x", {4, 6, 335, 40}, 12, 14, 2},
        {"small square (nothing stretches)", {3, 3, 24, 24}, 6, 8, 2},
        {"square corners", {5, 5, 120, 90}, 0, 6, 1},
        {"capsule", {5, 5, 160, 22}, 11, 4, 2},
        {"wide card (several middle runs)", {10, 10, 700, 300}, 14, 16, 1},
    };
    // One step of 255 is left for rounding; a seam between two patches or a wrongly stretched run
    // would differ by more.
    for (const ShapeCase& c : cases)
        EXPECT_LE(largestDifference(c), 1) << c.name;
}

TEST(SoftShadow, CardsOfEverySizeShareTheirPatches)
{
    QImage image(800, 800, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    SoftShadow::paintRoundedRect(p, QRectF(50, 50, 180, 240), 13, 15, {0, 5}, QColor(0, 0, 0, 90));
    // The first card has filled the cache for this corner and blur. The count is taken now because
    // earlier tests may have left patches of their own.
    const int patches = SoftShadow::cachedPatches();
    // 43 sizes, from 180 by 240 up to 474 by 534. An unchanged count shows that the patches do not
    // depend on the card's size.
    for (int grow = 0; grow < 300; grow += 7)
        SoftShadow::paintRoundedRect(p, QRectF(50, 50, 180 + grow, 240 + grow), 13, 15, {0, 5}, QColor(0, 0, 0, 90));
    EXPECT_EQ(SoftShadow::cachedPatches(), patches);
}

TEST(SoftShadow, TintsAtDrawTimeAndStaysWithinItsReach)
{
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF rect(100, 100, 100, 100);
    {
        QPainter p(&image);
        SoftShadow::paintRoundedRect(p, rect, 10, 12, {0, 6}, QColor(0x34, 0xB8, 0x4A, 128));
    }
    // Under the middle of the shape: the colour at the colour's own opacity.
    const QRgb centre = image.pixel(150, 156);
    EXPECT_NEAR(qAlpha(centre), 128, 1);
    // The image stores colours multiplied by their alpha, so they are divided back first. At half
    // opacity that costs some precision, hence the tolerance of 2.
    EXPECT_NEAR(qRed(qUnpremultiply(centre)), 0x34, 2);
    EXPECT_NEAR(qGreen(qUnpremultiply(centre)), 0xB8, 2);
    // Nothing beyond the margins the shadow asks for.
    const QMarginsF m = SoftShadow::margins(12, {0, 6});
    // Rounded outwards, so a pixel the margins cover only in part may still hold some shadow.
    const QRect reach = rect.marginsAdded(m).toAlignedRect();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!reach.contains(x, y)) {
                // ASSERT stops at the first stray pixel, where EXPECT would report every one of
                // them.
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
            }
        }
    }
    // The shadow spreads past the shape on every side, further below (the offset).
    EXPECT_GT(qAlpha(image.pixel(150, 203)), qAlpha(image.pixel(150, 97)));
    EXPECT_GT(qAlpha(image.pixel(97, 150)), 0);
}

TEST(SoftShadow, WhatAnOpaqueShapeCoversIsLeftOut)
{
    for (const qreal ratio : {1.0, 2.0}) {
        const QRectF rect(40, 40, 160, 170);
        QImage full((QSizeF(260, 280) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        full.setDevicePixelRatio(ratio);
        full.fill(Qt::transparent);
        // A copy of the cleared image, ratio included. Painting on one does not touch the other.
        QImage covered = full;
        {
            QPainter p(&full);
            SoftShadow::paintRoundedRect(p, rect, 14, 16, {0, 6}, QColor(0, 0, 0, 51));
        }
        {
            QPainter p(&covered);
            // The last argument names the opaque shape, with its corner, that will lie on top; the
            // rest is the same as for the full shadow.
            SoftShadow::paintRoundedRect(p, rect, 14, 16, {0, 6}, QColor(0, 0, 0, 51), {rect, 14});
        }
        const QPainterPath shape = continuousRoundedRect(rect, 14);
        int leftOut = 0;
        for (int y = 0; y < full.height(); ++y) {
            for (int x = 0; x < full.width(); ++x) {
                // The middle of the pixel in points, since the shape is in points: pixel 81 at
                // ratio 2 is at 40.75.
                const QPointF at = QPointF(x + 0.5, y + 0.5) / ratio;
                if (shape.contains(at)) {
                    // Under the shape the two may differ, and each differing pixel adds one to the
                    // count.
                    leftOut += full.pixel(x, y) != covered.pixel(x, y);
                    continue;
                }
                // Outside the shape nothing changes.
                ASSERT_EQ(full.pixel(x, y), covered.pixel(x, y)) << x << "," << y << " @" << ratio;
            }
        }
        // Most of what lies under the shape is not drawn at all.
        EXPECT_GT(leftOut, rect.width() * rect.height() * ratio * ratio / 2);
    }
}

TEST(SoftShadow, TheRimLeftOutAtLowOpacityWouldNotShow)
{
    for (const qreal ratio : {1.0, 2.0}) {
        const QRectF rect(40, 40, 120, 90);
        const QSize size = (QSizeF(220, 190) * ratio).toSize();
        // At full strength: every row of the rim that has any alpha is drawn.
        QImage strong(size, QImage::Format_ARGB32_Premultiplied);
        strong.setDevicePixelRatio(ratio);
        strong.fill(Qt::transparent);
        {
            QPainter p(&strong);
            SoftShadow::paintRoundedRect(p, rect, 12, 16, {0, 6}, Qt::black);
        }
        // The full-strength shadow is faded to 0.2 only as it is drawn here, so whatever rim it
        // has is still part of the reference.
        QImage reference(size, QImage::Format_ARGB32_Premultiplied);
        reference.setDevicePixelRatio(ratio);
        reference.fill(Qt::white);
        {
            QPainter p(&reference);
            p.setOpacity(0.2);
            p.drawImage(QPointF(), strong);
        }
        QImage faint(size, QImage::Format_ARGB32_Premultiplied);
        faint.setDevicePixelRatio(ratio);
        faint.fill(Qt::white);
        {
            QPainter p(&faint);
            // The same opacity, but known to the shadow painter beforehand, which may then leave
            // out rows too faint to see.
            SoftShadow::paintRoundedRect(p, rect, 12, 16, {0, 6}, QColor::fromRgbF(0, 0, 0, 0.2));
        }
        int worst = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                worst = std::max(worst, std::abs(qRed(reference.pixel(x, y)) - qRed(faint.pixel(x, y))));
        }
        // Both are greys on white, so the red channel stands for all three. What was left out may
        // change a pixel by one step at most.
        EXPECT_LE(worst, 1) << ratio;
    }
}

// A shadow drawn on a grey ground at a painter opacity, offset by a fraction of a pixel.
QImage drawnAt(const QRectF& rect, qreal blur, const QColor& colour, qreal painterOpacity, qreal ratio)
{
    // The ground is opaque, so the pictures compared are the blended result and not the shadow's
    // own alpha.
    QImage image((QSizeF(rect.right() + 60, rect.bottom() + 60) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(0xF6, 0xF6, 0xF7));
    QPainter p(&image);
    p.setOpacity(painterOpacity);
    SoftShadow::paintRoundedRect(p, rect, 14, blur, {0, 6}, colour, {rect, 14});
    return image;
}

TEST(SoftShadow, DrawnAgainAtTheSameOpacityComesOutTheSame)
{
    struct Case {
        const char* name;
        QColor colour;
        qreal painterOpacity;
        qreal ratio;
    };
    const Case cases[] = {
        {"hover shadow 2x", QColor::fromRgbF(0, 0, 0, 0.2), 1, 2},
        {"faint rest shadow", QColor::fromRgbF(0, 0, 0, 0.035), 1, 1},
        {"green glow under a faded painter", QColor(0x34, 0xB8, 0x4A, 200), 0.6, 2},
    };
    for (const Case& c : cases) {
        // At ratio 2 the top edge is at 60.5 device pixels, and at ratio 1 both edges fall between
        // pixels, so a copy placed on whole pixels would show.
        const QRectF rect(30.5, 30.25, 160, 170);
        // The first drawing at an opacity goes straight through; later ones may take a copy.
        const QImage first = drawnAt(rect, 16, c.colour, c.painterOpacity, c.ratio);
        for (int again = 0; again < 3; ++again)
            ASSERT_EQ(drawnAt(rect, 16, c.colour, c.painterOpacity, c.ratio), first) << c.name << " " << again;
    }
}

TEST(SoftShadow, ShadowsOfManyKindsKeepTheirOwnTints)
{
    // Enough kinds for the caches to grow and move what they hold; each must still draw as it
    // did when it was the only one.
    const auto draw = [](int kind) {
        QImage image(140, 140, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        // The 60 kinds are 20 corners with 3 blurs each, no two alike: kind 45 has the corner 7
        // and the blur 4.
        SoftShadow::paintRoundedRect(p, QRectF(30, 30, 80, 80), 2 + kind % 20, 2 + kind / 20, {0, 2},
                                     QColor(0, 0, 0, 160));
        return image;
    };
    std::vector<QImage> alone;
    for (int kind = 0; kind < 60; ++kind)
        alone.push_back(draw(kind));
    // Counted when every kind has been drawn once, so the second round may add nothing.
    const int tints = SoftShadow::cachedTints();
    // By now all the kinds have been through the caches, so a tint mixed up with another kind's
    // would show as a different picture.
    for (int kind = 0; kind < 60; ++kind)
        EXPECT_EQ(draw(kind), alone[size_t(kind)]) << kind;
    // Found again, not made again.
    EXPECT_EQ(SoftShadow::cachedTints(), tints);
}

TEST(SoftShadow, CirclesAreRoundAndTransparentColoursDrawNothing)
{
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        SoftShadow::paintCircle(p, {60, 60}, 20, 10, {}, QColor(0, 0, 0, 0));
    }
    // With a fully transparent colour the image stays clear, so the black circle below can be
    // drawn on the same one.
    EXPECT_EQ(qAlpha(image.pixel(60, 60)), 0);
    {
        QPainter p(&image);
        SoftShadow::paintCircle(p, {60, 60}, 20, 10, {}, Qt::black);
    }
    // Equal at equal distances across and along the diagonal.
    const int along = qAlpha(image.pixel(60 + 24, 60));
    // 17 across and 17 down is about 24.04 from the middle, nearly the 24 of the other probe. Both
    // lie some 4 beyond the circle's radius of 20, where the shadow fades.
    const int diagonal = qAlpha(image.pixel(60 + 17, 60 + 17));
    EXPECT_GT(along, 0);
    // The tolerance covers the small difference in distance and the pixel grid, in a zone where
    // alpha changes quickly.
    EXPECT_NEAR(along, diagonal, 6);
}

} // namespace

/*
 * Checks the glyph set by rendering names to images and measuring the pixels: size, colour, extent
 * and amount of ink. The list of names below is compared with the set itself and then drives the
 * rendering test, so a new glyph must be entered there too. Further tests look at the
 * pixel-snapped grid, cut-out marks, stroke weights, caching and unknown names.
 */
#include "ui/kit/Glyphs.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace {

const QStringList expectedNames{"slash.circle",
                                "magnifyingglass",
                                "xmark",
                                "xmark.circle.fill",
                                "square.grid.2x2",
                                "square.grid.3x3",
                                "list.bullet",
                                "rectangle.split.3x1",
                                "chart.pie",
                                "gearshape",
                                "gearshape.fill",
                                "plus",
                                "arrow.clockwise",
                                "arrow.up.arrow.down",
                                "folder",
                                "folder.fill",
                                "eject.fill",
                                "externaldrive",
                                "externaldrive.badge.plus",
                                "internaldrive",
                                "chevron.down",
                                "chevron.left",
                                "chevron.right",
                                "ellipsis",
                                "checkmark",
                                "exclamationmark",
                                "archivebox",
                                "calendar",
                                "doc.fill",
                                "doc.text",
                                "doc.text.magnifyingglass",
                                "doc.on.doc",
                                "square.on.square",
                                "note.text",
                                "questionmark.circle.fill",
                                "questionmark.folder",
                                "trash",
                                "photo",
                                "photo.on.rectangle.angled",
                                "film",
                                "waveform",
                                "circle.lefthalf.filled"};

// Sums the alpha of the pixels, so 255 stands for one opaque pixel and two half covered ones count
// about the same.
int coverage(const QImage& image)
{
    int sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    }
    return sum;
}

TEST(Glyphs, EveryNameHasItsDrawing)
{
    QStringList names = Glyphs::names();
    QStringList expected = expectedNames;
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
}

TEST(Glyphs, EveryGlyphRendersInOneColourFillingItsSquare)
{
    const QColor colour(0x3B, 0x7A, 0x00);
    for (const QString& name : expectedNames) {
        for (const qreal ratio : {1.0, 2.0}) {
            for (const qreal size : {9.0, 12.5, 17.0}) {
                const QImage image = Glyphs::image(name, size, ratio, colour);
                ASSERT_FALSE(image.isNull()) << qPrintable(name);
                // A fractional size is rounded up to whole pixels: 12.5 points at 1x give 13, at
                // 2x exactly 25.
                EXPECT_EQ(image.width(), int(std::ceil(size * ratio))) << qPrintable(name);
                EXPECT_EQ(image.height(), image.width());
                EXPECT_EQ(image.devicePixelRatio(), ratio);
                // A low bar against blank drawings: 17 points at 2x need more than 255 * 34 / 2 =
                // 4335, the ink of 17 opaque pixels.
                EXPECT_GT(coverage(image), 255 * size * ratio / 2) << qPrintable(name) << " " << size;
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        const QRgb p = image.pixel(x, y);
                        // Faint pixels cannot be judged by colour. Their premultiplied channels
                        // hold few steps, and at alpha 64 one step already becomes about 255 / 64
                        // = 4 after unpremultiplying, which is the tolerance below.
                        if (qAlpha(p) < 64)
                            continue;
                        const QRgb c = qUnpremultiply(p);
                        ASSERT_NEAR(qRed(c), 0x3B, 4) << qPrintable(name);
                        ASSERT_NEAR(qGreen(c), 0x7A, 4) << qPrintable(name);
                        ASSERT_NEAR(qBlue(c), 0x00, 4) << qPrintable(name);
                    }
                }
            }
        }
        // The drawing reaches across most of its square.
        const QImage big = Glyphs::image(name, 48, 1, Qt::black);
        // Grows from an empty rectangle to the bounds of the touched pixels. The longer side alone
        // must reach 30 of 48, since a flat or narrow glyph fills just one direction.
        QRect used;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 48; ++x) {
                if (qAlpha(big.pixel(x, y)) > 0)
                    used |= QRect(x, y, 1, 1);
            }
        }
        EXPECT_GE(std::max(used.width(), used.height()), 30) << qPrintable(name);
    }
}

// The small grid of the size control, 9 pt at 1x: whole pixels only, nine squares of equal size
// that neither touch nor blur; at 2x the drawing has room and is drawn as it is.
TEST(Glyphs, TheSmallGridIsDrawnOnThePixelGridAtOneX)
{
    const QColor colour(0x6B, 0x6B, 0x70);
    // snapped marks the cases that must use whole pixels; the last has 9 * 2 = 18 pixels and must
    // show partly covered ones instead.
    const struct {
        qreal size, ratio;
        bool snapped;
    } cases[] = {{9, 1, true}, {10, 1, true}, {11, 1, true}, {9, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size * c.ratio);
        const QImage image = Glyphs::image(QStringLiteral("square.grid.3x3"), c.size, c.ratio, colour);
        int partial = 0;
        QList<QRect> squares;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int a = qAlpha(image.pixel(x, y));
                if (a > 0 && a < 255)
                    ++partial;
                if (a != 255)
                    continue;
                ASSERT_EQ(qUnpremultiply(image.pixel(x, y)) & 0xFFFFFF, colour.rgb() & 0xFFFFFF);
                // Joined to the square it touches on the left or above, else a new one.
                const QRect dot(x, y, 1, 1);
                // Growing the rectangle by one pixel to the right and down is enough, because the
                // scan runs left to right and top to bottom. A square begun at (1, 1) takes in (2,
                // 1), but (3, 1) starts a new one if (2, 1) was empty. Squares without a gap would
                // merge, and the count would miss nine.
                auto found = std::find_if(squares.begin(), squares.end(), [&](const QRect& s) {
                    return s.adjusted(0, 0, 1, 1).intersects(dot);
                });
                if (found != squares.end())
                    *found |= dot;
                else
                    squares.append(dot);
            }
        }
        if (!c.snapped) {
            EXPECT_GT(partial, 0);
            continue;
        }
        EXPECT_EQ(partial, 0);
        ASSERT_EQ(squares.size(), 9);
        for (const QRect& s : squares) {
            EXPECT_EQ(s.size(), squares.first().size());
            EXPECT_EQ(s.width(), s.height());
            // Even 9 pixels have room for this: three squares of 2 and two gaps of 1 take 8.
            EXPECT_GE(s.width(), 2);
        }
        // The grid is centred within a pixel.
        const QRect all = std::accumulate(squares.begin(), squares.end(), QRect(), std::bit_or<>());
        // right() is the last column inside, hence the - 1. On 9 pixels a grid from 0 to 7 has
        // margins of 0 and 1, and that odd pixel is allowed.
        EXPECT_LE(std::abs(all.left() - (image.width() - 1 - all.right())), 1);
        EXPECT_LE(std::abs(all.top() - (image.height() - 1 - all.bottom())), 1);
    }
}

TEST(Glyphs, FilledGlyphsCutTheirInnerMarksOut)
{
    const QImage image = Glyphs::image(QStringLiteral("xmark.circle.fill"), 48, 1, Qt::black);
    // The circle is solid beside the cross and open along it.
    EXPECT_EQ(qAlpha(image.pixel(24, 8)), 255);
    // The two strokes of the cross meet here, so the fill must be almost gone; a little alpha is
    // tolerated.
    EXPECT_LT(qAlpha(image.pixel(24, 24)), 40);
}

TEST(Glyphs, HeavierWeightsDrawThickerOutlines)
{
    EXPECT_LT(Glyphs::strokeWidth(QFont::Light), Glyphs::strokeWidth(QFont::Normal));
    EXPECT_LT(Glyphs::strokeWidth(QFont::Normal), Glyphs::strokeWidth(QFont::Bold));
    const int regular = coverage(Glyphs::image(QStringLiteral("xmark"), 34, 1, Qt::black, QFont::Normal));
    const int bold = coverage(Glyphs::image(QStringLiteral("xmark"), 34, 1, Qt::black, QFont::Bold));
    // Bold needs over a quarter more ink, so a weight that changes strokeWidth() but not the
    // picture fails here.
    EXPECT_GT(bold, regular * 5 / 4);
}

// QImage copies that share their data have the same cacheKey(), so equal keys mean that the stored
// picture was handed back and not drawn again. A change of colour, weight or ratio must lead to
// another picture.
TEST(Glyphs, CachedPerNameWeightSizeAndColour)
{
    const QImage a = Glyphs::image(QStringLiteral("folder"), 17, 2, Qt::red);
    EXPECT_EQ(Glyphs::image(QStringLiteral("folder"), 17, 2, Qt::red).cacheKey(), a.cacheKey());
    EXPECT_NE(Glyphs::image(QStringLiteral("folder"), 17, 2, Qt::blue).cacheKey(), a.cacheKey());
    EXPECT_NE(Glyphs::image(QStringLiteral("folder"), 17, 2, Qt::red, QFont::Bold).cacheKey(), a.cacheKey());
    EXPECT_NE(Glyphs::image(QStringLiteral("folder"), 17, 1, Qt::red).cacheKey(), a.cacheKey());
}

TEST(Glyphs, UnknownNamesDrawNothing)
{
    EXPECT_FALSE(Glyphs::exists(QStringLiteral("apple.logo")));
    EXPECT_FALSE(Glyphs::exists(QString()));
    EXPECT_TRUE(Glyphs::image(QStringLiteral("apple.logo"), 17, 1, Qt::black).isNull());
    EXPECT_TRUE(Glyphs::image(QStringLiteral("../icons/cairnkeeper"), 17, 1, Qt::black).isNull());
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&image);
        Glyphs::paint(p, QRectF(0, 0, 20, 20), QStringLiteral("apple.logo"), Qt::black);
    }
    EXPECT_EQ(coverage(image), 0);
    {
        QPainter p(&image);
        // The same call with a known name leaves ink, which shows that the blank result above came
        // from the name.
        Glyphs::paint(p, QRectF(0, 0, 20, 20), QStringLiteral("plus"), Qt::black);
    }
    EXPECT_GT(coverage(image), 0);
}

} // namespace

/*
 * Checks how a figure tile fits its value into a given width, how blank tiles fill up a row, and
 * what a tile reports as its size and accessible text. Widths are measured with the font the tile
 * itself returns, so the expectations hold whatever font is installed. The blank tiles are checked
 * by drawing the row into a transparent image and counting the pixels that were touched.
 */
#include "ui/insights/FigureTile.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/Tile.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Only the value and the fraction vary between tests. Without a fraction the tile has no bar,
// which makes it less tall.
FigureTile::Content figure(const QString& value, std::optional<double> fraction = std::nullopt)
{
    return {QStringLiteral("externaldrive"), QStringLiteral("Drives"), value, QStringLiteral("3 connected"), fraction};
}

TEST(FigureTile, AValueThatFitsKeepsItsSize)
{
    const FigureTile::FittedValue fitted = FigureTile::fitValue(QStringLiteral("12"), 118);
    EXPECT_EQ(fitted.text, "12");
    EXPECT_DOUBLE_EQ(fitted.pixels, FigureTile::valueSize);
}

TEST(FigureTile, AWideValueShrinksToSeventyPercentThenIsCut)
{
    const QString value = QStringLiteral("1,234,567,890");
    // A width of a million lets the value keep its full size, so this measures its natural width,
    // from which the tighter widths below are derived.
    const qreal full = QFontMetricsF(FigureTile::fitValue(value, 1e6).font).horizontalAdvance(value);

    // A little too wide: shrunk just enough, nothing cut.
    const FigureTile::FittedValue shrunk = FigureTile::fitValue(value, full * 0.85);
    EXPECT_EQ(shrunk.text, value);
    EXPECT_LT(shrunk.pixels, FigureTile::valueSize);
    EXPECT_GT(shrunk.pixels, FigureTile::valueSize * FigureTile::smallestValueScale);
    EXPECT_LE(QFontMetricsF(shrunk.font).horizontalAdvance(shrunk.text), full * 0.85);

    // Far too wide: at 70 % and cut with an ellipsis.
    const FigureTile::FittedValue cut = FigureTile::fitValue(value, full * 0.4);
    EXPECT_DOUBLE_EQ(cut.pixels, FigureTile::valueSize * FigureTile::smallestValueScale);
    EXPECT_TRUE(cut.text.endsWith(QChar(0x2026))) << cut.text.toStdString();
    EXPECT_LE(QFontMetricsF(cut.font).horizontalAdvance(cut.text), full * 0.4);
}

// Counts the pixels that are not fully transparent. QRect's bottom and right belong to the
// rectangle, hence <=. The area must lie inside the image.
int paintedPixels(const QImage& image, const QRect& area)
{
    int painted = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0;
    return painted;
}

TEST(FigureTile, BlankTilesPadARowAtEqualWidthAndPaintNothing)
{
    FigureTileGrid row;
    // Together with rendering only the children, this keeps the row's own background out of the
    // image, so a painted pixel comes from a tile.
    row.setAttribute(Qt::WA_NoSystemBackground);
    auto* first = new FigureTile(figure(QStringLiteral("1,204"), 0.4));
    auto* second = new FigureTile(figure(QStringLiteral("88"), 0.1));
    auto* blankA = FigureTile::blank();
    auto* blankB = FigureTile::blank();
    row.addRow({first, second, blankA, blankB});
    EXPECT_EQ(row.tiles().size(), 4u);
    row.resize(900, row.sizeHint().height());
    row.show();
    QApplication::processEvents();

    EXPECT_TRUE(blankA->isVisible());
    EXPECT_TRUE(blankA->isBlank());
    EXPECT_FALSE(first->isBlank());
    // One pixel of tolerance, as whole-pixel widths need not share the room out evenly.
    for (FigureTile* tile : {second, blankA, blankB})
        EXPECT_NEAR(tile->width(), first->width(), 1);
    EXPECT_GE(first->width(), FigureTile::minimumWidth);
    EXPECT_EQ(blankA->height(), first->height());

    QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The blanks show neither card nor shadow: their room is as empty as the row around them.
    const QMarginsF reach = Tile::margins();
    const QRect blankRoom = blankA->geometry().united(blankB->geometry());
    // The left edge moves in by the tile margin and two pixels more, because the shadow of the
    // figure next door may reach into the blanks' room. The width shrinks by as much, so the right
    // edge stays.
    const QRect clear(blankRoom.left() + int(reach.left()) + 2, blankRoom.top(),
                      blankRoom.width() - int(reach.left()) - 2, blankRoom.height());
    EXPECT_EQ(paintedPixels(image, clear), 0);
    // The counterpart of the check above: an image in which nothing was drawn would pass that one
    // but not this.
    EXPECT_GT(paintedPixels(image, first->geometry()), first->width() * first->height() / 2);
}

TEST(FigureTile, TheBarAddsItsLineAndTheTileTellsWhatItShows)
{
    FigureTile plain(figure(QStringLiteral("12")));
    FigureTile barred(figure(QStringLiteral("12"), 0.5));
    EXPECT_GT(barred.sizeHint().height(), plain.sizeHint().height());
    EXPECT_EQ(plain.sizeHint().width(), int(FigureTile::minimumWidth));
    EXPECT_EQ(plain.accessibleName(), "Drives");
    EXPECT_EQ(plain.accessibleDescription(), "12, 3 connected");
    // A blank tile has no parent here, so the test has to free it.
    const std::unique_ptr<FigureTile> blank(FigureTile::blank());
    EXPECT_TRUE(blank->accessibleName().isEmpty());
}

} // namespace

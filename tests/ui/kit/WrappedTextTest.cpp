#include "ui/kit/Fonts.h"
#include "ui/kit/WrappedText.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Lines already asked for are kept; a change of any input gives the lines of the new inputs,
// never those kept for others.
TEST(WrappedText, LinesFollowEveryInputWhenAskedAgain)
{
    const QString text = QStringLiteral("Last scan 3 minutes ago, 12,345 files on a drive with a long name");
    const QFont regular = Theme::font(10);
    QFont bigger = regular;
    bigger.setPixelSize(20);
    const qreal wide = QFontMetricsF(regular).horizontalAdvance(text) + 10;

    const QStringList one = WrappedText::lines(text, regular, wide, 0);
    ASSERT_EQ(one, QStringList{text});
    // Another width, another font, another limit: each wraps afresh.
    const QStringList narrow = WrappedText::lines(text, regular, wide / 3, 0);
    EXPECT_GE(narrow.size(), 3);
    EXPECT_EQ(narrow.join(QLatin1Char(' ')), text);
    const QStringList big = WrappedText::lines(text, bigger, wide, 0);
    EXPECT_EQ(big.size(), 2);
    EXPECT_EQ(big.join(QLatin1Char(' ')), text);
    const QStringList cut = WrappedText::lines(text, regular, wide / 3, 2);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_EQ(cut[0], narrow[0]);
    EXPECT_TRUE(cut[1].endsWith(QChar(0x2026)));
    // Another text of the same length at the same width and font: one word, cut anywhere.
    QString other = text;
    other.replace(QLatin1Char(' '), QLatin1Char('_'));
    const QStringList word = WrappedText::lines(other, regular, wide / 3, 0);
    EXPECT_NE(word, narrow);
    EXPECT_EQ(word.join(QString()), other);

    // Asked again, each gives what it gave.
    EXPECT_EQ(WrappedText::lines(text, regular, wide, 0), one);
    EXPECT_EQ(WrappedText::lines(text, regular, wide / 3, 0), narrow);
    EXPECT_EQ(WrappedText::lines(text, bigger, wide, 0), big);
    EXPECT_EQ(WrappedText::height(text, bigger, wide, 0), 2 * QFontMetricsF(bigger).height());
    EXPECT_TRUE(WrappedText::lines(QString(), regular, wide, 0).isEmpty());
}

// Lines aligned to the trailing edge each end at the rect's right side, however long they are.
TEST(WrappedText, TrailingLinesEndAtTheRightEdge)
{
    const QFont font = Theme::font(11);
    const QString text = QStringLiteral("Wednesday 4 June 2025 at 11:20 in the morning of a long day");
    const qreal width = QFontMetricsF(font).horizontalAdvance(text) / 1.6;
    QImage image(int(width) + 40, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        WrappedText::paintFromTop(painter, QRectF(20, 0, width, 80), text, font, Qt::black, 2, Qt::AlignRight);
    }
    const QStringList shown = WrappedText::lines(text, font, width, 2);
    ASSERT_EQ(shown.size(), 2);
    const int lineHeight = int(QFontMetricsF(font).height());
    for (int line = 0; line < 2; ++line) {
        int left = image.width(), right = -1;
        for (int y = line * lineHeight; y < (line + 1) * lineHeight; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        EXPECT_GE(right, int(20 + width) - 3) << "line " << line;
        EXPECT_LE(right, int(20 + width) + 1) << "line " << line;
        EXPECT_GT(left, 20) << "line " << line;
    }
}

} // namespace

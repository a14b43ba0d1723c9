#include "ui/kit/Fonts.h"
#include "ui/kit/WrappedText.h"

#include <QFontMetricsF>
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

} // namespace

#include "ui/kit/Fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

TEST(Fonts, SizesAreLogicalPixels)
{
    EXPECT_EQ(Theme::font(13).pixelSize(), 13);
    EXPECT_EQ(QFontInfo(Theme::font(13)).pixelSize(), 13);
    EXPECT_EQ(Theme::font(13).family(), QApplication::font().family());
    // A zoomed size asks for its fraction; the font engine draws the nearest whole pixel size.
    EXPECT_NEAR(Theme::font(10.4).pointSizeF() * 96 / 72, 10.4, 1e-6);
    EXPECT_EQ(QFontInfo(Theme::font(10.4)).pixelSize(), 10);
    EXPECT_EQ(QFontInfo(Theme::font(10.6)).pixelSize(), 11);
    EXPECT_EQ(Theme::titleFont().pixelSize(), 16);
    EXPECT_EQ(Theme::titleFont().weight(), QFont::Bold);
}

struct WeightCase {
    QFont::Weight asked;
    QFont::Weight drawn;
};

TEST(Fonts, WeightsTheFamilyLacksFallToItsNearestFace)
{
    ASSERT_EQ(QApplication::font().family(), QStringLiteral("DejaVu Sans")); // set by the test main
    const WeightCase cases[] = {
        {QFont::Normal, QFont::Normal},
        {QFont::Medium, QFont::Normal},
        {QFont::DemiBold, QFont::Bold},
        {QFont::Bold, QFont::Bold},
    };
    for (const WeightCase& c : cases) {
        const QFont font = Theme::font(13, c.asked);
        EXPECT_EQ(font.weight(), c.drawn) << int(c.asked);
        EXPECT_EQ(QFontInfo(font).weight(), c.drawn) << int(c.asked);
    }
}

// A desktop without a platform theme hands Qt the generic family, which lists only a regular face
// of its own; the heavy weights are still drawn heavy, by the family fontconfig gives for it.
TEST(Fonts, HeavyWeightsStayHeavyUnderTheGenericFamily)
{
    const QFont before = QApplication::font();
    QFont generic(QStringLiteral("Sans Serif"));
    generic.setPixelSize(13);
    QApplication::setFont(generic);
    ASSERT_EQ(QApplication::font().family(), QStringLiteral("Sans Serif"));
    const WeightCase cases[] = {
        {QFont::Normal, QFont::Normal},
        {QFont::DemiBold, QFont::Bold},
        {QFont::Bold, QFont::Bold},
    };
    for (const WeightCase& c : cases) {
        const QFont font = Theme::font(13, c.asked);
        EXPECT_EQ(font.family(), QStringLiteral("Sans Serif")) << int(c.asked);
        EXPECT_EQ(QFontInfo(font).weight(), c.drawn) << int(c.asked);
    }
    EXPECT_GT(QFontInfo(Theme::font(13, QFont::DemiBold)).weight(), 400);
    QApplication::setFont(before);
}

TEST(Fonts, EqualDigitsKeepAFamilyWhoseDigitsShareOneAdvance)
{
    const QFont equal = Theme::font(12, QFont::Normal, Theme::Digits::equal);
    EXPECT_TRUE(Theme::hasEqualDigits(equal));
    EXPECT_EQ(equal.pixelSize(), 12);
    // The desktop's family here is DejaVu Sans, whose digits are equal: it stays.
    EXPECT_EQ(equal.family(), QApplication::font().family());
}

TEST(Fonts, ProportionalDigitsFallToDejaVuSans)
{
    // Any installed family with proportional digits stands for a desktop family that has them.
    QString proportional;
    for (const QString& family : QFontDatabase::families()) {
        QFont probe(family);
        probe.setPixelSize(64);
        if (QFontInfo(probe).family() == family && !Theme::hasEqualDigits(probe)) {
            proportional = family;
            break;
        }
    }
    if (proportional.isEmpty())
        GTEST_SKIP() << "no font with proportional digits is installed";
    const QFont before = QApplication::font();
    QApplication::setFont(QFont(proportional));
    const QFont equal = Theme::font(12, QFont::Normal, Theme::Digits::equal);
    QApplication::setFont(before);
    EXPECT_EQ(equal.family(), Theme::equalDigitsFamily());
    EXPECT_TRUE(Theme::hasEqualDigits(equal));
}

} // namespace

// A figure fitted to a width: whole at its size, then whole in a smaller font, and cut with "…"
// only at the least size.

#include "ui/kit/Fonts.h"
#include "ui/kit/ShrunkText.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

TEST(ShrunkText, AFigureShrinksBeforeItIsCutAndNeverRunsPastItsWidth)
{
    const QFont font = Theme::font(18, QFont::DemiBold, Theme::Digits::equal);
    const QString figure = QStringLiteral("1,234,567.89 TB");
    // The widths below are parts of the figure's measured width, so the cases hold with whatever
    // font the machine has.
    const qreal whole = QFontMetricsF(font).horizontalAdvance(figure);
    struct Case {
        const char* what;
        qreal width;
        bool shrunk;
        bool cut;
    };
    // The least scale passed below is 0.7. Widths of 0.9 and 0.8 can be met by a smaller font
    // alone, while 0.5 cannot, so the text has to be cut as well.
    const Case cases[] = {
        {"room to spare", whole + 10, false, false},
        {"exactly its width", whole, false, false},
        {"a little short", whole * 0.9, true, false},
        {"a fifth short", whole * 0.8, true, false},
        {"shorter than the least size allows", whole * 0.5, true, true},
        {"no room", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShrunkText::Fit fit = ShrunkText::fit(figure, font, c.width, 0.7);
        // Measured anew with the returned font and text, so the fit is not taken on its own word.
        EXPECT_LE(QFontMetricsF(fit.font).horizontalAdvance(fit.text), c.width);
        EXPECT_EQ(fit.scale < 1, c.shrunk);
        EXPECT_GE(fit.scale, 0.7);
        EXPECT_EQ(fit.text != figure, c.cut) << fit.text.toStdString();
        if (c.cut) {
            EXPECT_DOUBLE_EQ(fit.scale, 0.7);
        }
        if (!c.shrunk) {
            EXPECT_EQ(fit.font, font);
        } else {
            // QFontInfo tells the size of the font really used, so the smaller scale must have
            // reached the font.
            EXPECT_LT(QFontInfo(fit.font).pixelSize(), QFontInfo(font).pixelSize());
        }
        // At width 0 not even the "…" fits, so only the checks above apply.
        if (c.cut && c.width > 0) {
            EXPECT_TRUE(fit.text.endsWith(QChar(0x2026))) << fit.text.toStdString();
        }
    }
}

} // namespace

#include "ui/kit/CardDrawings.h"
#include "ui/kit/IconDrawings.h"
#include "ui/kit/ThemeColors.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const IconStyle cardStyles[] = {IconStyle::sandiskSSD, IconStyle::sd,        IconStyle::microSD, IconStyle::cf,
                                IconStyle::cfast,      IconStyle::cfexpress, IconStyle::xqd,     IconStyle::p2};

const QColor rose(0xE2, 0x64, 0x5E);

QImage render(IconStyle style, qreal s, std::optional<QColor> tint = std::nullopt, QColor background = Qt::white)
{
    QImage image(qRound(s), qRound(s), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    IconDrawings::draw(p, style, {QRectF(0, 0, s, s), tint, false, background});
    return image;
}

QColor at(const QImage& image, QPointF p)
{
    return image.pixelColor(int(p.x()), int(p.y()));
}

::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance)
{
    const int d = std::max({std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
                            std::abs(actual.blue() - expected.blue()), std::abs(actual.alpha() - expected.alpha())});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.name(QColor::HexArgb).toStdString() << " is not within " << tolerance
                                         << " of " << expected.name(QColor::HexArgb).toStdString();
}

TEST(CardDrawings, FillTheirEntriesOfTheTable)
{
    for (const IconStyle style : cardStyles) {
        EXPECT_TRUE(CardDrawings::draws(style)) << style.rawValue();
        EXPECT_NE(IconDrawings::of(style), nullptr) << style.rawValue();
    }
    EXPECT_FALSE(CardDrawings::draws(IconStyle::t7));
    EXPECT_FALSE(CardDrawings::box(IconStyle::auto_, 28).isValid());
}

TEST(CardDrawings, BoxSizes)
{
    // microSD is 0.733 of its height wide, not a round fraction of s.
    EXPECT_NEAR(CardDrawings::box(IconStyle::microSD, 100).width(), 41.048, 1e-9);
    EXPECT_NEAR(CardDrawings::box(IconStyle::microSD, 1).width() / CardDrawings::box(IconStyle::microSD, 1).height(),
                0.733, 1e-9);
    EXPECT_EQ(CardDrawings::box(IconStyle::sd, 100), QSizeF(46.5, 62));
    EXPECT_EQ(CardDrawings::box(IconStyle::p2, 50), QSizeF(47, 28));

    // The drawn microSD card, centred: 82.096 points wide at s = 200 (below its notch).
    const QImage image = render(IconStyle::microSD, 200);
    int left = image.width(), right = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, 150).alpha() > 127) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    EXPECT_EQ(left, qRound(100 - 41.048));
    EXPECT_EQ(right + 1, qRound(100 + 41.048));
}

// At s = 100, a point where each card shows its colour tag (or its default colour), and where it
// shows a fixed colour of its own.
struct ColourCase {
    IconStyle style;
    QPointF tagged;
    std::optional<QPointF> fixed;
    QRgb fixedColour;
};

TEST(CardDrawings, TheTagColoursThePartTheCardNamesAndFixedPartsKeepTheirs)
{
    const ColourCase cases[] = {
        {IconStyle::sandiskSSD, {83.5, 26.5}, QPointF(20, 50), 0x34363B}, // corner piece; dark housing
        {IconStyle::sd, {35, 60}, std::nullopt, 0}, // the whole card
        {IconStyle::microSD, {47.5, 64}, QPointF(31.5, 73), 0x2F3035}, // label; dark card
        {IconStyle::cf, {20, 72}, QPointF(13, 30), 0x2A2B30},
        {IconStyle::cfast, {20, 72}, QPointF(13, 30), 0x2A2B30},
        {IconStyle::cfexpress, {18, 71}, QPointF(11, 34), 0x34363C},
        {IconStyle::xqd, {18, 71}, QPointF(11, 34), 0xD9DADF},
        {IconStyle::p2, {28, 50}, QPointF(40, 40), 0xE2E2E5}, // body; paper label
    };
    // Shading moves a colour by at most k/2 (k ≤ 0.15) away from the middle of its shape.
    constexpr int tolerance = 24;
    for (const ColourCase& c : cases) {
        const QImage plain = render(c.style, 100);
        const QImage tagged = render(c.style, 100, rose);
        EXPECT_TRUE(near(at(plain, c.tagged), CardDrawings::defaultColour(c.style), tolerance)) << c.style.rawValue();
        EXPECT_TRUE(near(at(tagged, c.tagged), rose, tolerance)) << c.style.rawValue();
        if (c.fixed) {
            EXPECT_TRUE(near(at(plain, *c.fixed), QColor::fromRgb(c.fixedColour), tolerance)) << c.style.rawValue();
            EXPECT_TRUE(near(at(tagged, *c.fixed), QColor::fromRgb(c.fixedColour), tolerance)) << c.style.rawValue();
        }
    }
    // The two CompactFlash cards differ only in their label colour (and pin holes or slot).
    EXPECT_EQ(CardDrawings::defaultColour(IconStyle::cf), QColor(0xC9, 0x96, 0x3C));
    EXPECT_EQ(CardDrawings::defaultColour(IconStyle::cfast), QColor(0x3E, 0x9A, 0x84));
    // An invalid tint counts as none.
    EXPECT_TRUE(near(at(render(IconStyle::cf, 100, QColor()), {20, 72}), QColor(0xC9, 0x96, 0x3C), tolerance));
}

TEST(CardDrawings, XqdIsTheLightTwinOfCfexpress)
{
    const QImage xqd = render(IconStyle::xqd, 200);
    const QImage cfexpress = render(IconStyle::cfexpress, 200);
    // Card bodies, and the inner half of their 2-point outlines at the left edge (x = 16).
    const QPointF body(20, 100), edge(16.5, 100);
    EXPECT_GT(at(xqd, body).lightness(), 180);
    EXPECT_LT(at(cfexpress, body).lightness(), 80);
    EXPECT_LT(at(xqd, edge).lightness(), at(xqd, body).lightness() - 20);
    EXPECT_GT(at(cfexpress, edge).lightness(), at(cfexpress, body).lightness() + 10);
    // The default label of xqd is dark, that of cfexpress purple.
    EXPECT_LT(at(xqd, {30, 140}).lightness(), 80);
    EXPECT_TRUE(near(at(cfexpress, {30, 140}), QColor(0x8B, 0x4F, 0xD8), 24));

    // The same outline: the card covers the same pixels; only the outlines' opacities (0.25 and
    // 0.14) tell the edges apart.
    int largestDifference = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            largestDifference = std::max(largestDifference,
                                         std::abs(xqd.pixelColor(x, y).alpha() - cfexpress.pixelColor(x, y).alpha()));
        }
    }
    EXPECT_LE(largestDifference, qCeil(0.11 * 255));
    // The same ten gold contacts, 6.72 wide and 3.36 apart from x = 51.28, centred at y = 48.8.
    for (int i = 0; i < 10; ++i) {
        const QPointF centre(51.28 + 3.36 + i * 10.08, 48.8);
        EXPECT_TRUE(near(at(xqd, centre), QColor(0xC2, 0xB4, 0x8A), 12)) << i;
        EXPECT_TRUE(near(at(cfexpress, centre), QColor(0xC2, 0xB4, 0x8A), 12)) << i;
        // Between two contacts the card shows.
        if (i < 9) {
            const QPointF between(centre.x() + 5.04, centre.y());
            EXPECT_FALSE(near(at(xqd, between), QColor(0xC2, 0xB4, 0x8A), 12)) << i;
            EXPECT_FALSE(near(at(cfexpress, between), QColor(0xC2, 0xB4, 0x8A), 12)) << i;
        }
    }
}

bool inside(const QRectF& inner, const QRectF& outer)
{
    const qreal e = 1e-6;
    return inner.left() >= outer.left() - e && inner.right() <= outer.right() + e && inner.top() >= outer.top() - e &&
        inner.bottom() <= outer.bottom() + e;
}

TEST(CardLabel, NamesStayOnOneLineInsideTheirLabels)
{
    for (const IconStyle style : cardStyles) {
        for (const qreal s : {16.0, 28.0, 40.0, 56.0, 300.0}) {
            const auto label = CardDrawings::label(style, QRectF(3, 5, s, s));
            if (!label)
                continue;
            const CardLabel::Fit fit = label->fit();
            const QRectF ink = label->namePath().boundingRect();
            EXPECT_FALSE(fit.text.isEmpty()) << style.rawValue() << " " << s;
            EXPECT_TRUE(inside(ink, label->rect)) << style.rawValue() << " " << s;
            // One line: no taller than the font's line.
            EXPECT_LT(ink.height(), 1.2 * fit.size) << style.rawValue() << " " << s;
            EXPECT_GE(fit.size, 0.4 * std::max(label->textSize, 5.0)) << style.rawValue() << " " << s;
        }
    }
    const auto big = CardDrawings::label(IconStyle::cfexpress, QRectF(0, 0, 300, 300));
    EXPECT_EQ(big->fit().text, QStringLiteral("CFexpress"));
    EXPECT_DOUBLE_EQ(big->fit().size, 36);
    // At 28 the name is smaller than asked but whole; at 16 it is at about its smallest.
    const auto medium = CardDrawings::label(IconStyle::cfexpress, QRectF(0, 0, 28, 28));
    EXPECT_EQ(medium->fit().text, QStringLiteral("CFexpress"));
    EXPECT_LT(medium->fit().size, 5);
    EXPECT_GT(medium->fit().size, 2.5);
    const auto small = CardDrawings::label(IconStyle::cfexpress, QRectF(0, 0, 16, 16));
    EXPECT_LT(small->fit().size, 2.05);
    // microSD's 4.3 point wide label at 16 keeps only the start of "micro".
    const auto micro = CardDrawings::label(IconStyle::microSD, QRectF(0, 0, 16, 16));
    EXPECT_TRUE(micro->fit().text.endsWith(QChar(0x2026))) << micro->fit().text.toStdString();
    EXPECT_DOUBLE_EQ(micro->fit().size, 2);
}

TEST(CardLabel, ANameThatCannotFitShrinksThenIsCut)
{
    CardLabel label{QRectF(10, 10, 6, 8), 1, QStringLiteral("CFexpress"), 3, 1, 0.5, 1.5};
    // The size is never below 5, and shrinks to no less than 40 % of it.
    const CardLabel::Fit fit = label.fit();
    EXPECT_DOUBLE_EQ(fit.size, 2);
    EXPECT_TRUE(fit.text.startsWith(QLatin1Char('C')));
    EXPECT_TRUE(fit.text.endsWith(QChar(0x2026)));
    const QRectF ink = label.namePath().boundingRect();
    EXPECT_TRUE(inside(ink, label.rect));
    EXPECT_LT(ink.height(), 2.4);

    // Room for the whole name at its size: drawn as given.
    label.rect = QRectF(0, 0, 100, 30);
    EXPECT_EQ(label.fit().text, QStringLiteral("CFexpress"));
    EXPECT_DOUBLE_EQ(label.fit().size, 5);
    // The name's line stands above the label's centre by half the spacing and the spacer.
    const QRectF centred = label.namePath().boundingRect();
    EXPECT_NEAR(centred.center().x(), 50, 1);
    EXPECT_LT(centred.center().y(), 15);
    // Not even an ellipsis fits: nothing is drawn.
    label.rect = QRectF(0, 0, 0.5, 30);
    EXPECT_TRUE(label.namePath().isEmpty());
}

// Where the sandiskSSD cut-out's centre lies at s = 100: the centre of the corner triangle's
// inscribed circle.
QPointF cutOutCentre()
{
    const qreal t = 27;
    const qreal r = t * (2 - std::sqrt(2.0)) / 2;
    return {6 + 88 - 3.5 - t + (t - r), 22 + 3.5 + r};
}

TEST(CardDrawings, TheSandiskCutOutShowsTheWindowBackground)
{
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const QColor bg = ThemeColors::current().bg.resolve(appearance);
        const QImage image = render(IconStyle::sandiskSSD, 100, rose, bg);
        EXPECT_EQ(at(image, cutOutCentre()), bg) << int(appearance);
        // Around it, the corner piece in the tag.
        EXPECT_TRUE(near(at(image, {83.5, 26.5}), rose, 24)) << int(appearance);
    }
}

class Painted : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        IconDrawings::draw(p, IconStyle::sandiskSSD, {QRectF(0, 0, 100, 100), std::nullopt, false, QColor()});
    }
};

TEST(CardDrawings, WithoutABackgroundTheCutOutTakesThePaintedWidgetsWindowColour)
{
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        Painted widget;
        widget.setPalette(appearancePalette(appearance));
        widget.resize(100, 100);
        const QImage image = widget.grab().toImage();
        EXPECT_EQ(at(image, cutOutCentre()).rgb(), ThemeColors::current().bg.resolve(appearance).rgb())
            << int(appearance);
    }
}

} // namespace

/*
 * Checks the look and behaviour of the kit's styled pieces: tiles, translucent materials, panels,
 * buttons and section headers. Most tests paint into an image and compare single pixels with
 * colours worked out by alpha blending, so they depend on exact sample points and on the
 * appearance in force. Tiles are given their appearance through the look passed in, while the
 * button tests fix it for the whole application through a fixture. One test also compares the tile
 * painter with a simple reference drawing, pixel by pixel.
 */
#include "support/FailureBound.h"
#include "ui/kit/AppearanceMode.h"
#include "ui/kit/SectionHeader.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/TechButton.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/Tile.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Rgb {
    int r, g, b;
};

::testing::AssertionResult nearColour(QRgb pixel, Rgb expected, int tolerance = 1)
{
    // The images store premultiplied colour, so it is divided by alpha before being compared with
    // plain channel values.
    const QRgb p = qUnpremultiply(pixel);
    if (std::abs(qRed(p) - expected.r) <= tolerance && std::abs(qGreen(p) - expected.g) <= tolerance &&
        std::abs(qBlue(p) - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << qRed(p) << "," << qGreen(p) << "," << qBlue(p) << " expected "
                                         << expected.r << "," << expected.g << "," << expected.b;
}

// A 150 × 100 tile at (40, 40) on the window colour, at ratio `ratio`.
QImage tile(const Tile::Look& look, qreal ratio = 1)
{
    // The size is scaled to device pixels while painting stays in logical units, so the same
    // coordinates serve every ratio. The tile leaves 40 free on the left, top and right and 60
    // below, where the shadow falls.
    QImage image((QSizeF(230, 200) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(ThemeColors::current().bg.resolve(look.appearance));
    QPainter p(&image);
    // The background goes first because the border lines lie on top of the fill.
    Tile::paintBackground(p, QRectF(40, 40, 150, 100), 14, look);
    Tile::paintBorder(p, QRectF(40, 40, 150, 100), 14, look);
    return image;
}

struct TileCase {
    const char* name;
    Tile::Look look;
    Rgb fill; // the middle of the tile
};

TEST(Tile, FillsPerStateAndAppearance)
{
    using enum Appearance;
    // Worked for red: light hover is 255 * 0.985, about 251; dark hover is 43 + 0.045 * (255 -
    // 43), about 53; light selection is 255 * 0.94 + 22 * 0.06, about 241. With both, the hover
    // acts on the selected result: 241 * 0.985, about 237.
    const TileCase cases[] = {
        // The panel colour.
        {"light at rest", {0, 0, light}, {255, 255, 255}},
        {"dark at rest", {0, 0, dark}, {0x2B, 0x2B, 0x2E}},
        // Hover: black at 0.015 in light, white at 0.045 in dark.
        {"light hovered", {1, 0, light}, {251, 251, 251}},
        {"dark hovered", {1, 0, dark}, {53, 53, 56}},
        // Selection: the primary colour at 0.06 in light, 0.1 in dark.
        {"light selected", {0, 1, light}, {241, 241, 241}},
        {"dark selected", {0, 1, dark}, {61, 61, 64}},
        // Both: the hover fill over the selection.
        {"dark selected and hovered", {1, 1, dark}, {70, 70, 73}},
        {"light selected and hovered", {1, 1, light}, {237, 237, 238}},
    };
    for (const TileCase& c : cases) {
        for (const qreal ratio : {1.0, 2.0}) {
            const QImage image = tile(c.look, ratio);
            // pixel() takes device pixels, so the logical point must be multiplied by the ratio:
            // at 2 it becomes (230, 220).
            EXPECT_TRUE(nearColour(image.pixel(QPoint(115, 110) * ratio), c.fill)) << c.name << " @" << ratio;
        }
    }
}

TEST(Tile, BorderHighlightAndShadow)
{
    using enum Appearance;
    const QImage rest = tile({0, 0, light});
    const QImage hovered = tile({1, 0, light});
    // The top highlight whitens the top edge; the border darkens the bottom edge (1 pt inside).
    const int bottomEdge = qRed(rest.pixel(115, 139));
    // The tile spans y 40 to 140, so row 139 is its last row. The border there is the text colour
    // at 0.07 over white, 255 * 0.93 + 22 * 0.07, about 239, which lies between the two bounds.
    EXPECT_LT(bottomEdge, 255);
    EXPECT_GT(bottomEdge, 255 - 30);
    // Below the tile: the rest shadow is faint, the hover shadow reaches further and darker.
    const int bg = qRed(ThemeColors::current().bg.resolve(light).rgb());
    EXPECT_LT(qRed(rest.pixel(115, 141)), bg);
    // Twelve rows below the edge the rest shadow has ended completely, so this row shows the hover
    // shadow alone.
    EXPECT_EQ(qRed(rest.pixel(115, 152)), bg);
    EXPECT_LT(qRed(hovered.pixel(115, 152)), bg - 5);
    // Halfway through the hover the shadow lies between its ends.
    const QImage half = tile({0.5, 0, light});
    EXPECT_LT(qRed(half.pixel(115, 152)), bg);
    EXPECT_GT(qRed(half.pixel(115, 152)), qRed(hovered.pixel(115, 152)));
    // The tile keeps its shadow inside the margins it asks for.
    const QMarginsF m = Tile::margins();
    EXPECT_GE(m.bottom(), 30);
    EXPECT_GE(m.left(), 24);
    // The shadow falls downwards, so less room is needed above the tile than below it.
    EXPECT_LT(m.top(), m.bottom());
}

// The tile as one would draw it whole: its shape filled, the two 1 pt lines stroked along it.
QImage tileDrawnWhole(const Tile::Look& look, const QRectF& rect, qreal radius, qreal ratio)
{
    QImage image((QSizeF(rect.right() + 40, rect.bottom() + 40) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(rect, radius), Tile::fillColour(look));
    // A 1 pt pen covers half a point on each side of its path. Moving the path in by 0.5 keeps the
    // whole line inside the shape, and the radius shrinks by the same amount so the corners stay
    // parallel.
    const QPainterPath line = continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5);
    // The highlight fades out by the middle of the tile, and the gradient stays transparent below
    // that, so only the border marks the bottom edge.
    QLinearGradient highlight(rect.topLeft(), QPointF(rect.left(), rect.center().y()));
    highlight.setColorAt(0, QColor::fromRgbF(1, 1, 1, look.appearance == Appearance::dark ? 0.16 : 0.9));
    highlight.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    p.strokePath(line, QPen(QBrush(highlight), 1));
    QColor border = ThemeColors::current().text.resolve(look.appearance);
    border.setAlphaF(look.appearance == Appearance::dark ? 0.1f : 0.07f);
    p.strokePath(line, QPen(border, 1));
    return image;
}

TEST(Tile, DrawnInPiecesAsIfDrawnWhole)
{
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        for (const qreal ratio : {1.0, 2.0}) {
            // Selected and not hovered, so the translucent selection fill is compared as well as
            // the plain panel colour.
            const Tile::Look look{0, 1, appearance};
            const QRectF rect(30, 30, 150, 120);
            const QImage whole = tileDrawnWhole(look, rect, 14, ratio);
            QImage pieces(whole.size(), QImage::Format_ARGB32_Premultiplied);
            pieces.setDevicePixelRatio(ratio);
            // Starts transparent like the reference, so no backdrop can hide a difference in
            // alpha.
            pieces.fill(Qt::transparent);
            {
                QPainter p(&pieces);
                Tile::paintBackground(p, rect, 14, look);
                Tile::paintBorder(p, rect, 14, look);
            }
            // Where the shape covers a pixel wholly (the shadow beneath shows only at its rim).
            int worst = 0;
            QPoint where;
            for (int y = 0; y < whole.height(); ++y) {
                for (int x = 0; x < whole.width(); ++x) {
                    const QRgb a = whole.pixel(x, y);
                    const QRgb b = pieces.pixel(x, y);
                    // Partly covered pixels are skipped: there the tile's shadow shows through,
                    // and the reference has none.
                    if (qAlpha(a) < 255)
                        continue;
                    const int before = worst;
                    for (const int d :
                         {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b), qAlpha(a) - qAlpha(b)})
                        worst = std::max(worst, std::abs(d));
                    // The position is kept only when the maximum grows, so a failure names the
                    // first pixel with the largest difference.
                    if (worst > before)
                        where = QPoint(x, y);
                }
            }
            // Up to 3 steps per channel are allowed, since separately drawn pieces can round
            // differently from one continuous path.
            EXPECT_LE(worst, 3) << (appearance == Appearance::dark ? "dark" : "light") << " @" << ratio << " at "
                                << where.x() << "," << where.y();
        }
    }
}

TEST(TileState, HoverAndSelectionReachTheirEnds)
{
    TileState state;
    QSignalSpy changed(&state, &TileState::changed);
    state.setHover(true);
    state.setSelected(true);
    // Animations are instant here, so both values have reached 1 by the time the setters return,
    // with one change signal each.
    EXPECT_EQ(state.look(Appearance::dark).hover, 1);
    EXPECT_EQ(state.look(Appearance::dark).selected, 1);
    EXPECT_EQ(changed.count(), 2);
    state.setHover(true);
    // Setting the value it already has must not emit, or listeners would repaint for nothing.
    EXPECT_EQ(changed.count(), 2);
    state.setHover(false);
    EXPECT_EQ(state.look(Appearance::light).hover, 0);
    EXPECT_FALSE(state.hover());
    EXPECT_TRUE(state.selected());
}

TEST(Materials, TranslucentFills)
{
    // The tolerance leaves room for alpha rounded to 1/255 steps: 0.62 becomes 158/255, about
    // 0.6196.
    EXPECT_NEAR(Materials::bar(Appearance::light).alphaF(), 0.92, 0.002);
    // rgb() reports full alpha in its top byte whatever the colour's own alpha is, so the mask
    // leaves just the colour to compare.
    EXPECT_EQ(Materials::bar(Appearance::dark).rgb() & 0xFFFFFF, 0x1C1C1Eu);
    EXPECT_EQ(Materials::regular(Appearance::light).rgb() & 0xFFFFFF, 0xE2E2E6u);
    EXPECT_NEAR(Materials::regular(Appearance::light).alphaF(), 0.62, 0.002);
    EXPECT_EQ(Materials::regular(Appearance::dark).rgb() & 0xFFFFFF, 0x3A3A3Du);
    EXPECT_NEAR(Materials::regular(Appearance::dark).alphaF(), 0.55, 0.002);
}

TEST(PanelBackground, FaintPrimaryFill)
{
    QImage image(100, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        paintPanelBackground(p, QRectF(0, 0, 100, 60), false, Appearance::light);
    }
    // #161618 at 0.04 over white.
    EXPECT_TRUE(nearColour(image.pixel(50, 30), {246, 246, 246}));
    // The corners are rounded (radius 14).
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
    {
        QPainter p(&image);
        image.fill(Qt::white);
        paintPanelBackground(p, QRectF(0, 0, 100, 60), true, Appearance::light);
    }
    // The flag makes the fill stronger: the result drops from 246, which is 255 * 0.96 + 22 *
    // 0.04, to 242.
    EXPECT_TRUE(nearColour(image.pixel(50, 30), {242, 242, 242}));
}

class LightLook : public testing::Test {
protected:
    // The expected button colours hold for the light appearance only. The setting applies to the
    // whole application, so it is handed back to the system afterwards.
    void SetUp() override { AppearanceMode::apply(AppearanceMode::light); }
    void TearDown() override { AppearanceMode::apply(AppearanceMode::system); }
};

TEST_F(LightLook, DisabledProminentButtonKeepsItsFillAtFourTenths)
{
    TechButton button(QStringLiteral("Add & Scan"), true);
    button.setEnabled(false);
    button.resize(button.sizeHint());
    // grab() renders the widget without showing it, so this test needs no exposed window.
    const QImage image = button.grab().toImage();
    // Left of the label, inside the capsule's round end: the accent at 0.4 over the window colour #F6F6F7.
    const QPoint inside(4, button.height() / 2);
    // Red is 156 * 0.4 + 246 * 0.6 = 210, green 255 * 0.4 + 246 * 0.6, about 250, and blue 8 * 0.4
    // + 247 * 0.6, about 151.
    EXPECT_TRUE(nearColour(image.pixel(inside), {210, 250, 151}, 2));

    button.setEnabled(true);
    EXPECT_TRUE(nearColour(button.grab().toImage().pixel(inside), {0x9C, 0xFF, 0x08}, 1));
}

TEST_F(LightLook, TechButtonTakesClicksOverItsWholeRectAndNoFocus)
{
    TechButton button(QStringLiteral("Rescan"));
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    const QSize hint = button.sizeHint();
    button.resize(hint);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button, failureBoundMs));
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    // A corner lies outside the capsule but inside the rect.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(0, 0));
    // Width and height minus one is the last pixel still inside the rect; one further would miss
    // the button.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(hint.width() - 1, hint.height() - 1));
    EXPECT_EQ(clicks, 2);
    // 11 px label with 10 and 4 of padding.
    EXPECT_EQ(button.font().pixelSize(), 11);
    // The 8 is the vertical padding of 4, once above and once below the text.
    EXPECT_EQ(hint.height(), QFontMetrics(button.font()).height() + 8);
}

TEST_F(LightLook, PlainButtonDarkensWhilePressed)
{
    TechButton button(QStringLiteral("Browse"));
    button.resize(button.sizeHint());
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button, failureBoundMs));
    const QPoint inside(4, button.height() / 2);
    const int rest = qRed(button.grab().toImage().pixel(inside));
    QTest::mousePress(&button, Qt::LeftButton, {}, inside);
    // Grabbed between press and release, since the darker fill lasts only while the button is
    // down.
    const int pressed = qRed(button.grab().toImage().pixel(inside));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, inside);
    // #161618 at 0.07, then 0.14, over #F6F6F7.
    EXPECT_NEAR(rest, 230, 2);
    EXPECT_NEAR(pressed, 215, 2);
}

TEST(SectionHeader, CountIsShownOnlyWhenThere)
{
    // The title contains markup on purpose: as plain text its tags must appear as typed and not be
    // interpreted.
    SectionHeader header(QStringLiteral("<b>Drives</b>"), 0);
    EXPECT_EQ(header.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(header.titleLabel()->text(), QStringLiteral("<b>Drives</b>"));
    // Zero is a real count and stays visible; only an absent count hides the label. isHidden() is
    // used because the header is never shown, so isVisible() would be false either way.
    EXPECT_FALSE(header.countLabel()->isHidden());
    EXPECT_EQ(header.countLabel()->text(), QStringLiteral("0"));
    header.setCount(12345);
    EXPECT_EQ(header.countLabel()->text(), QStringLiteral("12345"));
    header.setCount(std::nullopt);
    EXPECT_TRUE(header.countLabel()->isHidden());

    auto* trailing = new QLabel(QStringLiteral("trailing"));
    header.setTrailing(trailing);
    // Becoming a child of the header also hands over ownership, so the test does not delete the
    // label.
    EXPECT_EQ(trailing->parentWidget(), &header);
    EXPECT_EQ(header.titleLabel()->font().pixelSize(), 13);
    EXPECT_EQ(header.countLabel()->font().pixelSize(), 12);
}

} // namespace

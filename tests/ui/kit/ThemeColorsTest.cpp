/*
 * Checks how theme colours turn into concrete values for light, for dark, and for no clear
 * appearance. A colour can be resolved from an appearance, a palette or a widget, and the tests
 * compare the results with fixed hex values or with the palette's own roles. The current set is
 * one shared object that stays in place: a change of appearance alters what resolving returns, not
 * the set itself.
 */
#include "ui/kit/ThemeColors.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr std::optional<Appearance> light = Appearance::light;
constexpr std::optional<Appearance> dark = Appearance::dark;
// Stands for a palette that matches neither appearance; resolving with it falls back to light.
constexpr std::optional<Appearance> none = std::nullopt;

QRgb rgb(const ThemeColor& color, std::optional<Appearance> appearance)
{
    // Drops the alpha byte so results compare directly with six-digit hex values. A wrong alpha
    // would therefore go unnoticed here.
    return color.resolve(appearance).rgb() & 0xFFFFFF;
}

struct PairCase {
    const char* name;
    // Points at the colour itself, so the table relies on the shared set and the Theme colours
    // outliving it.
    const ThemeColor* color;
    QRgb light;
    QRgb dark;
};

TEST(ThemeColors, PaletteColoursResolveForEachAppearance)
{
    const ThemeColors& c = ThemeColors::current();
    const PairCase cases[] = {
        {"panel", &c.panel, 0xFFFFFF, 0x2B2B2E},
        {"accent", &c.accent, 0x9CFF08, 0x9CFF08},
        {"bar", &c.bar, 0x9CFF08, 0x9CFF08},
        {"usageOK", &c.usageOK, 0x9CFF08, 0x9CFF08},
        {"pie0", &c.pie0, 0x9CFF08, 0x9CFF08},
        {"pie3", &c.pie3, 0xDDF7B8, 0x243A0C},
        {"warning", &c.warning, 0x9A7000, 0xF2C94C},
        {"online", &c.online, 0x34B84A, 0x62D66E},
        {"Theme::alertRed", &Theme::alertRed(), 0xF00009, 0xF00009},
        {"Theme::accentText", &Theme::accentText(), 0x3B7A00, 0x9CFF08},
    };
    for (const PairCase& pc : cases) {
        EXPECT_EQ(rgb(*pc.color, light), pc.light) << pc.name;
        EXPECT_EQ(rgb(*pc.color, dark), pc.dark) << pc.name;
    }
    EXPECT_EQ(Theme::accentColor().rgb() & 0xFFFFFF, 0x9CFF08u);
}

TEST(ThemeColors, CategoriesFollowThePaletteOrder)
{
    const std::vector<ThemeColor>& categories = ThemeColors::current().categories;
    // Must stop the test on failure, because the lines below index up to element 5.
    ASSERT_EQ(categories.size(), 6u);
    EXPECT_EQ(rgb(categories[0], light), 0x9CFF08u);
    EXPECT_EQ(rgb(categories[2], light), 0x5DAA04u);
    EXPECT_EQ(rgb(categories[2], dark), 0x66B108u);
    EXPECT_EQ(rgb(categories[5], dark), 0x294C05u);
}

TEST(ThemeColors, NoMatchingAppearanceResolvesToLight)
{
    const ThemeColors& c = ThemeColors::current();
    EXPECT_EQ(rgb(c.panel, none), 0xFFFFFFu);
    EXPECT_EQ(rgb(c.pie3, none), 0xDDF7B8u);

    // A palette whose text is as light as its window stands for neither look.
    QPalette grey;
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    // With text and window equally light, neither can be called the darker one, so no appearance
    // is reported and the panel falls back to its light value, white.
    EXPECT_EQ(bestAppearance(grey), std::nullopt);
    EXPECT_EQ(c.panel.resolve(grey).rgb() & 0xFFFFFF, 0xFFFFFFu);
}

TEST(ThemeColors, SystemRolesComeFromThePaletteInEffect)
{
    const ThemeColors& c = ThemeColors::current();
    const QPalette darkPalette = appearancePalette(Appearance::dark);
    EXPECT_EQ(bestAppearance(darkPalette), Appearance::dark);
    EXPECT_EQ(bestAppearance(appearancePalette(Appearance::light)), Appearance::light);
    // Window and text colours are taken from the palette itself, whereas the panel has a fixed
    // pair and uses the palette only to choose between light and dark.
    EXPECT_EQ(c.bg.resolve(darkPalette), darkPalette.color(QPalette::Window));
    EXPECT_EQ(c.text.resolve(darkPalette), darkPalette.color(QPalette::WindowText));
    EXPECT_EQ(c.panel.resolve(darkPalette).rgb() & 0xFFFFFF, 0x2B2B2Eu);
}

TEST(ThemeColors, OneSharedSetRecolouredByTheAppearanceNotRebuilt)
{
    const ThemeColors* first = &ThemeColors::current();
    QWidget widget;
    widget.setPalette(appearancePalette(Appearance::light));
    // Kept as a plain colour value, so it still holds the light result after the widget's palette
    // changes.
    const QColor before = first->panel.resolve(&widget);
    widget.setPalette(appearancePalette(Appearance::dark));
    // The address must not change, so code that kept a reference to the set can go on using it
    // after a switch.
    EXPECT_EQ(&ThemeColors::current(), first);
    EXPECT_NE(first->panel.resolve(&widget), before);
    EXPECT_EQ(first->panel.resolve(&widget).rgb() & 0xFFFFFF, 0x2B2B2Eu);
}

TEST(ThemeColors, AMadeSetTakesAsManyCategoriesAsThePaletteHas)
{
    ThemePalette palette = ThemePalette::builtIn();
    palette.categories.resize(2);
    // An extra entry at the end must not shift the earlier ones, so pie3 still gives its usual
    // dark value.
    palette.pie.push_back({0x010203, 0x040506});
    const ThemeColors set = ThemeColors::make(palette);
    EXPECT_EQ(set.categories.size(), 2u);
    EXPECT_EQ(rgb(set.pie3, dark), 0x243A0Cu);
}

} // namespace

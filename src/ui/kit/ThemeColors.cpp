/*
 * Turns colour descriptions into concrete colours at the moment of use. A ThemeColor holds either
 * a light and dark pair or a palette role, and its resolve overloads choose by appearance, palette
 * or widget. ThemeColors::make wraps the raw palette's pairs and the system roles into one set,
 * which current() builds once and shares.
 */
#include "ui/kit/ThemeColors.h"

#include <QWidget>

#include <cassert>

ThemeColor ThemeColor::pair(ThemePalette::Pair pair)
{
    ThemeColor c;
    c.m_pair = pair;
    return c;
}

ThemeColor ThemeColor::system(QPalette::ColorRole role)
{
    ThemeColor c;
    c.m_role = role;
    return c;
}

QColor ThemeColor::resolve(std::optional<Appearance> appearance) const
{
    // A set pair takes precedence over the role. An empty optional never equals dark, so no
    // appearance ends up light, here and in the role branch below.
    if (m_pair)
        return QColor::fromRgb(appearance == Appearance::dark ? m_pair->dark : m_pair->light);
    // Each appearance's palette sets every role: built once, not at every colour drawn.
    static const QPalette light = appearancePalette(Appearance::light);
    static const QPalette dark = appearancePalette(Appearance::dark);
    return (appearance == Appearance::dark ? dark : light).color(m_role);
}

QColor ThemeColor::resolve(const QPalette& palette) const
{
    // A pair needs only the palette's appearance. A role is read from the given palette itself, so
    // a widget's own palette changes show, unlike in the overload above, which uses the two fixed
    // palettes.
    if (m_pair)
        return resolve(bestAppearance(palette));
    return palette.color(m_role);
}

QColor ThemeColor::resolve(const QWidget* widget) const
{
    // The widget must not be null.
    return resolve(widget->palette());
}

ThemeColors ThemeColors::make(const ThemePalette& palette)
{
    // The four sectors are read by index below, so a shorter list would be read past its end.
    assert(palette.pie.size() >= 4);
    ThemeColors set{
        .bg = ThemeColor::system(QPalette::Window),
        .panel = ThemeColor::pair(palette.panel),
        .line = ThemeColor::system(QPalette::Mid),
        .text = ThemeColor::system(QPalette::WindowText),
        .dim = ThemeColor::system(QPalette::PlaceholderText),
        .track = ThemeColor::pair(palette.track),
        .accent = ThemeColor::pair(palette.accent),
        .warning = ThemeColor::pair(palette.warning),
        .online = ThemeColor::pair(palette.online),
        .bar = ThemeColor::pair(palette.bar),
        .usageOK = ThemeColor::pair(palette.usageOK),
        .categories = {},
        .pie0 = ThemeColor::pair(palette.pie[0]),
        .pie1 = ThemeColor::pair(palette.pie[1]),
        .pie2 = ThemeColor::pair(palette.pie[2]),
        .pie3 = ThemeColor::pair(palette.pie[3]),
    };
    // Keeps the palette's order, so an index means the same category in both lists.
    for (const ThemePalette::Pair& pair : palette.categories)
        set.categories.push_back(ThemeColor::pair(pair));
    return set;
}

const ThemeColors& ThemeColors::current()
{
    // A function-local static is built once, also when two threads read it first together.
    static const ThemeColors set = make(ThemePalette::builtIn());
    return set;
}

namespace Theme {

QColor accentColor()
{
    return QColor::fromRgb(0x9CFF08);
}

const ThemeColor& alertRed()
{
    static const ThemeColor color = ThemeColor::pair({0xF00009, 0xF00009});
    return color;
}

const ThemeColor& systemRed()
{
    static const ThemeColor color = ThemeColor::pair({0xFF3B30, 0xFF453A});
    return color;
}

const ThemeColor& accentText()
{
    // The accent green itself serves in dark; light takes a much darker green.
    static const ThemeColor color = ThemeColor::pair({0x3B7A00, 0x9CFF08});
    return color;
}

} // namespace Theme

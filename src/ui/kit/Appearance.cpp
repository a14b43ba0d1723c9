/*
 * Builds a full QPalette from the theme's colour pairs and, in the other direction, reads light or
 * dark back from a palette. appearancePalette() takes one side of each pair it uses and derives
 * bevels and shadows from those colours. bestAppearance() compares window and text, and
 * appearanceOf() asks it about a widget's own palette. No state is kept here, so the answer
 * follows the palette the widget holds when asked.
 */
#include "ui/kit/Appearance.h"

#include "ui/kit/ThemePalette.h"

#include <QWidget>

namespace {

QColor rgb(uint32_t value)
{
    // fromRgb() ignores the alpha byte, so a plain 0xFFFFFF gives opaque white, not a transparent
    // colour.
    return QColor::fromRgb(value);
}

QColor pick(const ThemePalette::Pair& pair, Appearance appearance)
{
    return rgb(appearance == Appearance::dark ? pair.dark : pair.light);
}

} // namespace

std::optional<Appearance> bestAppearance(const QPalette& palette)
{
    // Only the Active group is read, so dimmed disabled text has no say. White text (255) on a
    // black window (0) gives dark; equal lightness gives none, even when the hues differ.
    const int window = palette.color(QPalette::Active, QPalette::Window).lightness();
    const int text = palette.color(QPalette::Active, QPalette::WindowText).lightness();
    if (text > window)
        return Appearance::dark;
    if (text < window)
        return Appearance::light;
    return std::nullopt;
}

QPalette appearancePalette(Appearance appearance)
{
    const ThemePalette& theme = ThemePalette::builtIn();
    const bool dark = appearance == Appearance::dark;
    const QColor window = pick(theme.bg, appearance);
    const QColor text = pick(theme.text, appearance);
    const QColor dim = pick(theme.dim, appearance);
    const QColor panel = pick(theme.panel, appearance);
    const QColor panelHi = pick(theme.panelHi, appearance);
    const QColor line = pick(theme.line, appearance);

    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, panel);
    p.setColor(QPalette::AlternateBase, panelHi);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, dark ? panelHi : panel);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, dark ? rgb(0xFFFFFF) : rgb(0x000000));
    p.setColor(QPalette::PlaceholderText, dim);
    p.setColor(QPalette::ToolTipBase, panel);
    p.setColor(QPalette::ToolTipText, text);
    // Fusion draws frames and bevels from these.
    p.setColor(QPalette::Light, dark ? panelHi.lighter(115) : rgb(0xFFFFFF));
    p.setColor(QPalette::Midlight, dark ? panelHi : panelHi.darker(103));
    p.setColor(QPalette::Mid, line);
    p.setColor(QPalette::Dark, dark ? window.darker(130) : line.darker(120));
    p.setColor(QPalette::Shadow, dark ? rgb(0x000000) : line.darker(160));
    // Outside the main window (which takes the accent) a quiet grey marks the selection, readable
    // in both looks.
    p.setColor(QPalette::Highlight, dark ? rgb(0x46464B) : rgb(0xD5D7DD));
    p.setColor(QPalette::HighlightedText, text);
    p.setColor(QPalette::Link, dark ? rgb(0x9CFF08) : rgb(0x3B7A00));
    p.setColor(QPalette::LinkVisited, dark ? rgb(0x9CFF08) : rgb(0x3B7A00));

    // The calls above name no group and so set every group; these Disabled colours must come after
    // them or they would be overwritten.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dim);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    return p;
}

Appearance appearanceOf(const QWidget* widget)
{
    return bestAppearance(widget->palette()).value_or(Appearance::light);
}

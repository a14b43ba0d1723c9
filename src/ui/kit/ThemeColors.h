#pragma once

#include "ui/kit/Appearance.h"
#include "ui/kit/ThemePalette.h"

#include <QColor>
#include <QPalette>

#include <optional>
#include <vector>

class QWidget;

// A colour that depends on the appearance in effect where it is drawn; it is resolved at every
// use, so switching between light and dark recolours without rebuilding anything.
class ThemeColor {
public:
    // One of the palette's pairs.
    static ThemeColor pair(ThemePalette::Pair pair);
    // One of the system's roles, taken from the palette in effect.
    static ThemeColor system(QPalette::ColorRole role);

    // For an appearance; no appearance counts as light.
    QColor resolve(std::optional<Appearance> appearance) const;
    // For the palette in effect (a widget's palette while it paints).
    QColor resolve(const QPalette& palette) const;
    QColor resolve(const QWidget* widget) const;

private:
    ThemeColor() = default;
    std::optional<ThemePalette::Pair> m_pair;
    QPalette::ColorRole m_role = QPalette::NoRole;
};

// The colour set every view reads, resolved from the palette. Four roles come from the system:
// window background, separator, label and secondary label.
struct ThemeColors {
    ThemeColor bg, panel, line, text, dim, track, accent, warning, online, bar, usageOK;
    std::vector<ThemeColor> categories;
    ThemeColor pie0, pie1, pie2, pie3;

    // The palette must carry at least four pie pairs.
    static ThemeColors make(const ThemePalette& palette);
    // The one shared set, made from the built-in palette on first read.
    static const ThemeColors& current();
};

// Colours shared beside the set.
namespace Theme {
// The same green in both appearances.
QColor accentColor();
const ThemeColor& alertRed();
// The system red: #FF3B30 light, #FF453A dark.
const ThemeColor& systemRed();
const ThemeColor& accentText();
} // namespace Theme

#pragma once

#include <QPalette>

class QWidget;

#include <optional>

// The two looks of the interface.
enum class Appearance { light, dark };

// The appearance a palette stands for, dark asked first: dark when its text is lighter than its
// window, light when darker, none when the two are alike.
std::optional<Appearance> bestAppearance(const QPalette& palette);

// The appearance a widget is drawn in, from its palette (light when the palette is undecided).
Appearance appearanceOf(const QWidget* widget);

// The application's own palette of an appearance (used with the Fusion style).
QPalette appearancePalette(Appearance appearance);

#pragma once

#include <QPalette>

#include <optional>

// The two looks of the interface.
enum class Appearance { light, dark };

// The appearance a palette stands for, dark asked first: dark when its text is lighter than its
// window, light when darker, none when the two are alike.
std::optional<Appearance> bestAppearance(const QPalette& palette);

// The application's own palette of an appearance (used with the Fusion style).
QPalette appearancePalette(Appearance appearance);

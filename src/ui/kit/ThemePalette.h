#pragma once

#include <cstdint>
#include <vector>

// The application's built-in colours: for every role one colour in the light appearance and one
// in the dark, sRGB as 0xRRGGBB. Views never read it; they read the resolved ThemeColors.
struct ThemePalette {
    struct Pair {
        uint32_t light = 0;
        uint32_t dark = 0;
        bool operator==(const Pair&) const = default;
    };

    Pair bg, panel, panelHi, panelSelected, line, text, dim, track, accent, warning, online, offline, bar, usageOK;
    // A ramp from the accent green down to the darkest green, one per file category.
    std::vector<Pair> categories;
    // The sectors of the statistics chart; at least four.
    std::vector<Pair> pie;

    static const ThemePalette& builtIn();
};

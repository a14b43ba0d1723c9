#pragma once

#include "catalog/RawTextEnum.h"

enum class ThumbSizeCase { s, m, l };

// The thumbnail size the user chose: the longest side of a thumbnail, in pixels.
class ThumbSize : public RawTextEnum<ThumbSize, ThumbSizeCase, 3> {
public:
    using RawTextEnum::RawTextEnum;
    using enum ThumbSizeCase;
    static constexpr std::array<std::string_view, 3> rawTexts{"s", "m", "l"};

    constexpr int pixelSize() const
    {
        switch (value()) {
        case s:
            return 128;
        case l:
            return 512;
        case m:
            break;
        }
        return 256;
    }
};

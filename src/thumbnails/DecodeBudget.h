#pragma once

#include <cstdint>

// What one image maker may spend on one file, whatever its format. A damaged or hostile file
// of a few kilobytes can announce an image of gigapixels, and up to three makers run at once
// for every connected drive: each road reads the announced size first and refuses what exceeds
// the budget before anything is decoded or allocated for it.
namespace DecodeBudget {

// Qt's own allocation limit for one image (QImageReader's default in Qt 6.4), set explicitly so
// that a newer Qt does not widen it.
constexpr int allocationLimitMb = 128;
constexpr int64_t bytes = int64_t(allocationLimitMb) << 20;
// What that limit implies for a decoded RGBA image: about 33.5 megapixels.
constexpr int64_t pixels = bytes / 4;
// The most a maker reads of one file for formats read through their own reader (HEIF, RAW): a
// thumbnail never needs more than a budget's worth of compressed data.
constexpr int64_t readBytes = bytes;

// Whether an image of width × height fits within `factor` budgets; a size that is not positive
// never fits.
constexpr bool fits(int64_t width, int64_t height, int64_t factor = 1)
{
    return width > 0 && height > 0 && width <= pixels * factor / height;
}

} // namespace DecodeBudget

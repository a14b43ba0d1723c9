#pragma once

#include <QString>

#include <cstdint>

// Size texts in decimal units (1 KB = 1000 bytes), in the user's current locale.
class SizeFormat {
public:
    // "1.50 TB": KB, MB, GB or TB with exactly `fractionDigits` digits after the separator.
    // Below 1 MB (zero included) the unit is KB.
    static QString short_(int64_t bytes, int fractionDigits);

    // A byte count in the style of a file manager: "2 TB", "500.11 GB", "64.3 MB", "12 KB",
    // "512 bytes"; digits chosen per unit, trailing zeros dropped.
    static QString byteCount(int64_t bytes);

    // What both show for a negative size, which no drive or file has: a catalog edited by hand
    // or written by a faulty tool holds it, and its magnitude means nothing. A size at the 64-bit
    // bound, where a sum stopped, is no figure either.
    static QString unknown();
};

#pragma once

#include <cstdint>
#include <limits>

// Byte counts read from the catalog, which a person can edit: their sums and differences stop at
// the bounds of 64 bits instead of wrapping (signed overflow is undefined).
namespace Saturating {

inline int64_t add(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

inline int64_t sub(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

inline int64_t mul(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return r;
}

// Whether a count or byte count is a figure to show: a negative one no drive has, and one at the
// upper bound, where a sum stopped, says nothing of its size.
inline bool isFigure(int64_t n)
{
    return n >= 0 && n != std::numeric_limits<int64_t>::max();
}

// A figure nobody knows is carried as the upper bound: every text shows it as unknown.
inline constexpr int64_t unknown = std::numeric_limits<int64_t>::max();

// A total shown over drives is unknown as soon as one of its parts is: a part that is no figure
// would otherwise pass into it unseen (the bound less a negative part is a figure again).
inline int64_t addFigures(int64_t total, int64_t part)
{
    return isFigure(total) && isFigure(part) ? add(total, part) : unknown;
}

} // namespace Saturating

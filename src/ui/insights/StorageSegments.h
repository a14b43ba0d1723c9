#pragma once

#include "catalog/Drive.h"
#include "catalog/FileTypeTotal.h"
#include "ui/kit/ThemeColors.h"

#include <QRectF>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// How one drive's capacity splits in its storage bar: a segment per file category that holds
// files, largest first, then the blocked space, then what is left. Pure; computed afresh from at
// most six totals whenever they are drawn.
namespace StorageSegments {

struct Segment {
    // The category's raw text, or "blocked".
    QString id;
    QString title;
    // Always above 0.
    int64_t bytes = 0;
    // The index into the theme's category colours, by rank; none for the hatched blocked space.
    std::optional<std::size_t> colour;

    std::optional<ThemeColor> color() const;
    friend bool operator==(const Segment&, const Segment&) = default;
};

// The totals with bytes, largest first (equal ones in category order), coloured by rank; then
// the blocked space when there is any, always last.
std::vector<Segment> segments(const std::vector<FileTypeTotal>& totals, int64_t blockedBytes);

// What the "Available" bubble says, of the figures a drive's header shows (Drive::usage): the
// capacity less the indexed and the blocked bytes, never below 0; unknown where the capacity or
// the indexed bytes are. It need not match the width left over in the bar.
int64_t availableBytes(const Drive::Usage& usage);

// Gap between neighbouring rectangles; the narrowest a segment is drawn.
inline constexpr qreal spacing = 1.5;
inline constexpr qreal minimumWidth = 3;

// bytes × barWidth ÷ max(capacity, 1), at least minimumWidth: the row may run past the bar's end.
qreal width(int64_t bytes, int64_t capacity, qreal barWidth);

struct Geometry {
    // One per segment, in order, not clipped to the bar.
    std::vector<QRectF> segments;
    // What is left after the segments and the gaps; possibly nothing, and then it starts past
    // the bar's end.
    QRectF available;
};
// Without a known capacity (negative, or at the bound) there is no scale to draw the segments at:
// each is empty at the bar's start and the rest is the whole bar, as the figures beside it read
// unknown.
Geometry layout(const std::vector<Segment>& segments, int64_t capacity, const QRectF& bar);

} // namespace StorageSegments

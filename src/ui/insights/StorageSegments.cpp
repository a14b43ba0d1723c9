/*
 * Turns a drive's category totals into ordered, coloured segments and places them along a bar.
 * segments() filters, sorts and ranks; layout() then walks its result from left to right, taking
 * each size from width(). Segment::color() looks the rank up in the current theme at each call, so
 * a segment holds no colour of its own.
 */
#include "ui/insights/StorageSegments.h"

#include "catalog/Saturating.h"

#include <QCoreApplication>

#include <algorithm>

namespace StorageSegments {

std::optional<ThemeColor> Segment::color() const
{
    if (!colour)
        return std::nullopt;
    const std::vector<ThemeColor>& ramp = ThemeColors::current().categories;
    if (ramp.empty())
        return std::nullopt;
    // The ramp may be shorter than when the rank was given, so the rank is limited again here.
    return ramp[std::min(*colour, ramp.size() - 1)];
}

std::vector<Segment> segments(const std::vector<FileTypeTotal>& totals, int64_t blockedBytes)
{
    std::vector<FileTypeTotal> held;
    std::copy_if(totals.begin(), totals.end(), std::back_inserter(held),
                 [](const FileTypeTotal& t) { return t.bytes > 0; });
    std::stable_sort(held.begin(), held.end(),
                     [](const FileTypeTotal& a, const FileTypeTotal& b) { return a.bytes > b.bytes; });
    // At least 1, so that colours - 1 cannot wrap around with an empty ramp. Ranks beyond the ramp
    // share its last colour: with four colours, six segments get 0, 1, 2, 3, 3, 3.
    const std::size_t colours = std::max<std::size_t>(ThemeColors::current().categories.size(), 1);
    std::vector<Segment> out;
    for (std::size_t i = 0; i < held.size(); ++i) {
        const FileTypeTotal& t = held[i];
        out.push_back({QString::fromUtf8(t.category.rawValue().data(), qsizetype(t.category.rawValue().size())),
                       t.category.displayName(), t.bytes, std::min(i, colours - 1)});
    }
    if (blockedBytes > 0)
        out.push_back({QStringLiteral("blocked"), QCoreApplication::translate("DriveStorageBar", "Blocked space"),
                       blockedBytes, std::nullopt});
    return out;
}

int64_t availableBytes(const Drive::Usage& usage)
{
    if (!Saturating::isFigure(usage.capacity) || !Saturating::isFigure(usage.indexed))
        return Saturating::unknown;
    return std::max<int64_t>(usage.capacity - usage.indexed - usage.blocked, 0);
}

qreal width(int64_t bytes, int64_t capacity, qreal barWidth)
{
    const double divisor = double(std::max<int64_t>(capacity, 1));
    // Multiplied as doubles, since the product could overflow in 64-bit integers. In a bar 200
    // wide, 500 of 1000 bytes gives 100, and 5 bytes gives 1, raised to 3.
    return std::max(qreal(double(bytes) * double(barWidth) / divisor), minimumWidth);
}

Geometry layout(const std::vector<Segment>& segments, int64_t capacity, const QRectF& bar)
{
    Geometry out;
    if (!Saturating::isFigure(capacity)) {
        out.segments.assign(segments.size(), QRectF(bar.left(), bar.top(), 0, bar.height()));
        out.available = bar;
        return out;
    }
    qreal x = bar.left();
    for (const Segment& s : segments) {
        const qreal w = width(s.bytes, capacity, bar.width());
        out.segments.emplace_back(x, bar.top(), w, bar.height());
        x += w + spacing;
    }
    // x already includes the gap after the last segment. With those two segments in a bar from 0
    // to 200, they span 0 to 100 and 101.5 to 104.5, and the rest starts at 106, 94 wide.
    out.available = QRectF(x, bar.top(), std::max(bar.right() - x, qreal(0)), bar.height());
    return out;
}

} // namespace StorageSegments

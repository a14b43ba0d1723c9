/*
 * Adds up the drives' usage into byte totals and divides them into the slices that the chart and
 * its legend read. slices() ties the parts together: it takes the three totals from sumOver(),
 * carves the duplicates out of the indexed bytes and gives what remains of the capacity to "free".
 * drawable(), shareText() and displayColour() then work on finished slices. No results are kept
 * between calls, so figures agree only when callers pass the same drives and the same live source.
 */
#include "ui/insights/StorageFigures.h"

#include "catalog/Saturating.h"
#include "catalog/SizeFormat.h"
#include "core/AppState.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPalette>

#include <algorithm>

namespace StorageFigures {

namespace {

// `part` picks one field of each drive's usage, so the three totals share one walk. An empty
// `live` is allowed and counts the drives as offline; without drives the sum is 0.
template <typename Part>
int64_t sumOver(const std::vector<Drive>& drives, const LiveSpace& live, Part part)
{
    int64_t sum = 0;
    for (const Drive& drive : drives)
        sum = Saturating::addFigures(sum, part(drive.usage(live ? live(drive) : std::nullopt)));
    return sum;
}

} // namespace

LiveSpace liveSpaceOf(const AppState& state)
{
    return [&state](const Drive& drive) { return state.liveSpace(drive); };
}

int64_t totalCapacity(const std::vector<Drive>& drives, const LiveSpace& live)
{
    return sumOver(drives, live, [](const Drive::Usage& u) { return u.capacity; });
}

int64_t indexedBytes(const std::vector<Drive>& drives, const LiveSpace& live)
{
    return sumOver(drives, live, [](const Drive::Usage& u) { return u.indexed; });
}

int64_t blockedBytes(const std::vector<Drive>& drives, const LiveSpace& live)
{
    return sumOver(drives, live, [](const Drive::Usage& u) { return u.blocked; });
}

std::vector<Slice> slices(const std::vector<Drive>& drives, const LiveSpace& live,
                          const std::optional<DuplicateSummary>& duplicates)
{
    using Saturating::isFigure;
    const ThemeColors& colours = ThemeColors::current();
    const int64_t capacity = totalCapacity(drives, live);
    const int64_t indexed = indexedBytes(drives, live);
    const int64_t blocked = blockedBytes(drives, live);
    const int64_t found = duplicates ? duplicates->bytes : int64_t(0);
    // Duplicates are part of the indexed bytes, so they are capped by them and then taken off
    // "used"; otherwise the ring would count them twice. With 600 indexed, 150 found gives 150 and
    // 450 used, while 700 found gives 600 and 0 used.
    const int64_t dup = isFigure(indexed) ? std::min(indexed, found) : found;
    // A difference with an unknown side is unknown: the bound less a figure would read as one.
    const int64_t used = isFigure(indexed) && isFigure(dup) ? indexed - dup : Saturating::unknown;
    int64_t free = Saturating::unknown;
    // Held at 0 because indexed and blocked bytes together can exceed the capacity: 500 less 450
    // less 100 gives 0, not -50.
    if (isFigure(capacity) && isFigure(indexed) && isFigure(blocked))
        free = std::max<int64_t>(Saturating::sub(Saturating::sub(capacity, indexed), blocked), 0);
    return {
        Slice{QStringLiteral("used"), QCoreApplication::translate("StorageFigures", "Files"), used, colours.pie0},
        Slice{QStringLiteral("dup"), QCoreApplication::translate("StorageFigures", "Duplicates"), dup, colours.pie1},
        Slice{QStringLiteral("other"), QCoreApplication::translate("StorageFigures", "Trash, hidden & system"), blocked,
              colours.pie2},
        Slice{QStringLiteral("free"), QCoreApplication::translate("StorageFigures", "Unused"), free, colours.pie3},
    };
}

bool drawable(const std::vector<Slice>& slices)
{
    return std::all_of(slices.begin(), slices.end(), [](const Slice& s) { return Saturating::isFigure(s.bytes); });
}

double share(int64_t bytes, int64_t capacity)
{
    if (capacity <= 0)
        return 0;
    return static_cast<double>(bytes) / static_cast<double>(capacity);
}

QString shareText(int64_t bytes, int64_t capacity)
{
    // Checked before share(), which would calculate with the unknown marker as if it were a size.
    // 125 of 1000 reads 12.5 percent in the locale's notation.
    if (!Saturating::isFigure(bytes) || !Saturating::isFigure(capacity))
        return SizeFormat::unknown();
    const QLocale locale;
    return locale.toString(share(bytes, capacity) * 100, 'f', 1) + locale.percent();
}

QColor displayColour(const Slice& slice, const QPalette& palette)
{
    // Matched by id, so this text must stay the same as the one slices() sets.
    if (slice.id == QLatin1String("other")) {
        QColor red = Theme::systemRed().resolve(palette);
        red.setAlphaF(0.8f);
        return red;
    }
    return slice.color.resolve(palette);
}

} // namespace StorageFigures

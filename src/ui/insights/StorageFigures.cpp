#include "ui/insights/StorageFigures.h"

#include "catalog/Saturating.h"

#include <QCoreApplication>
#include <QPalette>

#include <algorithm>

namespace StorageFigures {

namespace {

template <typename Part>
int64_t sumOver(const std::vector<Drive>& drives, Part part)
{
    int64_t sum = 0;
    for (const Drive& drive : drives)
        sum = Saturating::add(sum, part(drive));
    return sum;
}

} // namespace

int64_t totalCapacity(const std::vector<Drive>& drives)
{
    return sumOver(drives, [](const Drive& d) { return d.capacity; });
}

int64_t indexedBytes(const std::vector<Drive>& drives)
{
    return sumOver(drives, [](const Drive& d) { return d.indexedBytes(); });
}

int64_t blockedBytes(const std::vector<Drive>& drives)
{
    return sumOver(drives, [](const Drive& d) { return d.blockedBytes(); });
}

std::vector<Slice> slices(const std::vector<Drive>& drives, const std::optional<DuplicateSummary>& duplicates)
{
    const ThemeColors& colours = ThemeColors::current();
    const int64_t indexed = indexedBytes(drives);
    const int64_t blocked = blockedBytes(drives);
    const int64_t dup = std::min(indexed, duplicates ? duplicates->bytes : int64_t(0));
    const int64_t free = Saturating::sub(Saturating::sub(totalCapacity(drives), indexed), blocked);
    return {
        Slice{QStringLiteral("used"), QCoreApplication::translate("StorageFigures", "Files"),
              Saturating::sub(indexed, dup), colours.pie0},
        Slice{QStringLiteral("dup"), QCoreApplication::translate("StorageFigures", "Duplicates"), dup, colours.pie1},
        Slice{QStringLiteral("other"), QCoreApplication::translate("StorageFigures", "Trash, hidden & system"), blocked,
              colours.pie2},
        Slice{QStringLiteral("free"), QCoreApplication::translate("StorageFigures", "Unused"), free < 1 ? 0 : free,
              colours.pie3},
    };
}

double share(int64_t bytes, int64_t capacity)
{
    if (capacity <= 0)
        return 0;
    return static_cast<double>(bytes) / static_cast<double>(capacity);
}

QColor displayColour(const Slice& slice, const QPalette& palette)
{
    if (slice.id == QLatin1String("other")) {
        QColor red = Theme::systemRed().resolve(palette);
        red.setAlphaF(0.8f);
        return red;
    }
    return slice.color.resolve(palette);
}

} // namespace StorageFigures

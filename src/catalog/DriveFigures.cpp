#include "catalog/Drive.h"

#include "catalog/Saturating.h"
#include "catalog/SizeFormat.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace {

// The part of `difference` (space in use the index does not account for) worth showing: more
// than 1 GB, or 1 % of what is in use on drives with 100 GB in use.
int64_t blockedShown(int64_t inUse, int64_t difference)
{
    if (inUse < 100'000'000'000)
        return difference > 1'000'000'000 ? difference : 0;
    return difference > inUse / 100 ? difference : 0;
}

} // namespace

int64_t Drive::indexedBytes() const
{
    return std::min(lastScanAt ? totalSize : used, capacity);
}

int64_t Drive::blockedBytes() const
{
    if (!lastScanAt)
        return 0;
    return blockedShown(used, Saturating::sub(std::min(capacity, used), indexedBytes()));
}

Drive::Usage Drive::usage(const std::optional<Space>& live) const
{
    using Saturating::isFigure;
    const auto liveCapacity = live && isFigure(live->capacity) ? std::optional(live->capacity) : std::nullopt;
    const auto liveUsed = live && isFigure(live->used) ? std::optional(live->used) : std::nullopt;
    // The mount writes the volume's figures into the row; one stored that is no figure is one that
    // write has not reached (yet, or ever, in a catalog that takes no writes).
    const int64_t size = isFigure(capacity) ? capacity : liveCapacity.value_or(Saturating::unknown);
    const int64_t inUse = isFigure(used) ? used : liveUsed.value_or(Saturating::unknown);

    Usage u;
    u.capacity = size;
    // The capacity must not stand in for an index whose total is unknown, as a bare min() would
    // let it: the space the volume has in use now is the next best figure, and offline there is
    // none.
    int64_t indexed = inUse;
    if (lastScanAt)
        indexed = isFigure(totalSize) ? totalSize : liveUsed.value_or(Saturating::unknown);
    u.indexed = isFigure(indexed) && isFigure(size) ? std::min(indexed, size) : indexed;

    if (lastScanAt && isFigure(totalSize) && isFigure(size) && isFigure(inUse))
        u.blocked = blockedShown(inUse, std::min(size, inUse) - u.indexed);
    return u;
}

QString Drive::cardSubtitle(const std::optional<Space>& live) const
{
    const QString typeLabel =
        iconStyle.cardLabel().value_or(kind == DriveKind::ssd ? QStringLiteral("SSD") : QStringLiteral("HDD"));
    return subtitle(usage(live).capacity, typeLabel, manufacturer);
}

QString Drive::subtitle(int64_t capacity, const QString& typeLabel, std::optional<Manufacturer> manufacturer)
{
    QStringList parts{SizeFormat::byteCount(capacity)};
    if (!typeLabel.isEmpty())
        parts << typeLabel;
    if (manufacturer)
        parts << manufacturer->displayName();
    return parts.join(QStringLiteral(" · "));
}

QString Drive::usageText(int64_t first, int64_t second, int fractionDigits)
{
    return QCoreApplication::translate("Drive", "%1 of %2 used")
        .arg(SizeFormat::short_(first, fractionDigits), SizeFormat::short_(second, fractionDigits));
}

#include "catalog/Drive.h"

#include "catalog/Saturating.h"
#include "catalog/SizeFormat.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

int64_t Drive::indexedBytes() const
{
    return std::min(lastScanAt ? totalSize : used, capacity);
}

int64_t Drive::blockedBytes() const
{
    if (!lastScanAt)
        return 0;
    const int64_t difference = Saturating::sub(std::min(capacity, used), indexedBytes());
    if (used < 100'000'000'000)
        return difference > 1'000'000'000 ? difference : 0;
    return difference > used / 100 ? difference : 0;
}

QString Drive::cardSubtitle() const
{
    const QString typeLabel =
        iconStyle.cardLabel().value_or(kind == DriveKind::ssd ? QStringLiteral("SSD") : QStringLiteral("HDD"));
    return subtitle(capacity, typeLabel, manufacturer);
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

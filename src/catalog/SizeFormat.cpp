/*
 * Turns byte counts into localized texts in decimal units. Both formatters first let
 * Saturating::isFigure reject sizes that mean nothing and return a dash for them. short_ keeps a
 * fixed number of digits, while byteCount picks digits per unit, steps up when rounding reaches
 * 1000 and trims zeros.
 */
#include "catalog/SizeFormat.h"

#include "catalog/Saturating.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>
#include <iterator>

QString SizeFormat::unknown()
{
    return QStringLiteral("\u2014");
}

QString SizeFormat::short_(int64_t bytes, int fractionDigits)
{
    if (!Saturating::isFigure(bytes))
        return unknown();
    const auto n = static_cast<double>(bytes);
    // KB is the fallback for whatever the thresholds below do not catch, so 0 bytes with two
    // digits reads 0.00 KB in an English locale.
    double value = n / 1e3;
    const char* unit = "KB";
    if (bytes >= 1'000'000'000'000) {
        value = n / 1e12;
        unit = "TB";
    } else if (bytes >= 1'000'000'000) {
        value = n / 1e9;
        unit = "GB";
    } else if (bytes >= 1'000'000) {
        value = n / 1e6;
        unit = "MB";
    }
    return QLocale().toString(value, 'f', fractionDigits) + QLatin1Char(' ') + QLatin1String(unit);
}

QString SizeFormat::byteCount(int64_t bytes)
{
    if (!Saturating::isFigure(bytes))
        return unknown();
    if (bytes < 1000) {
        if (bytes == 1)
            return QCoreApplication::translate("SizeFormat", "1 byte");
        return QCoreApplication::translate("SizeFormat", "%1 bytes").arg(QLocale().toString(static_cast<qlonglong>(bytes)));
    }
    struct Unit {
        double size;
        const char* name;
        int digits;
    };
    static constexpr Unit units[] = {{1e3, "KB", 0}, {1e6, "MB", 1}, {1e9, "GB", 2}, {1e12, "TB", 2}};
    const double n = static_cast<double>(bytes);
    // The largest unit the size reaches; a value that rounds to 1000 of it steps up one more
    // (999,999 bytes are "1 MB", as a file manager says, not "1,000 KB").
    size_t index = 0;
    while (index + 1 < std::size(units) && n >= units[index + 1].size)
        ++index;
    // Rounded exactly as the text below will be.
    const auto roundsToThousand = [&](const Unit& unit) {
        return QLocale::c().toString(n / unit.size, 'f', unit.digits).toDouble() >= 1000;
    };
    if (index + 1 < std::size(units) && roundsToThousand(units[index]))
        ++index;
    const Unit& unit = units[index];
    QString text = QLocale().toString(n / unit.size, 'f', unit.digits);
    // Drop trailing zeros and a separator left alone: "2.00" → "2", "64.30" → "64.3".
    const QString point = QLocale().decimalPoint();
    // Without this guard, whole numbers would lose real zeros: 20 KB would turn into 2 KB.
    if (unit.digits > 0) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text + QLatin1Char(' ') + QLatin1String(unit.name);
}

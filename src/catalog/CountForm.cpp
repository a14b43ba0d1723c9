/*
 * Turns a 64-bit count into display text: the count picks the source form and the translation,
 * then its formatted number fills %1.
 */
#include "catalog/CountForm.h"

#include "catalog/Saturating.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <limits>

int translationCount(int64_t n)
{
    // A plain cast could wrap 4294967297 to 1 and pick a singular; clamping keeps it large.
    return int(std::clamp<int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString countNumber(int64_t n)
{
    return Saturating::isFigure(n) ? QLocale().toString(qlonglong(n)) : QStringLiteral("\u2014");
}

QString countedText(const char* context, int64_t n, const char* one, const char* other)
{
    return QCoreApplication::translate(context, countForm(n, one, other), nullptr, translationCount(n))
        .arg(countNumber(n));
}

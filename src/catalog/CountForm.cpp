#include "catalog/CountForm.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <limits>

int translationCount(int64_t n)
{
    return int(std::clamp<int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString countNumber(int64_t n)
{
    return n < 0 ? QStringLiteral("\u2014") : QLocale().toString(qlonglong(n));
}

QString countedText(const char* context, int64_t n, const char* one, const char* other)
{
    return QCoreApplication::translate(context, countForm(n, one, other), nullptr, translationCount(n))
        .arg(countNumber(n));
}

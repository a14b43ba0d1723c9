/*
 * Turns seconds into translated texts, with numbers in the default locale's format; remaining()
 * builds its sentence around duration().
 */
#include "ui/window/TimeLeftText.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include <cmath>
#include <cstdint>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("TimeLeftText", text);
}

} // namespace

namespace TimeLeftText {

QString estimating()
{
    return tr("estimating…");
}

QString duration(double seconds)
{
    // Written as a negation so that NaN, which fails every comparison, is caught too.
    if (!(seconds >= 0))
        return {};
    // Beyond any real estimate; keeps the conversion below within range.
    constexpr double longest = 1e15;
    const auto whole = static_cast<int64_t>(std::floor(std::min(seconds, longest)));
    const int64_t hours = whole >= 3600 ? whole / 3600 : 0;
    const int64_t minutes = (whole - hours * 3600) / 60;
    const QLocale locale;
    QStringList parts;
    if (hours > 0)
        parts.append(tr("%1 hr").arg(locale.toString(static_cast<qlonglong>(hours))));
    // 3900 s gives 1 hr, 5 min and 7230 s gives 2 hr. Without hours the minutes stay even at 0, so
    // 45 s gives 0 min and not an empty text.
    if (minutes > 0 || hours == 0)
        parts.append(tr("%1 min").arg(locale.toString(static_cast<qlonglong>(minutes))));
    return parts.join(tr(", "));
}

QString remaining(double seconds)
{
    // From 60 s on duration() has at least one minute to show.
    if (seconds < 60)
        return tr("less than a minute left");
    return tr("about %1 left").arg(duration(seconds));
}

} // namespace TimeLeftText

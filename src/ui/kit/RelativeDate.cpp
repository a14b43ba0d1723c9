#include "ui/kit/RelativeDate.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cmath>
#include <limits>

namespace {

enum class Unit { year, month, week, day, hour, minute };

// Whole units from `from` to `to` (from ≤ to), stepping with `add`, which may clamp at month ends.
template <typename Add>
qint64 whole(const QDateTime& from, const QDateTime& to, qint64 estimate, Add add)
{
    qint64 n = std::max<qint64>(estimate, 0);
    while (n > 0 && add(from, n) > to)
        --n;
    while (add(from, n + 1) <= to)
        ++n;
    return n;
}

// Each text is one source string per English form, so the English reads right without a
// translation file; both carry the count, so a translation gives every plural form.
QString phrase(Unit unit, qint64 n, bool past)
{
    const int count = int(std::min<qint64>(n, std::numeric_limits<int>::max()));
    const auto tr = [count](const char* text) {
        return QCoreApplication::translate("RelativeDate", text, nullptr, count);
    };
    const bool one = count == 1;
    switch (unit) {
    case Unit::year:
        return past ? (one ? tr("%Ln year ago") : tr("%Ln years ago")) : (one ? tr("in %Ln year") : tr("in %Ln years"));
    case Unit::month:
        return past ? (one ? tr("%Ln month ago") : tr("%Ln months ago"))
                    : (one ? tr("in %Ln month") : tr("in %Ln months"));
    case Unit::week:
        return past ? (one ? tr("%Ln week ago") : tr("%Ln weeks ago")) : (one ? tr("in %Ln week") : tr("in %Ln weeks"));
    case Unit::day:
        return past ? (one ? tr("%Ln day ago") : tr("%Ln days ago")) : (one ? tr("in %Ln day") : tr("in %Ln days"));
    case Unit::hour:
        return past ? (one ? tr("%Ln hour ago") : tr("%Ln hours ago")) : (one ? tr("in %Ln hour") : tr("in %Ln hours"));
    case Unit::minute:
        break;
    }
    return past ? (one ? tr("%Ln minute ago") : tr("%Ln minutes ago"))
                : (one ? tr("in %Ln minute") : tr("in %Ln minutes"));
}

QDateTime at(Date date, const QTimeZone& zone)
{
    // Milliseconds, truncated towards the past, so a date a fraction of a second old is not
    // rounded into the future.
    const double ms = std::floor(date.secondsSince1970 * 1000);
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), zone);
}

} // namespace

namespace RelativeDate {

QString text(Date date, Date now, const QTimeZone& zone)
{
    if (!date.showable())
        return QStringLiteral("\u2014");
    const bool past = date < now;
    const QDateTime from = at(past ? date : now, zone);
    const QDateTime to = at(past ? now : date, zone);

    const qint64 years = whole(from, to, to.date().year() - from.date().year(),
                               [](const QDateTime& d, qint64 n) { return d.addYears(int(n)); });
    if (years > 0)
        return phrase(Unit::year, years, past);
    const qint64 months =
        whole(from, to, (to.date().year() - from.date().year()) * 12 + to.date().month() - from.date().month(),
              [](const QDateTime& d, qint64 n) { return d.addMonths(int(n)); });
    if (months > 0)
        return phrase(Unit::month, months, past);
    const qint64 days =
        whole(from, to, from.date().daysTo(to.date()), [](const QDateTime& d, qint64 n) { return d.addDays(n); });
    if (days >= 7)
        return phrase(Unit::week, days / 7, past);
    if (days > 0)
        return phrase(Unit::day, days, past);
    const qint64 seconds = from.secsTo(to);
    if (seconds >= 3600)
        return phrase(Unit::hour, seconds / 3600, past);
    if (seconds >= 60)
        return phrase(Unit::minute, seconds / 60, past);
    // Counted seconds read as a stopwatch ("0 seconds ago") where a person means the moment.
    return QCoreApplication::translate("RelativeDate", "just now");
}

} // namespace RelativeDate

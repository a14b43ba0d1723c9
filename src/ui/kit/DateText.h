#pragma once

#include "catalog/Date.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

// A file's or drive's date as tables and details show it: the locale's long date without its
// weekday and with the month's short name, then the locale's short time in hours and minutes, never
// seconds ("Mar 4, 2025 2:05 PM" in en_US, "4. März 2025 14:05" in de_DE, "4 Mar 2025 14:05" in
// the C locale); an em dash when there is no date.
namespace DateText {

QString abbreviated(std::optional<Date> date, const QLocale& locale = QLocale(),
                    const QTimeZone& zone = QTimeZone::systemTimeZone());

// The QDateTime format behind `abbreviated`, made once per locale by whoever formats many dates.
QString abbreviatedFormat(const QLocale& locale);
// The same with that format made beforehand, for views that format many dates in a row.
QString abbreviated(std::optional<Date> date, const QLocale& locale, const QTimeZone& zone, const QString& format);

// The width of the widest date the format writes in the locale, in the font measured: over every
// month's name, every hour (with its AM or PM where the locale writes one), day and minute of a
// year of four digits. Columns of dates are made at least this wide, so that no time is cut.
qreal widestWidth(const QFontMetricsF& metrics, const QLocale& locale, const QTimeZone& zone, const QString& format);

} // namespace DateText

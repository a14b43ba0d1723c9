#pragma once

#include "catalog/Date.h"

#include <QString>
#include <QTimeZone>

// "3 hours ago", "in 2 days": how far a date lies from now, in the largest calendar unit that is
// not zero (years, months, weeks, days, hours, minutes, seconds), truncated, with the unit's full
// name and the locale's digits. Units are counted on the calendar of `zone`, so a month is a
// calendar month and a day a calendar day. A date equal to now reads "in 0 seconds".
namespace RelativeDate {

QString text(Date date, Date now, const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace RelativeDate

#pragma once

#include "catalog/Date.h"

#include <QString>
#include <QTimeZone>

// "3 hours ago", "in 2 days": how far a date lies from now, in the largest calendar unit that is
// not zero (years, months, weeks, days, hours, minutes), truncated, with the unit's full name, the
// form its count asks for and the locale's digits. Units are counted on the calendar of `zone`, so
// a month is a calendar month and a day a calendar day. Less than a minute either way reads
// "just now". A date no date text can show reads as none, an em dash.
namespace RelativeDate {

QString text(Date date, Date now, const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace RelativeDate

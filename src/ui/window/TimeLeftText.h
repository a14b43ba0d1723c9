#pragma once

#include <QString>

// The texts of a task's time left, in the user's language and number format.
namespace TimeLeftText {

// "estimating…": not enough measured yet.
QString estimating();
// A duration in abbreviated units, truncated to whole minutes: hours and minutes from 3600 s on
// ("1 hr, 5 min", "2 hr"), else minutes ("12 min"); units that are zero are left out. Empty for
// a negative or unreadable number.
QString duration(double seconds);
// "less than a minute left" under 60 s, else "about <duration> left".
QString remaining(double seconds);

} // namespace TimeLeftText

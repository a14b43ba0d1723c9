#pragma once

#include <cstddef>
#include <functional>

// A point in time as the catalog stores it: real seconds since 1970 (UTC).
struct Date {
    double secondsSince1970 = 0;

    static Date now();
    // Earlier than any date a file can carry: 1 January of the year 1.
    static constexpr Date distantPast() { return Date{-62135769600.0}; }

    // Whether date texts can show it: finite, and in the years 1 to 9999 that their four-digit
    // years hold, with a day to spare either side so no time zone moves it out. The catalog can
    // be edited by hand; a date beyond that reads as none.
    constexpr bool showable() const
    {
        constexpr double day = 86400;
        constexpr double year10000 = 253402300800.0;
        return secondsSince1970 >= distantPast().secondsSince1970 + day && secondsSince1970 < year10000 - day;
    }

    // Written out rather than defaulted through <=>: moc cannot read the <compare> header.
    friend constexpr bool operator==(const Date&, const Date&) = default;
    friend constexpr bool operator<(const Date& a, const Date& b) { return a.secondsSince1970 < b.secondsSince1970; }
    friend constexpr bool operator>(const Date& a, const Date& b) { return b < a; }
    friend constexpr bool operator<=(const Date& a, const Date& b) { return !(b < a); }
    friend constexpr bool operator>=(const Date& a, const Date& b) { return !(a < b); }
};

template <>
struct std::hash<Date> {
    std::size_t operator()(const Date& d) const noexcept { return std::hash<double>()(d.secondsSince1970); }
};

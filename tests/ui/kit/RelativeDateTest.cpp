/*
 * Checks the wording of relative dates and of a drive's status line, and when the minute ticker
 * runs. The moment to measure from is passed in along with the date, so no expected text depends
 * on when the test runs; the status line tests take the clock once and count from that. The ticker
 * is one shared object, so its test needs it idle at the start and leaves it idle at the end.
 */
#include "ui/kit/DriveStatusLine.h"
#include "ui/kit/MinuteTicker.h"
#include "ui/kit/RelativeDate.h"

#include "catalog/Drive.h"

#include <QDateTime>
#include <QObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Noon UTC is the default, so two dates built without a time lie a whole number of days apart.
// Dividing by 1000.0 turns the milliseconds into seconds without cutting off a fraction.
Date dateAt(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    const QDateTime t(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
    return Date{t.toMSecsSinceEpoch() / 1000.0};
}

const Date now = dateAt(2026, 6, 15);

// Counts back from the fixed moment above: before(60) is 11:59 on 15 June 2026.
Date before(double seconds)
{
    return Date{now.secondsSince1970 - seconds};
}

struct Case {
    const char* name;
    Date date;
    const char* expected;
};

TEST(RelativeDate, TheLargestWholeUnitIsTold)
{
    constexpr double minute = 60, hour = 3600, day = 86400;
    // Many cases come in pairs on either side of a limit, since units are cut down and not
    // rounded: 119 seconds are 1 minute, 3599 seconds are 59 minutes. Less than a minute in either
    // direction is "just now".
    const Case cases[] = {
        {"same moment", now, "just now"},
        {"a fraction of a second", before(0.4), "just now"},
        {"one second", before(1), "just now"},
        {"just under a minute", before(59.9), "just now"},
        {"a minute", before(minute), "1 minute ago"},
        {"just under two minutes", before(2 * minute - 1), "1 minute ago"},
        {"just under an hour", before(hour - 1), "59 minutes ago"},
        {"an hour", before(hour), "1 hour ago"},
        {"three hours", before(3 * hour), "3 hours ago"},
        {"just under a day", before(day - 1), "23 hours ago"},
        {"a day", before(day), "1 day ago"},
        {"just under a week", before(7 * day - 1), "6 days ago"},
        {"a week", before(7 * day), "1 week ago"},
        {"thirteen days", before(13 * day), "1 week ago"},
        {"two weeks", before(14 * day), "2 weeks ago"},
        // 15 May to 15 June is a calendar month; a day less is 30 days, four whole weeks.
        {"a calendar month", dateAt(2026, 5, 15), "1 month ago"},
        {"a day short of a month", dateAt(2026, 5, 16), "4 weeks ago"},
        {"a second short of a year", dateAt(2025, 6, 15, 12, 0, 1), "11 months ago"},
        {"a year", dateAt(2025, 6, 15), "1 year ago"},
        {"two years and more", dateAt(2024, 2, 29), "2 years ago"},
        {"grouped as the locale groups", dateAt(1026, 6, 15), "1,000 years ago"},
        {"a second ahead", Date{now.secondsSince1970 + 1}, "just now"},
        {"just under a minute ahead", Date{now.secondsSince1970 + 59.9}, "just now"},
        {"a minute ahead", Date{now.secondsSince1970 + minute}, "in 1 minute"},
        {"two minutes ahead", Date{now.secondsSince1970 + 2 * minute}, "in 2 minutes"},
        {"an hour ahead", Date{now.secondsSince1970 + 3600}, "in 1 hour"},
        {"two days ahead", Date{now.secondsSince1970 + 2 * day + 5}, "in 2 days"},
        {"a month ahead", dateAt(2026, 7, 15), "in 1 month"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelativeDate::text(c.date, now, QTimeZone::utc()), QString::fromUtf8(c.expected)) << c.name;
}

TEST(RelativeDate, MonthsAreCountedOnTheCalendarOfTheZone)
{
    // A month from 31 January ends on 28 February, the last day February has.
    EXPECT_EQ(RelativeDate::text(dateAt(2026, 1, 31), dateAt(2026, 2, 27), QTimeZone::utc()), QStringLiteral("3 weeks ago"));
    // These are 28 days, which would also make four whole weeks; the month wins as the larger
    // unit. The day before, 27 days make only three.
    EXPECT_EQ(RelativeDate::text(dateAt(2026, 1, 31), dateAt(2026, 2, 28), QTimeZone::utc()), QStringLiteral("1 month ago"));
    // 16:00 UTC on 30 January is already 31 January in Tokyo, whose month then ends on 28 February.
    const QTimeZone tokyo("Asia/Tokyo");
    // Without time zone data for Tokyo the case below would say nothing about the code.
    ASSERT_TRUE(tokyo.isValid());
    // In UTC a month from 30 January 16:00 ends on 28 February at 16:00, four hours after the
    // second date, so 28 whole days are told as weeks.
    EXPECT_EQ(RelativeDate::text(dateAt(2026, 1, 30, 16), dateAt(2026, 2, 28, 12), QTimeZone::utc()),
              QStringLiteral("4 weeks ago"));
    // In Tokyo the same two moments are 31 January 01:00 and 28 February 21:00. The month ended at
    // 01:00 that day, so it is complete.
    EXPECT_EQ(RelativeDate::text(dateAt(2026, 1, 30, 16), dateAt(2026, 2, 28, 12), tokyo), QStringLiteral("1 month ago"));
}

TEST(DriveStatusLine, TellsTheStateTheLastScanAndTheFiles)
{
    const Date moment = Date::now();
    // A drive left at its defaults has no last scan, and then the line names neither a date nor a
    // file count. The second argument alone picks "Offline" or "Connected".
    Drive never;
    EXPECT_EQ(driveStatusLine(never, false, moment), QStringLiteral("Offline · not scanned yet"));
    EXPECT_EQ(driveStatusLine(never, true, moment), QStringLiteral("Connected · not scanned yet"));

    Drive scanned;
    scanned.lastScanAt = Date{moment.secondsSince1970 - 3 * 3600};
    scanned.fileCount = 12345;
    EXPECT_EQ(driveStatusLine(scanned, true, moment),
              QStringLiteral("Connected · Last scan 3 hours ago · 12,345 files"));

    // A clock set back after the scan: the scan lies ahead.
    Drive ahead;
    // The extra minute makes it 172860 seconds, which is still cut down to two whole days.
    ahead.lastScanAt = Date{moment.secondsSince1970 + 2 * 86400 + 60};
    ahead.fileCount = 1;
    EXPECT_EQ(driveStatusLine(ahead, false, moment), QStringLiteral("Offline · Last scan in 2 days · 1 file"));

    // A scan that has just ended, with no file, one or two.
    struct CountCase {
        int64_t files;
        const char* expected;
    };
    const CountCase counts[] = {
        {0, "Connected · Last scan just now · 0 files"},
        {1, "Connected · Last scan just now · 1 file"},
        {2, "Connected · Last scan just now · 2 files"},
    };
    for (const CountCase& c : counts) {
        Drive fresh;
        // Five seconds fall under the first minute, so the date part stays the same and only the
        // count and its plural vary.
        fresh.lastScanAt = Date{moment.secondsSince1970 - 5};
        fresh.fileCount = c.files;
        EXPECT_EQ(driveStatusLine(fresh, true, moment), QString::fromUtf8(c.expected)) << c.files;
    }
}

TEST(MinuteTicker, RunsWhileHeldAndLetsGoOfDestroyedHolders)
{
    MinuteTicker& ticker = MinuteTicker::shared();
    // If something else already held the shared ticker, the checks below could not tell whose hold
    // keeps it running.
    ASSERT_FALSE(ticker.running());
    // Held through a pointer so that it can be destroyed in the middle of the test, while the
    // second one lives to its end.
    auto first = std::make_unique<QObject>();
    QObject second;
    ticker.hold(first.get(), true);
    ticker.hold(&second, true);
    EXPECT_TRUE(ticker.running());
    ticker.hold(&second, false);
    // One holder letting go does not stop the ticker as long as another remains.
    EXPECT_TRUE(ticker.running());
    // No hold(..., false) comes first: destroying the last holder has to be enough to stop the
    // ticker.
    first.reset();
    EXPECT_FALSE(ticker.running());
}

} // namespace

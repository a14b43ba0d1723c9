/*
 * Checks the text DateText makes from a point in time for a given locale and time zone, and the
 * format pattern behind it. A helper turns calendar fields into seconds since 1970, and tables
 * pair a locale with its expected text. The tests pass UTC where a clock time is compared, so the
 * results don't depend on the machine's zone.
 */
#include "ui/kit/DateText.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

namespace {

Date utcDate(int year, int month, int day, int hour, int minute)
{
    const QDateTime t(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
    // Dividing by 1000.0 rather than 1000 keeps the result a double, so milliseconds would survive
    // as a fraction.
    return Date{t.toMSecsSinceEpoch() / 1000.0};
}

struct LocaleCase {
    const char* locale;
    const char* expected;
};

TEST(DateText, LongDateWithoutWeekdayShortMonthAndShortTime)
{
    const Date date = utcDate(2025, 3, 4, 14, 5);
    const LocaleCase cases[] = {
        {"en_US", "Mar 4, 2025 2:05 PM"},
        {"en_GB", "4 Mar 2025 14:05"},
        {"de_DE", "4. M\u00E4rz 2025 14:05"},
        {"ja_JP", "2025\u5E743\u67084\u65E5 14:05"},
        {"hu_HU", "2025. m\u00E1rc. 4. 14:05"},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.locale);
        const QString text = DateText::abbreviated(date, QLocale(QString::fromLatin1(c.locale)), QTimeZone::utc());
        EXPECT_EQ(text.toStdString(), QString::fromUtf8(c.expected).toStdString());
        // Weekday names are the patterns ddd and dddd; looking for the shorter finds both.
        EXPECT_FALSE(DateText::abbreviatedFormat(QLocale(QString::fromLatin1(c.locale))).contains(QStringLiteral("ddd")));
    }
}

TEST(DateText, HoursAndMinutesWithoutSecondsInEveryLocale)
{
    const Date date = utcDate(2026, 12, 17, 6, 17);
    // This is 06:17:40, and the expected texts still say 6:17: the seconds are dropped, not
    // rounded up to 6:18.
    const Date withSeconds{date.secondsSince1970 + 40};
    const LocaleCase cases[] = {
        {"C", "17 Dec 2026 06:17"},
        {"en_US", "Dec 17, 2026 6:17 AM"},
        {"de_DE", "17. Dez. 2026 06:17"},
        {"ja_JP", "2026\u5E7412\u670817\u65E5 6:17"},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.locale);
        const QString text = DateText::abbreviated(withSeconds, QLocale(QString::fromLatin1(c.locale)), QTimeZone::utc());
        EXPECT_EQ(text.toStdString(), QString::fromUtf8(c.expected).toStdString());
    }
    // No locale's format names seconds outside its quoted text.
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        const QString format = DateText::abbreviatedFormat(locale);
        // Tracks whether the scan is inside a quoted literal. A quote flips it, so a doubled quote
        // flips it twice and changes nothing.
        bool quoted = false;
        for (const QChar ch : format) {
            if (ch == u'\'') {
                quoted = !quoted;
            } else if (!quoted) {
                // One s also catches ss, and z stands for milliseconds.
                ASSERT_TRUE(ch != u's' && ch != u'z') << locale.name().toStdString() << ": " << format.toStdString();
            }
        }
    }
}

TEST(DateText, QuotedLettersStay)
{
    // Spanish writes "de" between the parts as a quoted literal: its letters are no pattern.
    EXPECT_EQ(DateText::abbreviatedFormat(QLocale(QStringLiteral("es_ES"))).toStdString(), "d 'de' MMM 'de' yyyy H:mm");
}

TEST(DateText, NoDateOrNoShowableDateIsADash)
{
    const QLocale us(QStringLiteral("en_US"));
    // A dash needs no zone, so the argument is left at its default.
    EXPECT_EQ(DateText::abbreviated(std::nullopt, us).toStdString(), "\u2014");
    EXPECT_EQ(DateText::abbreviated(Date{std::numeric_limits<double>::quiet_NaN()}, us).toStdString(), "\u2014");
    EXPECT_EQ(DateText::abbreviated(Date{std::numeric_limits<double>::infinity()}, us).toStdString(), "\u2014");
    // Far outside any clock, yet no undefined conversion: some text, not a crash.
    EXPECT_FALSE(DateText::abbreviated(Date{1e300}, us, QTimeZone::utc()).isEmpty());
}

} // namespace

#include "catalog/CountForm.h"
#include "catalog/Drive.h"
#include "catalog/Saturating.h"
#include "catalog/SizeFormat.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace {

Drive drive(int64_t capacity, int64_t used, std::optional<int64_t> totalSize)
{
    Drive d;
    d.capacity = capacity;
    d.used = used;
    if (totalSize) {
        d.totalSize = *totalSize;
        d.lastScanAt = Date{1};
    }
    return d;
}

TEST(DriveFigures, IndexedAndBlockedBytes)
{
    struct Case {
        int64_t capacity, used;
        std::optional<int64_t> total;
        int64_t indexed, blocked;
    };
    const Case cases[] = {
        {500'000'000'000, 600'000'000'000, std::nullopt, 500'000'000'000, 0},
        {1'000'000'000'000, 50'000'000'000, 48'999'999'999, 48'999'999'999, 1'000'000'001},
        {1'000'000'000'000, 50'000'000'000, 49'000'000'000, 49'000'000'000, 0},
        {1'000'000'000'000, 200'000'000'000, 197'999'999'999, 197'999'999'999, 2'000'000'001},
        {1'000'000'000'000, 200'000'000'000, 198'000'000'000, 198'000'000'000, 0},
        {1'000'000'000'000, 50'000'000'000, 60'000'000'000, 60'000'000'000, 0},
        {100'000'000'000, 300'000'000'000, 10, 10, 99'999'999'990},
    };
    for (const Case& c : cases) {
        const Drive d = drive(c.capacity, c.used, c.total);
        EXPECT_EQ(d.indexedBytes(), c.indexed) << c.used << "/" << c.total.value_or(-1);
        EXPECT_EQ(d.blockedBytes(), c.blocked) << c.used << "/" << c.total.value_or(-1);
    }
}

// A stored figure at the 64-bit bound (where a sum stopped, or a hand put it) or below 0 feeds no
// figure shown: what the mounted volume reports stands in for it, and offline it is unknown.
TEST(DriveFigures, AStoredFigureThatIsNoneFeedsNoShownFigure)
{
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    constexpr int64_t GB = 1'000'000'000;
    constexpr std::nullopt_t offline = std::nullopt;
    constexpr std::nullopt_t unscanned = std::nullopt;
    // 500 GB with 120 GB in use, of which the index finds 100 GB: 20 GB blocked.
    const Drive::Space live{500 * GB, 120 * GB};
    const Drive::Space nonsense{top, -1};
    struct Case {
        const char* what;
        int64_t capacity, used;
        std::optional<int64_t> total;
        std::optional<Drive::Space> live;
        Drive::Usage shown;
    };
    const Case cases[] = {
        {"every figure known, offline", 500 * GB, 120 * GB, 100 * GB, offline, {100 * GB, 20 * GB, 500 * GB}},
        {"every figure known, connected", 500 * GB, 120 * GB, 100 * GB, live, {100 * GB, 20 * GB, 500 * GB}},
        {"capacity at the bound, offline", top, 120 * GB, 100 * GB, offline, {100 * GB, 0, top}},
        {"capacity at the bound, connected", top, 120 * GB, 100 * GB, live, {100 * GB, 20 * GB, 500 * GB}},
        {"used space at the bound, offline", 500 * GB, top, 100 * GB, offline, {100 * GB, 0, 500 * GB}},
        {"used space at the bound, connected", 500 * GB, top, 100 * GB, live, {100 * GB, 20 * GB, 500 * GB}},
        // The index's total once stood in as the whole capacity: a full bar.
        {"index total at the bound, offline", 500 * GB, 120 * GB, top, offline, {top, 0, 500 * GB}},
        {"index total at the bound, connected", 500 * GB, 120 * GB, top, live, {120 * GB, 0, 500 * GB}},
        {"all at the bound, offline", top, top, top, offline, {top, 0, top}},
        {"all at the bound, connected", top, top, top, live, {120 * GB, 0, 500 * GB}},
        {"all below 0, offline", -5, -10, -100, offline, {top, 0, top}},
        {"all below 0, connected", -5, -10, -100, live, {120 * GB, 0, 500 * GB}},
        {"never scanned, used at the bound, offline", 500 * GB, top, unscanned, offline, {top, 0, 500 * GB}},
        {"never scanned, used at the bound, connected", 500 * GB, top, unscanned, live, {120 * GB, 0, 500 * GB}},
        // Only a figure that is none gives way: known ones stand as stored.
        {"stored figures other than the volume's", 400 * GB, 90 * GB, 100 * GB, live, {100 * GB, 0, 400 * GB}},
        {"a volume that reports no figure", 500 * GB, 120 * GB, 100 * GB, nonsense, {100 * GB, 20 * GB, 500 * GB}},
    };
    for (const Case& c : cases) {
        const Drive d = drive(c.capacity, c.used, c.total);
        const Drive::Usage got = d.usage(c.live);
        EXPECT_EQ(got.indexed, c.shown.indexed) << c.what;
        EXPECT_EQ(got.blocked, c.shown.blocked) << c.what;
        EXPECT_EQ(got.capacity, c.shown.capacity) << c.what;
    }

    const Drive saturated = drive(top, top, top);
    EXPECT_EQ(saturated.cardSubtitle(), QStringLiteral("— · SSD"));
    EXPECT_EQ(saturated.cardSubtitle(live), QStringLiteral("500 GB · SSD"));
}

class LocaleTest : public testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

using SizeTexts = LocaleTest;

TEST_F(SizeTexts, ShortSizesKeepTheirUnitAfterRounding)
{
    const std::tuple<int64_t, int, const char*> cases[] = {
        {999'999, 2, "1,000.00 KB"}, {1'000'000, 2, "1.00 MB"},        {0, 2, "0.00 KB"},
        {1'500'000'000'000, 2, "1.50 TB"}, {2'345'000'000, 0, "2 GB"},
        // No drive or file has a negative size: one from a tampered catalog is unknown, and so is
        // a sum that stopped at the bound; one byte below it is still a figure.
        {-5'000, 1, "—"},       {-1, 2, "—"},
        {std::numeric_limits<int64_t>::max(), 2, "—"},
        {std::numeric_limits<int64_t>::max() - 1, 2, "9,223,372.04 TB"},
    };
    for (const auto& [bytes, digits, text] : cases)
        EXPECT_EQ(SizeFormat::short_(bytes, digits), QString::fromUtf8(text)) << bytes;
    EXPECT_EQ(Drive::usageText(600'000'000'000, 2'000'000'000'000, 1), QStringLiteral("600.0 GB of 2.0 TB used"));

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SizeFormat::short_(1'500'000, 2), QStringLiteral("1,50 MB"));
    EXPECT_EQ(SizeFormat::short_(999'999, 2), QStringLiteral("1.000,00 KB"));
}

TEST_F(SizeTexts, ByteCountsInFileManagerStyle)
{
    const std::pair<int64_t, const char*> cases[] = {
        {2'000'000'000'000, "2 TB"}, {500'107'862'016, "500.11 GB"}, {64'000'000'000, "64 GB"},
        {64'300'000, "64.3 MB"},    {12'345, "12 KB"},               {512, "512 bytes"},
        {1, "1 byte"},              {0, "0 bytes"},
        // A value that rounds to 1000 of a unit is shown in the next one.
        {999'999, "1 MB"},          {999'499, "999 KB"},             {999'950'000, "1 GB"},
        {999'940'000, "999.9 MB"},  {999'995'000'000, "1 TB"},       {999'994'000'000, "999.99 GB"},
        {1'000'000'000'000'000, "1,000 TB"},
        {std::numeric_limits<int64_t>::max() - 1, "9,223,372.04 TB"},
        // A tampered capacity, or a sum that stopped at the bound: unknown, not a figure and not
        // a crash.
        {std::numeric_limits<int64_t>::max(), "—"},
        {-1, "—"},             {-999'999, "—"},
        {std::numeric_limits<int64_t>::min(), "—"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(SizeFormat::byteCount(bytes).toStdString(), text) << bytes;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SizeFormat::byteCount(500'107'862'016), QStringLiteral("500,11 GB"));
}

using Subtitles = LocaleTest;

TEST_F(Subtitles, CapacityTypeAndBrand)
{
    Drive d = drive(2'000'000'000'000, 0, std::nullopt);
    d.manufacturer = Manufacturer::samsung;
    EXPECT_EQ(d.cardSubtitle(), QStringLiteral("2 TB · SSD · Samsung"));
    d.kind = DriveKind::hdd;
    d.manufacturer.reset();
    EXPECT_EQ(d.cardSubtitle(), QStringLiteral("2 TB · HDD"));
    d.capacity = 64'000'000'000;
    d.kind = DriveKind::ssd;
    d.iconStyle = IconStyle::cfexpress;
    EXPECT_EQ(d.cardSubtitle(), QStringLiteral("64 GB · CFexpress"));
    EXPECT_EQ(Drive::subtitle(64'000'000'000, QStringLiteral("SD"), std::nullopt), QStringLiteral("64 GB · SD"));
}

using Figures = LocaleTest;

TEST_F(Figures, NegativeCountsAreUnknownAndSumsStopAtTheBoundsOf64Bits)
{
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(countNumber(12'345), QStringLiteral("12,345"));
    EXPECT_EQ(countNumber(-7), QStringLiteral("\u2014"));
    EXPECT_EQ(countedText("Test", -7, "%1 file", "%1 files"), QStringLiteral("\u2014 files"));
    EXPECT_EQ(countedText("Test", 1, "%1 file", "%1 files"), QStringLiteral("1 file"));
    // A sum that stopped at the bound says nothing of its size; one below it is still a count.
    EXPECT_EQ(countNumber(top), QStringLiteral("\u2014"));
    EXPECT_EQ(countedText("Test", top, "%1 file", "%1 files"), QStringLiteral("\u2014 files"));
    EXPECT_EQ(countNumber(top - 1), QStringLiteral("9,223,372,036,854,775,806"));

    constexpr int64_t bottom = std::numeric_limits<int64_t>::min();
    const std::tuple<int64_t, int64_t, int64_t, int64_t> cases[] = {
        // a, b, a + b, a × b
        {200, top, top, top},       {-200, bottom, bottom, top}, {top, -1, top - 1, -top},
        {3, 4, 7, 12},              {bottom, -1, bottom, top},   {-3, top, top - 3, bottom},
    };
    for (const auto& [a, b, sum, product] : cases) {
        EXPECT_EQ(Saturating::add(a, b), sum) << a << " + " << b;
        EXPECT_EQ(Saturating::mul(a, b), product) << a << " × " << b;
    }

    // A total shown is unknown once a part is: the bound less a negative part is no figure either.
    const std::tuple<int64_t, int64_t, int64_t> totals[] = {
        {3, 4, 7}, {0, 0, 0}, {top - 1, 5, top}, {top, -7, top}, {-7, top, top}, {5, -1, top}, {top, 0, top},
    };
    for (const auto& [total, part, sum] : totals)
        EXPECT_EQ(Saturating::addFigures(total, part), sum) << total << " + " << part;
}

TEST(Dates, OnlyFiniteDatesInTheYears1To9999AreShown)
{
    const std::pair<double, bool> cases[] = {
        {0, true},
        {1.7e9, true},
        {Date::distantPast().secondsSince1970, false}, // a time zone west of UTC makes it the year 0
        {Date::distantPast().secondsSince1970 + 2 * 86400, true},
        {253402128000.0, true},  // 30 December 9999, UTC
        {253402300800.0, false}, // 1 January 10000
        {1e300, false},
        {-1e300, false},
        {std::numeric_limits<double>::infinity(), false},
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& [seconds, shown] : cases)
        EXPECT_EQ(Date{seconds}.showable(), shown) << seconds;
}

} // namespace

/*
 * Pins the text forms of the catalog's five enumerations and the rule that says when a rescan is
 * due. Raw texts are checked in both directions first, then exact parsing is set against the
 * reading of stored columns, which gives a fallback instead of nothing. Card labels, hashes and
 * display names follow, and last come RescanPolicy's due rule and its reading from a settings
 * file. The cases build their own data, but the translator one of them installs acts on the whole
 * application, so that test takes it out again before it ends.
 */
#include "catalog/DriveKind.h"
#include "catalog/FileCategory.h"
#include "catalog/IconStyle.h"
#include "catalog/Manufacturer.h"
#include "catalog/RescanPolicy.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

// The raw texts are what stored rows and settings hold, so they are written out here rather
// than taken from the code: a changed letter would make every stored row read as the fallback.
template <typename E>
void expectRawTexts(const std::vector<std::string_view>& texts)
{
    const auto cases = E::allCases();
    // The loop indexes texts by the position in cases, so a shorter list would be read past its
    // end. ASSERT leaves only this helper, and the calls for the other enumerations still run.
    ASSERT_EQ(cases.size(), texts.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The numeric value has to equal the position, so "ssd" at index 1 must have the value 1.
        // A case inserted in the middle needs its text at the same place in the list below.
        EXPECT_EQ(static_cast<std::size_t>(cases[i].value()), i);
        EXPECT_EQ(cases[i].rawValue(), texts[i]);
        EXPECT_EQ(E::fromRawValue(texts[i]), cases[i]) << texts[i];
    }
}

TEST(DriveEnums, EveryCaseHasItsStoredRawTextInDisplayOrder)
{
    expectRawTexts<DriveKind>({"hdd", "ssd"});
    expectRawTexts<Manufacturer>({"adata",     "angelbird", "crucial",        "gTechnology", "intenso",   "kingston",
                                  "kioxia",    "lacie",     "lexar",          "owc",         "panasonic", "pny",
                                  "prograde",  "samsung",   "sandisk",        "seagate",     "sony",      "toshiba",
                                  "transcend", "verbatim",  "westernDigital", "other"});
    // The first case is spelled auto_ in code because auto is a C++ keyword; its stored text has
    // no underscore.
    expectRawTexts<IconStyle>({"auto",        "t7",         "t7Shield",
                               "t9",          "t5Evo",      "rugged",
                               "lacieMobile", "sandiskSSD", "sandiskPortable",
                               "myPassport",  "myBook",     "wdElements",
                               "wdBlack",     "seagate",    "seagateDesktop",
                               "canvio",      "gdrive",     "crucialX",
                               "kingstonXS",  "lexarSL",    "pocketSSD",
                               "sd",          "microSD",    "cf",
                               "cfast",       "cfexpress",  "xqd",
                               "p2"});
    expectRawTexts<RescanPolicy>({"manual", "once", "everyConnect", "daily", "weekly", "monthly"});
    expectRawTexts<FileCategory>({"images", "videos", "audio", "documents", "archives", "other"});
}

TEST(DriveEnums, ParsingIsExactAndCaseSensitive)
{
    EXPECT_EQ(DriveKind::fromRawValue("hdd"), DriveKind::hdd);
    EXPECT_EQ(DriveKind::fromRawValue("HDD"), std::nullopt);
    EXPECT_EQ(DriveKind::fromRawValue(""), std::nullopt);
    // Blanks are not trimmed: one trailing space is enough to yield no case.
    EXPECT_EQ(DriveKind::fromRawValue("hdd "), std::nullopt);
    EXPECT_EQ(Manufacturer::fromRawValue("Samsung"), std::nullopt);
    EXPECT_EQ(Manufacturer::fromRawValue("westerndigital"), std::nullopt);
    EXPECT_EQ(IconStyle::fromRawValue("Auto"), std::nullopt);
    EXPECT_EQ(RescanPolicy::fromRawValue("hourly"), std::nullopt);
}

TEST(DriveEnums, StoredColumnsFallBackPerField)
{
    struct Case {
        const char* text;
        DriveKind kind;
    };
    // "HDD" fails the exact parse and so reads as ssd, not hdd. The "ssd" row cannot tell a parsed
    // value from the fallback; the "hdd" row is what shows that valid text is kept.
    for (const Case& c : {Case{"hdd", DriveKind::hdd}, Case{"HDD", DriveKind::ssd}, Case{"", DriveKind::ssd},
                          Case{"ssd", DriveKind::ssd}, Case{"flash", DriveKind::ssd}})
        EXPECT_EQ(DriveKind::fromStoredText(c.text), c.kind) << c.text;

    EXPECT_EQ(IconStyle::fromStoredText("Auto"), IconStyle::auto_);
    EXPECT_EQ(IconStyle::fromStoredText(""), IconStyle::auto_);
    EXPECT_EQ(IconStyle::fromStoredText("t7Shield"), IconStyle::t7Shield);
}

TEST(DriveEnums, OnlyCardStylesHaveACardLabel)
{
    const std::pair<IconStyle, const char*> cards[] = {
        {IconStyle::sd, "SD"},       {IconStyle::microSD, "microSD"},     {IconStyle::cf, "CF"},
        {IconStyle::cfast, "CFast"}, {IconStyle::cfexpress, "CFexpress"}, {IconStyle::xqd, "XQD"},
        {IconStyle::p2, "P2"},
    };
    // Each style with a label adds 1. The count and the table need each other: the table alone
    // would miss a label on an eighth style, and the count alone would miss a wrong text.
    int labelled = 0;
    for (IconStyle style : IconStyle::allCases())
        labelled += style.cardLabel().has_value();
    EXPECT_EQ(labelled, 7);
    for (const auto& [style, label] : cards)
        EXPECT_EQ(style.cardLabel(), QString::fromLatin1(label));
    EXPECT_EQ(IconStyle(IconStyle::t7).cardLabel(), std::nullopt);
}

TEST(DriveEnums, EnumerationsHashByTheirRawText)
{
    // The expected value is computed, not written as a number, because std::hash results differ
    // between standard libraries.
    EXPECT_EQ(std::hash<IconStyle>()(IconStyle::auto_), std::hash<std::string_view>()("auto"));
    EXPECT_EQ(std::hash<DriveKind>()(DriveKind::hdd), std::hash<std::string_view>()("hdd"));
}

// Marks every text it is asked for, so a test sees which display names are looked up.
class MarkingTranslator : public QTranslator {
public:
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return QStringLiteral("«") + QString::fromUtf8(source) + QStringLiteral("»");
    }
    // QTranslator counts as empty while it has no translations loaded, and this one loads none.
    bool isEmpty() const override { return false; }
};

TEST(DriveEnums, OnlyTheLocalisedDisplayNamesAreLookedUp)
{
    MarkingTranslator translator;
    // Qt keeps only the pointer to this local object, so it must be removed before the test
    // returns. The checks in between use EXPECT, which carries on after a failure and so still
    // reaches the removal.
    QCoreApplication::installTranslator(&translator);

    EXPECT_EQ(Manufacturer(Manufacturer::other).displayName(), QStringLiteral("«Other»"));
    EXPECT_EQ(IconStyle(IconStyle::auto_).displayName(), QStringLiteral("«Standard (SSD / HDD)»"));
    EXPECT_EQ(IconStyle(IconStyle::p2).displayName(), QStringLiteral("«P2 Card»"));
    EXPECT_EQ(DriveKind(DriveKind::hdd).displayName(), QStringLiteral("«Hard Disk (HDD)»"));
    EXPECT_EQ(RescanPolicy(RescanPolicy::once).displayName(), QStringLiteral("«Only the first time»"));
    EXPECT_EQ(FileCategory(FileCategory::other).displayName(), QStringLiteral("«Other Files»"));

    // These names come back without marks, which shows they skip the look-up: the translator would
    // have marked them even with no translation at hand.
    EXPECT_EQ(IconStyle(IconStyle::wdBlack).displayName(), QStringLiteral("WD_BLACK P10"));
    EXPECT_EQ(Manufacturer(Manufacturer::gTechnology).displayName(), QStringLiteral("SanDisk Professional (G-DRIVE)"));
    EXPECT_EQ(IconStyle(IconStyle::cfexpress).displayName(), QStringLiteral("CFexpress"));

    QCoreApplication::removeTranslator(&translator);
    // The same call gave the marked text above, so the name is looked up on each call and not kept
    // from the first one.
    EXPECT_EQ(Manufacturer(Manufacturer::other).displayName(), QStringLiteral("Other"));
    EXPECT_EQ(DriveKind(DriveKind::ssd).displayName(), QStringLiteral("Solid State / Flash (SSD)"));
}

TEST(RescanPolicy, DueRuleByPolicy)
{
    const Date now{1'800'000'000.0};
    // A negative argument gives a date in the future: ago(-100) is 100 seconds after now.
    const auto ago = [&](double s) { return std::optional<Date>(Date{now.secondsSince1970 - s}); };
    const std::optional<Date> never;
    struct Case {
        RescanPolicy policy;
        std::optional<Date> last;
        bool initial;
        bool due;
    };
    // The limits are inclusive and not rounded: daily is not due after 86399.5 s but is after
    // 86400. A week is 604800 s and a month a fixed 30 days, 2592000 s. The initial flag holds
    // back everyConnect once a last date exists: 10 s ago is due with false, not with true. A last
    // date in the future leaves daily not due.
    const Case cases[] = {
        {RescanPolicy::manual, never, false, false},
        {RescanPolicy::manual, ago(1e9), false, false},
        {RescanPolicy::once, never, true, true},
        {RescanPolicy::once, ago(1e9), false, false},
        {RescanPolicy::once, ago(1), true, false},
        {RescanPolicy::everyConnect, never, true, true},
        {RescanPolicy::everyConnect, ago(10), true, false},
        {RescanPolicy::everyConnect, ago(10), false, true},
        {RescanPolicy::daily, never, true, true},
        {RescanPolicy::daily, ago(86399.5), false, false},
        {RescanPolicy::daily, ago(86400), true, true},
        {RescanPolicy::daily, ago(-100), false, false},
        {RescanPolicy::weekly, ago(604799), false, false},
        {RescanPolicy::weekly, ago(604800), false, true},
        {RescanPolicy::monthly, ago(2591999.9), false, false},
        {RescanPolicy::monthly, ago(2592000), true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.policy.isDue(c.last, c.initial, now), c.due)
            << c.policy.rawValue() << " last=" << (c.last ? c.last->secondsSince1970 : -1) << " initial=" << c.initial;
}

TEST(RescanPolicy, CurrentReadsTheSettingAndFallsBackToManual)
{
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed before the directory is deleted.
    Settings settings(dir.filePath(QStringLiteral("s.ini")));
    // Nothing has been written yet, so this covers the absent key.
    EXPECT_EQ(RescanPolicy::current(settings), RescanPolicy::manual);
    // The number 3 is the position of daily, yet it reads as manual: a stored number is not taken
    // as an index.
    const std::pair<QVariant, RescanPolicy> cases[] = {
        {QStringLiteral("weekly"), RescanPolicy::weekly},     {QStringLiteral("Weekly"), RescanPolicy::manual},
        {QStringLiteral("hourly"), RescanPolicy::manual},     {QStringLiteral(""), RescanPolicy::manual},
        {QStringLiteral("everyConnect"), RescanPolicy::everyConnect}, {QVariant(3), RescanPolicy::manual},
    };
    for (const auto& [stored, expected] : cases) {
        // Each pass overwrites the same key, so "Weekly" right after "weekly" also shows that the
        // earlier valid policy does not linger.
        settings.setValue(QStringLiteral("rescanPolicy"), stored);
        EXPECT_EQ(RescanPolicy::current(settings), expected) << stored.toString().toStdString();
    }
}

} // namespace

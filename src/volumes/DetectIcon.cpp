/*
 * Chooses a volume's icon from the words in its names, its brand and its bus. The names go through
 * an ordered chain of tests in which the first match wins, so moving a test can change results.
 * When nothing matches, the brand and drive kind decide through defaultIcon.
 */
#include "volumes/DriveNameText.h"
#include "volumes/MountedVolume.h"

#include <QLatin1StringView>

#include <initializer_list>

namespace {

using L = QLatin1StringView;

// The comparison is case-sensitive and the keywords are lower case, so the text has to be lower
// case too. Spaces inside a keyword count: " cf " needs a space on both sides.
bool containsAny(const QString& text, std::initializer_list<L> keywords)
{
    for (L keyword : keywords) {
        if (text.contains(keyword))
            return true;
    }
    return false;
}

// Card media first (a reader's names often carry a drive brand too), then the product looks
// that the names spell out, then the brand's standard look.
std::optional<IconStyle> styleFromNames(const QString& text, std::optional<Manufacturer> manufacturer,
                                        const QString& interconnect)
{
    // An unknown brand equals none, so tests that require a brand fail for it.
    const auto is = [&](Manufacturer brand) { return manufacturer == brand; };

    if (is(Manufacturer::panasonic)
        && (text.contains(L("p2")) || interconnect.contains(L("pc card")) || interconnect.contains(L("express"))))
        return IconStyle::p2;
    // The tests for particular cards must stay above the SD test, which accepts "card reader":
    // "cfexpress card reader" would otherwise become an SD card.
    if (containsAny(text, {L("cfexpress"), L("cfe "), L("cfx")}))
        return IconStyle::cfexpress;
    if (text.contains(L("xqd")))
        return IconStyle::xqd;
    if (text.contains(L("cfast")))
        return IconStyle::cfast;
    if (containsAny(text, {L("compactflash"), L(" cf "), L("cf card")}))
        return IconStyle::cf;
    if (interconnect.contains(L("secure digital"))
        || containsAny(text, {L("sdxc"), L("sdhc"), L("sd card"), L("card reader"), L("microsd")}))
        return text.contains(L("micro")) ? IconStyle::microSD : IconStyle::sd;
    // "T7" alone is too short to trust; it needs the brand or the word SSD beside it.
    if (containsAny(text, {L("t7"), L("t9"), L("t5")}) && (is(Manufacturer::samsung) || text.contains(L("ssd")))) {
        // Narrower models come before the plain one: "samsung t7 shield" also contains "t7" and
        // would end as t7 if that were returned first. A T5 without "evo" shares the t7 icon.
        if (text.contains(L("shield")))
            return IconStyle::t7Shield;
        if (text.contains(L("t9")))
            return IconStyle::t9;
        if (text.contains(L("evo")))
            return IconStyle::t5Evo;
        return IconStyle::t7;
    }
    // Tested for any brand and ahead of the LaCie test below, so "lacie rugged mobile" gives
    // rugged.
    if (text.contains(L("rugged")))
        return IconStyle::rugged;
    if (is(Manufacturer::lacie) && text.contains(L("mobile")))
        return IconStyle::lacieMobile;
    if (containsAny(text, {L("my passport"), L("mypassport")}))
        return IconStyle::myPassport;
    if (containsAny(text, {L("my book"), L("mybook")}))
        return IconStyle::myBook;
    if (is(Manufacturer::seagate) && text.contains(L("desk")))
        return IconStyle::seagateDesktop;
    // A Western Digital drive with none of these words is not settled here; it runs on through the
    // later tests and may reach the brand's default.
    if (is(Manufacturer::westernDigital)) {
        if (containsAny(text, {L("wd_black"), L("wd black"), L("p10")}))
            return IconStyle::wdBlack;
        if (text.contains(L("elements")))
            return IconStyle::wdElements;
    }
    if (text.contains(L("canvio")))
        return IconStyle::canvio;
    if (text.contains(L("g-drive")))
        return IconStyle::gdrive;
    if (is(Manufacturer::sandisk)) {
        // "Extreme" outranks "portable": "extreme portable" gives sandiskSSD, while "portable ssd"
        // without it gives sandiskPortable.
        const bool extreme = text.contains(L("extreme"));
        if (text.contains(L("portable")) && !extreme)
            return IconStyle::sandiskPortable;
        if (text.contains(L("ssd")) || extreme)
            return IconStyle::sandiskSSD;
    }
    if (is(Manufacturer::lexar)) {
        // Static, so the pattern is compiled once. It wants "sl" at the start of a word and three
        // digits after it: "sl500" matches, "ssl500" does not.
        static const QRegularExpression slSeries = DriveNameText::compiled(R"(\bsl\d{3})");
        if (slSeries.match(text).hasMatch())
            return IconStyle::lexarSL;
    }
    if (is(Manufacturer::kingston) && containsAny(text, {L("xs1000"), L("xs2000")}))
        return IconStyle::kingstonXS;
    return std::nullopt;
}

} // namespace

IconStyle MountedVolume::detectIcon(const std::string& joinedNames, std::optional<Manufacturer> manufacturer,
                                    const std::optional<std::string>& interconnect, std::optional<DriveKind> kind)
{
    const QString text = DriveNameText::padded(joinedNames);
    // Lowered to suit the keywords. Without an interconnect the text is empty and the bus tests
    // fail, leaving the names to decide.
    const QString bus = interconnect ? QString::fromUtf8(*interconnect).toLower() : QString();
    return styleFromNames(text, manufacturer, bus).value_or(defaultIcon(manufacturer, kind));
}

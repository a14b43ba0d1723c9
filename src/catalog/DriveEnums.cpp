/*
 * Supplies the current time, the display texts of the catalog's value types, and the rule for when
 * a drive is due for a rescan. Each display text comes from a switch over the value: proper names
 * are fixed literals, while descriptive words go through Qt's translation and so follow the
 * translators installed at the time of the call. The rescan policy is read from the settings by
 * its raw text, and isDue then decides from its arguments alone, without reading the clock.
 */
#include "catalog/Date.h"
#include "catalog/DriveKind.h"
#include "catalog/IconStyle.h"
#include "catalog/Manufacturer.h"
#include "catalog/RescanPolicy.h"
#include "platform/Settings.h"

#include <QCoreApplication>

#include <chrono>

Date Date::now()
{
    using namespace std::chrono;
    // The double keeps the fraction of a second. This is the wall clock, so a later call can give
    // an earlier time once the system time has been set back.
    return Date{duration<double>(system_clock::now().time_since_epoch()).count()};
}

QString DriveKind::displayName() const
{
    // Without a default label, compilers that warn about unhandled enum values can point out a new
    // case that has no text yet.
    switch (value()) {
    case hdd:
        return QCoreApplication::translate("DriveKind", "Hard Disk (HDD)");
    case ssd:
        return QCoreApplication::translate("DriveKind", "Solid State / Flash (SSD)");
    }
    // Reached only by a value outside the listed cases, which then shows as an empty text.
    return {};
}

QString Manufacturer::displayName() const
{
    switch (value()) {
    case adata: return QStringLiteral("ADATA");
    case angelbird: return QStringLiteral("Angelbird");
    case crucial: return QStringLiteral("Crucial");
    case gTechnology: return QStringLiteral("SanDisk Professional (G-DRIVE)");
    case intenso: return QStringLiteral("Intenso");
    case kingston: return QStringLiteral("Kingston");
    case kioxia: return QStringLiteral("Kioxia");
    case lacie: return QStringLiteral("LaCie");
    case lexar: return QStringLiteral("Lexar");
    case owc: return QStringLiteral("OWC");
    case panasonic: return QStringLiteral("Panasonic");
    case pny: return QStringLiteral("PNY");
    case prograde: return QStringLiteral("ProGrade Digital");
    case samsung: return QStringLiteral("Samsung");
    case sandisk: return QStringLiteral("SanDisk");
    case seagate: return QStringLiteral("Seagate");
    case sony: return QStringLiteral("Sony");
    case toshiba: return QStringLiteral("Toshiba");
    case transcend: return QStringLiteral("Transcend");
    case verbatim: return QStringLiteral("Verbatim");
    case westernDigital: return QStringLiteral("Western Digital");
    // The one entry that is a word rather than a name, hence the only one translated.
    case other: return QCoreApplication::translate("Manufacturer", "Other");
    }
    return {};
}

QString IconStyle::displayName() const
{
    switch (value()) {
    case auto_: return QCoreApplication::translate("IconStyle", "Standard (SSD / HDD)");
    case t7: return QStringLiteral("Samsung T7");
    case t7Shield: return QStringLiteral("Samsung T7 Shield");
    case t9: return QStringLiteral("Samsung T9");
    case t5Evo: return QStringLiteral("Samsung T5 EVO");
    case rugged: return QStringLiteral("LaCie Rugged");
    case lacieMobile: return QStringLiteral("LaCie Mobile Drive");
    case sandiskSSD: return QStringLiteral("SanDisk Extreme SSD");
    case sandiskPortable: return QStringLiteral("SanDisk Portable SSD");
    case myPassport: return QStringLiteral("WD My Passport");
    case myBook: return QStringLiteral("WD My Book");
    case wdElements: return QStringLiteral("WD Elements");
    case wdBlack: return QStringLiteral("WD_BLACK P10");
    case seagate: return QStringLiteral("Seagate One Touch / Expansion");
    case seagateDesktop: return QStringLiteral("Seagate Expansion Desktop");
    case canvio: return QStringLiteral("Toshiba Canvio");
    case gdrive: return QStringLiteral("G-DRIVE");
    case crucialX: return QStringLiteral("Crucial X");
    case kingstonXS: return QStringLiteral("Kingston XS");
    case lexarSL: return QStringLiteral("Lexar SL");
    case pocketSSD: return QCoreApplication::translate("IconStyle", "Pocket SSD");
    case sd: return QCoreApplication::translate("IconStyle", "SD Card");
    case microSD: return QCoreApplication::translate("IconStyle", "microSD Card");
    case cf: return QStringLiteral("CompactFlash");
    case cfast: return QStringLiteral("CFast");
    case cfexpress: return QStringLiteral("CFexpress");
    case xqd: return QStringLiteral("XQD");
    case p2: return QCoreApplication::translate("IconStyle", "P2 Card");
    }
    return {};
}

// Drive::cardSubtitle puts this label in place of SSD or HDD, and falls back to the drive's kind
// when there is none.
std::optional<QString> IconStyle::cardLabel() const
{
    switch (value()) {
    case sd: return QStringLiteral("SD");
    case microSD: return QStringLiteral("microSD");
    case cf: return QStringLiteral("CF");
    case cfast: return QStringLiteral("CFast");
    case cfexpress: return QStringLiteral("CFexpress");
    case xqd: return QStringLiteral("XQD");
    case p2: return QStringLiteral("P2");
    // Every style not listed above has no label, so a new memory card style must be added here
    // too, or its drives are described as SSD or HDD.
    default: return std::nullopt;
    }
}

QString RescanPolicy::displayName() const
{
    switch (value()) {
    case manual: return QCoreApplication::translate("RescanPolicy", "Manually");
    case once: return QCoreApplication::translate("RescanPolicy", "Only the first time");
    case everyConnect: return QCoreApplication::translate("RescanPolicy", "Every connect");
    case daily: return QCoreApplication::translate("RescanPolicy", "Daily");
    case weekly: return QCoreApplication::translate("RescanPolicy", "Weekly");
    case monthly: return QCoreApplication::translate("RescanPolicy", "Monthly");
    }
    return {};
}

// A drive never scanned is due under every policy except manual. `initial` matters only to
// everyConnect.
bool RescanPolicy::isDue(std::optional<Date> lastScanAt, bool initial, Date now) const
{
    // The bound itself counts as due: with a last scan at 1000 and the daily 86400 seconds, 87399
    // is too early and 87400 is due. A last scan that lies after `now` gives a negative age, so
    // the drive waits until the clock has passed it by the full interval.
    const auto olderThan = [&](double seconds) {
        return !lastScanAt || now.secondsSince1970 - lastScanAt->secondsSince1970 >= seconds;
    };
    switch (value()) {
    case manual: return false;
    case once: return !lastScanAt;
    // Once a scan is on record, a call with `initial` set does not ask for another.
    case everyConnect: return !lastScanAt || !initial;
    case daily: return olderThan(86400);
    case weekly: return olderThan(604800);
    // A month is a fixed 30 days (30 × 86400 = 2592000), whatever the calendar says.
    case monthly: return olderThan(2592000);
    }
    return false;
}

RescanPolicy RescanPolicy::current(const Settings& settings)
{
    const QString text = settings.text(QStringLiteral("rescanPolicy"));
    // A stored text that names no policy reads as manual, so a damaged setting starts no rescans.
    return fromRawValue(text.toStdString()).value_or(manual);
}

RescanPolicy RescanPolicy::current()
{
    return current(Settings::shared());
}

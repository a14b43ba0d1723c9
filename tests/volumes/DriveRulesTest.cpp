/*
 * Checks the three static rules that describe a drive from its device texts: brand, hard disk or
 * flash, and icon. The first test chains them, handing each computed result to the next rule,
 * while the later tests feed one rule at a time with chosen inputs. The rules are tables of rows,
 * and many rows hold two competing clues so that the expected value tells which one wins. A change
 * in the order of a rule therefore shows up as a failed row, printed with its inputs.
 */
#include "volumes/MountedVolume.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using M = Manufacturer;
using I = IconStyle;
using Names = std::vector<std::string>;

// Named empties tell which input is absent in a row, where several bare std::nullopt would look
// alike.
const std::optional<Manufacturer> noBrand;
const std::optional<int64_t> noVendorId;
const std::optional<std::string> noInterconnect;
const std::optional<DriveKind> noKind;
const DriveKind hdd = DriveKind::hdd;
const DriveKind ssd = DriveKind::ssd;

// The names joined as the icon rule receives them.
std::string joined(const Names& names)
{
    std::string text;
    // The blank goes before each name but the first, and names are not trimmed. {"Generic ",
    // "STORAGE DEVICE  "} becomes "Generic  STORAGE DEVICE  " with two blanks in the middle, a
    // text that the icon table below also uses.
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i ? " " : "") + names[i];
    return text;
}

// The quotes make trailing blanks visible in a failure message, which matters because "WD" and
// "WD" followed by blanks give different brands.
std::string shown(const Names& names)
{
    std::string text = "{";
    for (const std::string& name : names)
        text += "\"" + name + "\" ";
    return text + "}";
}

// Lets a missing brand be printed; reading the raw value of an empty optional would be undefined.
std::string shown(std::optional<Manufacturer> manufacturer)
{
    return manufacturer ? std::string(manufacturer->rawValue()) : "none";
}

// The three rules in the order they run when a volume is described, on real device texts.
TEST(DriveRules, BrandKindAndIconOfRealDevices)
{
    struct Case {
        // Several devices appear twice, with clean names and with names padded by blanks, and must
        // come out the same both ways.
        Names names;
        std::optional<int64_t> usbVendorId;
        // Enough to turn a hard disk into flash: ST2000DM008-2FR1 is hdd when fixed and ssd when
        // removable, with the other inputs unchanged.
        bool removable;
        std::optional<std::string> interconnect;
        // The brand expected from the first rule. For the rows with "ATA" it is none, so there the
        // kind has to come from the model text or the removable flag.
        std::optional<Manufacturer> manufacturer;
        DriveKind kind;
        IconStyle icon;
    };
    // Two rows with vendor id 0x1058 show the brand rule at work. "ASMedia ASM1153E" names no
    // known brand, so the id makes it westernDigital, which in turn gives hdd and the myPassport
    // icon. "LaCie" with the same id stays lacie, because that name outranks the id, and gets
    // rugged.
    const Case cases[] = {
        {{"Samsung", "PSSD T7 Shield"}, noVendorId, false, "USB", M::samsung, ssd, I::t7Shield},
        {{"Samsung ", "PSSD T7 Shield  "}, 0x04e8, false, "USB", M::samsung, ssd, I::t7Shield},
        {{"SanDisk Professional", "G-DRIVE"}, noVendorId, false, "USB", M::gTechnology, hdd, I::gdrive},
        {{"SanDisk", "Extreme Portable SSD"}, noVendorId, false, "USB", M::sandisk, ssd, I::sandiskSSD},
        {{"SanDisk", "Portable SSD"}, noVendorId, false, "USB", M::sandisk, ssd, I::sandiskPortable},
        {{"ASMedia", "ASM1153E"}, 0x1058, false, "USB", M::westernDigital, hdd, I::myPassport},
        {{"LaCie"}, 0x1058, false, "USB", M::lacie, hdd, I::rugged},
        {{"WD", "My Passport 25E2"}, noVendorId, false, "USB", M::westernDigital, hdd, I::myPassport},
        {{"WD      ", "My Passport 25E2"}, 0x1058, false, "USB", M::westernDigital, hdd, I::myPassport},
        {{"WD Black"}, noVendorId, false, "USB", M::westernDigital, hdd, I::wdBlack},
        {{"WD      ", "WD_BLACK P10 Game Drive"}, 0x1058, false, "USB", M::westernDigital, hdd, I::wdBlack},
        {{"ATA     ", "ST2000DM008-2FR1"}, noVendorId, false, "SATA", noBrand, hdd, I::auto_},
        {{"ATA     ", "ST2000DM008-2FR1"}, noVendorId, true, "SATA", noBrand, ssd, I::auto_},
        {{}, noVendorId, false, noInterconnect, noBrand, ssd, I::auto_},
        {{"Seagate", "Expansion Desk"}, noVendorId, false, "USB", M::seagate, hdd, I::seagateDesktop},
        {{"Seagate ", "Expansion HDD   "}, 0x0bc2, false, "USB", M::seagate, hdd, I::seagate},
        {{"Generic", "STORAGE DEVICE"}, noVendorId, true, "Secure Digital", noBrand, ssd, I::sd},
        {{"Generic ", "STORAGE DEVICE  "}, noVendorId, true, "Secure Digital", noBrand, ssd, I::sd},
        {{"Generic ", "STORAGE DEVICE  ", "MicroSD/M2"}, noVendorId, true, "Secure Digital", noBrand, ssd,
         I::microSD},
        {{"TOSHIBA ", "External USB 3.0"}, 0x0480, false, "USB", M::toshiba, hdd, I::canvio},
        {{"Samsung SSD 980 PRO 1TB"}, noVendorId, false, "PCI-Express", M::samsung, ssd, I::t7},
        {{"Kingston", "XS2000"}, 0x0951, false, "USB", M::kingston, ssd, I::kingstonXS},
        {{"Lexar", "SL660 BLAZE"}, 0x05dc, false, "USB", M::lexar, ssd, I::lexarSL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.names));
        // Only the names and the vendor id count here, so this rule can run first.
        const auto manufacturer = MountedVolume::detectManufacturer(c.names, c.usbVendorId);
        EXPECT_EQ(manufacturer, c.manufacturer) << shown(manufacturer);
        // Passes on the brand just computed and not the expected one, as in real use. One wrong
        // brand can thus fail all three checks of a row; look at the first failure.
        const DriveKind kind = MountedVolume::guessSolidState(c.names, manufacturer, c.removable);
        EXPECT_EQ(kind, c.kind) << kind.rawValue();
        // Needs both earlier results, which is why it comes last. It takes the joined text, unlike
        // the other two, which take the list of names.
        const IconStyle icon = MountedVolume::detectIcon(joined(c.names), manufacturer, c.interconnect, kind);
        EXPECT_EQ(icon, c.icon) << icon.rawValue();
    }
}

TEST(DetectManufacturer, EveryKnownUsbVendorId)
{
    // Two ids may lead to the same brand, as 0x0480 and 0x0930 do for toshiba, so the table goes
    // from id to brand and cannot be turned around.
    const std::pair<int64_t, Manufacturer> vendors[] = {
        {0x04e8, M::samsung}, {0x059f, M::lacie},    {0x0781, M::sandisk},   {0x1058, M::westernDigital},
        {0x0bc2, M::seagate}, {0x0480, M::toshiba},  {0x0930, M::toshiba},   {0x04da, M::panasonic},
        {0x0634, M::crucial}, {0x0951, M::kingston}, {0x05dc, M::lexar},     {0x054c, M::sony},
        {0x8564, M::transcend}, {0x125f, M::adata},  {0x154b, M::pny},       {0x30de, M::kioxia},
        {0x18a5, M::verbatim}, {0x1e91, M::owc},
    };
    // "USB" and "Disk" match no brand, so the answer can only come from the id. A failure prints
    // the id in hexadecimal, as it is written in the table.
    for (const auto& [id, manufacturer] : vendors)
        EXPECT_EQ(MountedVolume::detectManufacturer({"USB", "Disk"}, id), manufacturer) << std::hex << id;
    // Bridge makers and unknown ids tell nothing.
    EXPECT_EQ(MountedVolume::detectManufacturer({"USB", "Disk"}, 0x174c), noBrand);
    // Zero and negative ids are treated like any unknown id: the rule goes on to the names, which
    // tell nothing here.
    EXPECT_EQ(MountedVolume::detectManufacturer({"USB", "Disk"}, 0), noBrand);
    EXPECT_EQ(MountedVolume::detectManufacturer({"USB", "Disk"}, -1), noBrand);
}

TEST(DetectManufacturer, RulesInOrder)
{
    struct Case {
        // The names are matched as one text joined by blanks, which is how {"Portable", "WD",
        // "2TB"} comes to contain " wd " although no single name does.
        Names names;
        // An id the rule does not know must not block the names: 0x174c with "Samsung" still gives
        // samsung.
        std::optional<int64_t> usbVendorId;
        std::optional<Manufacturer> expected;
    };
    // The row order of the rule decides, not the position in the name: {"Seagate", "Samsung"} is
    // samsung although Seagate comes first. For "wd " the surroundings count. "WD" alone lacks the
    // blank after it, "WD" with padding has it, and in "Crowd Storage" the letters "wd " follow an
    // "o", so they are neither at the start nor after a blank.
    const Case cases[] = {
        // Priority keywords outrank the vendor id.
        {{"SanDisk", "PRO-G40 SSD"}, 0x0781, M::gTechnology},
        {{"SANDISK PROFESSIONAL"}, noVendorId, M::gTechnology},
        {{"G-Technology", "G-RAID"}, 0x1058, M::gTechnology},
        {{"Generic", "LaCie Rugged"}, 0x04e8, M::lacie},
        // The vendor id outranks the brand keywords.
        {{"Samsung", "PSSD T7"}, 0x0bc2, M::seagate},
        {{"WD", "My Passport"}, 0x0781, M::sandisk},
        {{"Samsung"}, 0x174c, M::samsung},
        // Brand rows in table order: an earlier row wins over a later one.
        {{"Seagate", "Samsung"}, noVendorId, M::samsung},
        {{"Lexar", "Micron"}, noVendorId, M::crucial},
        {{"Other World Computing"}, noVendorId, M::owc},
        {{"Angelbird", "AtomX SSDmini"}, noVendorId, M::angelbird},
        {{"A-DATA", "SC685"}, noVendorId, M::adata},
        {{"JMicron", "Tech"}, noVendorId, M::crucial},
        // "wd " at the very start or " wd " anywhere; nothing is padded, so a trailing "WD" is no brand.
        {{"WD"}, noVendorId, noBrand},
        {{"WD      "}, noVendorId, M::westernDigital},
        {{"Portable", "WD"}, noVendorId, noBrand},
        {{"Portable", "WD", "2TB"}, noVendorId, M::westernDigital},
        {{"Crowd Storage"}, noVendorId, noBrand},
        {{"Generic ", "STORAGE DEVICE  "}, noVendorId, noBrand},
        {{""}, noVendorId, noBrand},
        // Bytes that are not UTF-8 do not hide the rest of the name.
        {{"\xff\xfe", "Samsung"}, noVendorId, M::samsung},
    };
    for (const Case& c : cases) {
        const auto actual = MountedVolume::detectManufacturer(c.names, c.usbVendorId);
        // Prints names and result together, since all rows report from this same line.
        EXPECT_EQ(actual, c.expected) << shown(c.names) << " gave " << shown(actual);
    }
}

TEST(GuessSolidState, RulesInOrder)
{
    struct Case {
        Names names;
        // The last resort, used when neither the removable flag nor a pattern in the names has
        // decided. An empty list of names therefore gives hdd for westernDigital and ssd for no
        // brand.
        std::optional<Manufacturer> manufacturer;
        bool removable;
        DriveKind expected;
    };
    // Where a pattern is on trial, the row often has a brand that would give the opposite, so that
    // only the pattern can explain the result. "T5" with lacie is ssd, while "T50" matches nothing
    // and falls back to lacie's hdd. "Samsung HD204UI Hard Drive" is hdd although samsung alone
    // means ssd. "Elements SE SSD" is ssd because the solid-state patterns are tried first.
    const Case cases[] = {
        // Removable media are flash, whatever the names say.
        {{"Seagate", "Expansion HDD"}, M::seagate, true, ssd},
        // Solid-state patterns come before hard-disk ones.
        {{"SanDisk", "Extreme Desktop"}, M::sandisk, false, ssd},
        {{"Seagate", "Expansion SSD"}, M::seagate, false, ssd},
        {{"WD", "Elements SE SSD"}, M::westernDigital, false, ssd},
        // Hard-disk patterns come before the brand.
        {{"Samsung", "HD204UI Hard Drive"}, M::samsung, false, hdd},
        {{"ATA", "HGST HTS721010A9"}, noBrand, false, hdd},
        {{"WDC WD40EFRX-68N"}, noBrand, false, hdd},
        // Word boundaries: "st7" is no T7 and "pssd" is no "ssd".
        {{"ST750LM022 HN-M"}, noBrand, false, hdd},
        {{"Samsung", "PSSD T7"}, M::samsung, false, ssd},
        {{"Ssdx"}, M::westernDigital, false, hdd},
        {{"SD"}, M::seagate, false, ssd},
        {{"SDXC Reader"}, M::seagate, false, ssd},
        {{"T5"}, M::lacie, false, ssd},
        {{"T50"}, M::lacie, false, hdd},
        {{"CT1000X9SSD9"}, noBrand, false, ssd},
        // The padding lets whole-word patterns match at the ends.
        {{"HDD"}, noBrand, false, hdd},
        {{"bup"}, noBrand, false, hdd},
        // Without a pattern, the spinning-disk brands are hard disks and everything else is flash.
        {{"USB", "Disk"}, M::gTechnology, false, hdd},
        {{"USB", "Disk"}, M::intenso, false, hdd},
        {{"USB", "Disk"}, M::lacie, false, hdd},
        {{"USB", "Disk"}, M::seagate, false, hdd},
        {{"USB", "Disk"}, M::toshiba, false, hdd},
        {{"USB", "Disk"}, M::verbatim, false, hdd},
        {{"USB", "Disk"}, M::westernDigital, false, hdd},
        {{"USB", "Disk"}, M::samsung, false, ssd},
        {{"USB", "Disk"}, M::other, false, ssd},
        {{"USB", "Disk"}, noBrand, false, ssd},
        {{}, noBrand, false, ssd},
        {{}, M::westernDigital, false, hdd},
    };
    for (const Case& c : cases) {
        // The names go in as a list and unpadded, so the blanks that whole-word patterns need at
        // the ends have to be added inside the rule.
        const DriveKind actual = MountedVolume::guessSolidState(c.names, c.manufacturer, c.removable);
        // The removable flag is printed as 0 or 1.
        EXPECT_EQ(actual, c.expected) << shown(c.names) << " " << shown(c.manufacturer) << " removable "
                                      << c.removable << " gave " << actual.rawValue();
    }
}

// Word characters and digits are Unicode's, as in ICU: an accented letter joins the word after it,
// and any decimal digit counts.
TEST(GuessSolidState, UnicodeWordsAndDigits)
{
    // The two bytes are one UTF-8 letter. Standing right before SSD it removes the word boundary,
    // so the pattern fails and westernDigital decides for hdd. Matching by ASCII alone would see a
    // boundary there and answer ssd.
    EXPECT_EQ(MountedVolume::guessSolidState({"\xc3\x89SSD"}, M::westernDigital, false), hdd); // ÉSSD
    // The blank restores the boundary, so the pattern wins over the brand.
    EXPECT_EQ(MountedVolume::guessSolidState({"\xc3\xa9 SSD"}, M::westernDigital, false), ssd); // é SSD
    // ST followed by three Arabic-Indic digits. With no brand the fallback is ssd, so hdd proves
    // that the digits were recognised.
    EXPECT_EQ(MountedVolume::guessSolidState({"ST\xd9\xa3\xd9\xa0\xd9\xa0"}, noBrand, false), hdd); // ST٣٠٠
}

TEST(DetectIcon, RulesInOrder)
{
    struct Case {
        // Already joined, as this rule expects it; blanks inside and at the end are part of the
        // input.
        std::string joinedNames;
        // Many looks belong to a brand and need it beside the model word: "SL660" is lexarSL for
        // lexar but auto_ without a brand, and "Mobile Drive" is lacieMobile only for lacie.
        // Others, such as "G-DRIVE" or "MyPassport", are known by the text alone.
        std::optional<Manufacturer> manufacturer;
        // Compared without regard to case, as "SECURE DIGITAL" and "Secure Digital" both lead to a
        // card icon. For panasonic a card bus alone is enough for p2: "PC Card" gives it where
        // "USB" gives auto_.
        std::optional<std::string> interconnect;
        // Matters mostly for the standard look of a brand: "Toshiba" is canvio as hdd and auto_ as
        // ssd. A model found by name ignores it, so the T5 EVO keeps its icon even when called
        // hdd.
        std::optional<DriveKind> kind;
        IconStyle expected;
    };
    // Earlier groups win over later ones. "Panasonic CFexpress" on PCI-Express is p2 and not
    // cfexpress, and "SanDisk Extreme CF" is cf and not sandiskSSD. Models match as whole words:
    // the "T7" inside "ST7000NM" does not count, so Seagate's own look is used, and "XSL660" is no
    // SL model and falls back to Lexar's pocketSSD. "LaCie Rugged T7" has neither the Samsung
    // brand nor the word SSD, so it passes the T7 rule and ends as rugged.
    const Case cases[] = {
        // Panasonic P2 cards, by name or by a card bus.
        {"Panasonic P2 Card", M::panasonic, "USB", ssd, I::p2},
        {"Panasonic", M::panasonic, "PC Card", ssd, I::p2},
        {"Panasonic CFexpress", M::panasonic, "PCI-Express", ssd, I::p2},
        {"Panasonic", M::panasonic, "USB", ssd, I::auto_},
        {"Generic P2", noBrand, "USB", ssd, I::auto_},
        // Card media, before any drive look.
        {"Sony CFexpress Type A", M::sony, "USB", ssd, I::cfexpress},
        {"ProGrade CFE", M::prograde, "USB", ssd, I::cfexpress},
        {"Angelbird AV PRO CFX", M::angelbird, "USB", ssd, I::cfexpress},
        {"Sony XQD", M::sony, "USB", ssd, I::xqd},
        {"Angelbird AtomX CFast", M::angelbird, "USB", ssd, I::cfast},
        {"SanDisk Extreme CF", M::sandisk, "USB", ssd, I::cf},
        {"Lexar CF Card", M::lexar, "USB", ssd, I::cf},
        {"CompactFlash", noBrand, noInterconnect, noKind, I::cf},
        {"CFG", noBrand, noInterconnect, noKind, I::auto_},
        {"SanDisk Extreme SDXC", M::sandisk, "USB", ssd, I::sd},
        {"Generic Card Reader", noBrand, "USB", ssd, I::sd},
        {"Generic microSD Reader", noBrand, "USB", ssd, I::microSD},
        {"Generic  STORAGE DEVICE  ", noBrand, "SECURE DIGITAL", ssd, I::sd},
        {"Generic STORAGE DEVICE Micro", noBrand, "Secure Digital", ssd, I::microSD},
        // Samsung's portable SSDs need the brand or the word SSD beside the model.
        {"Samsung PSSD T9", M::samsung, "USB", ssd, I::t9},
        {"Samsung Portable SSD T5 EVO", M::samsung, "USB", hdd, I::t5Evo},
        {"Samsung Portable SSD T7", M::samsung, "USB", ssd, I::t7},
        {"Generic T7 SSD", noBrand, "USB", ssd, I::t7},
        {"Generic T7", noBrand, "USB", ssd, I::auto_},
        {"Seagate ST7000NM", M::seagate, "SATA", hdd, I::seagate},
        {"LaCie Rugged T7", M::lacie, "USB", hdd, I::rugged},
        // Product looks.
        {"LaCie Rugged Mini", M::lacie, "USB", hdd, I::rugged},
        {"LaCie Mobile Drive", M::lacie, "USB", hdd, I::lacieMobile},
        {"Generic Mobile Drive", noBrand, "USB", hdd, I::auto_},
        {"MyPassport 0748", noBrand, "USB", hdd, I::myPassport},
        {"WD My Book 25EE", M::westernDigital, "USB", hdd, I::myBook},
        {"Seagate Expansion Desk", M::seagate, "USB", hdd, I::seagateDesktop},
        {"Generic Desk", noBrand, "USB", hdd, I::auto_},
        {"WD_BLACK P10", M::westernDigital, "USB", hdd, I::wdBlack},
        {"WD P10 Game Drive", M::westernDigital, "USB", hdd, I::wdBlack},
        {"WD Elements 25A3", M::westernDigital, "USB", hdd, I::wdElements},
        {"WD Game Drive", M::westernDigital, "USB", hdd, I::myPassport},
        {"Elements", noBrand, "USB", hdd, I::auto_},
        {"Toshiba Canvio Basics", M::toshiba, "USB", hdd, I::canvio},
        {"G-DRIVE", noBrand, "USB", hdd, I::gdrive},
        {"SanDisk Extreme Portable", M::sandisk, "USB", ssd, I::sandiskSSD},
        {"SanDisk Portable", M::sandisk, "USB", ssd, I::sandiskPortable},
        {"SanDisk Cruzer", M::sandisk, "USB", hdd, I::auto_},
        {"Lexar SL660", M::lexar, "USB", ssd, I::lexarSL},
        {"Lexar XSL660", M::lexar, "USB", ssd, I::pocketSSD},
        {"Generic SL660", noBrand, "USB", ssd, I::auto_},
        {"Kingston XS1000", M::kingston, "USB", ssd, I::kingstonXS},
        {"Kingston DataTraveler", M::kingston, "USB", ssd, I::pocketSSD},
        // Otherwise the brand's standard look.
        {"Toshiba", M::toshiba, "USB", ssd, I::auto_},
        {"Toshiba", M::toshiba, "USB", hdd, I::canvio},
        {"Samsung", M::samsung, noInterconnect, noKind, I::t7},
        {"", noBrand, noInterconnect, noKind, I::auto_},
    };
    for (const Case& c : cases) {
        // Brand and kind come from the row here, not from the other two rules, so combinations
        // that those would not produce can be tried as well.
        const IconStyle actual = MountedVolume::detectIcon(c.joinedNames, c.manufacturer, c.interconnect, c.kind);
        // The text is quoted to show its blanks and to keep an empty one visible.
        EXPECT_EQ(actual, c.expected) << "\"" << c.joinedNames << "\" " << shown(c.manufacturer) << " gave "
                                      << actual.rawValue();
    }
}

} // namespace

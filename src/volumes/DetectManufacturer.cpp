/*
 * Works out a volume's brand from its names and its USB vendor id. Evidence is tried in a fixed
 * order: names that outrank the id, the id itself, the general brand names, and last a bare "WD".
 * The first hit is returned, and no hit gives an empty result. The tables are built on first use
 * and shared by later calls.
 */
#include "volumes/DriveNameText.h"
#include "volumes/MountedVolume.h"

#include <QLatin1StringView>

#include <unordered_map>

namespace {

// The views do not own their characters, so keywords must be string literals or other text that
// outlives the table.
struct BrandKeywords {
    Manufacturer manufacturer;
    std::vector<QLatin1StringView> keywords;
};

// Names that settle the brand before the USB vendor id does: G-Technology drives are sold
// under SanDisk's USB id, and LaCie ships bridges of several other makers.
const std::vector<BrandKeywords>& priorityBrandKeywords()
{
    using L = QLatin1StringView;
    // "sandisk professional" has to be found here, because the plain "sandisk" row of the general
    // table would match it as well.
    static const std::vector<BrandKeywords> table{
        {Manufacturer::gTechnology,
         {L("g-drive"), L("g-technology"), L("gtech"), L("sandisk professional"), L("sandisk pro-")}},
        {Manufacturer::lacie, {L("lacie")}},
    };
    return table;
}

// The USB vendor ids of the brands' own enclosures; a bridge chip of another maker tells nothing.
const std::unordered_map<int64_t, Manufacturer>& usbVendors()
{
    // A brand may have several ids, as Toshiba does, but each id can stand only once because it is
    // the key. Brands without an entry, such as Intenso or Angelbird, are recognised by name
    // alone.
    static const std::unordered_map<int64_t, Manufacturer> table{
        {0x04e8, Manufacturer::samsung},   {0x059f, Manufacturer::lacie},
        {0x0781, Manufacturer::sandisk},   {0x1058, Manufacturer::westernDigital},
        {0x0bc2, Manufacturer::seagate},   {0x0480, Manufacturer::toshiba},
        {0x0930, Manufacturer::toshiba},   {0x04da, Manufacturer::panasonic},
        {0x0634, Manufacturer::crucial},   {0x0951, Manufacturer::kingston},
        {0x05dc, Manufacturer::lexar},     {0x054c, Manufacturer::sony},
        {0x8564, Manufacturer::transcend}, {0x125f, Manufacturer::adata},
        {0x154b, Manufacturer::pny},       {0x30de, Manufacturer::kioxia},
        {0x18a5, Manufacturer::verbatim},  {0x1e91, Manufacturer::owc},
    };
    return table;
}

// Tried after the USB vendor id, row by row: the first row with a keyword in the names wins.
const std::vector<BrandKeywords>& brandKeywords()
{
    using L = QLatin1StringView;
    // G-Technology and LaCie have no row, as their keywords have been tried before this table is
    // reached. Keywords are matched case-sensitively against lowered text, so new ones must be
    // lower case. The space in "wdc " is part of the keyword.
    static const std::vector<BrandKeywords> table{
        {Manufacturer::samsung, {L("samsung"), L("pssd t"), L("portable ssd t")}},
        {Manufacturer::sandisk, {L("sandisk")}},
        {Manufacturer::westernDigital,
         {L("western digital"), L("wdc "), L("wd my"), L("wd elements"), L("wd_black"), L("my passport"),
          L("my book")}},
        {Manufacturer::seagate, {L("seagate"), L("expansion hdd"), L("backup+"), L("one touch")}},
        {Manufacturer::toshiba, {L("toshiba"), L("canvio")}},
        {Manufacturer::panasonic, {L("panasonic")}},
        {Manufacturer::crucial, {L("crucial"), L("micron")}},
        {Manufacturer::kingston, {L("kingston")}},
        {Manufacturer::lexar, {L("lexar")}},
        {Manufacturer::sony, {L("sony")}},
        {Manufacturer::transcend, {L("transcend"), L("storejet")}},
        {Manufacturer::adata, {L("adata"), L("a-data")}},
        {Manufacturer::pny, {L("pny")}},
        {Manufacturer::kioxia, {L("kioxia")}},
        {Manufacturer::intenso, {L("intenso")}},
        {Manufacturer::verbatim, {L("verbatim")}},
        {Manufacturer::owc, {L("owc"), L("other world computing")}},
        {Manufacturer::angelbird, {L("angelbird"), L("atomx")}},
        {Manufacturer::prograde, {L("prograde")}},
    };
    return table;
}

// Row order decides, not the position in the text: for "lexar sandisk" the general table gives
// SanDisk, whose row comes first. Keywords also match inside longer words, so a short one can hit
// by accident.
std::optional<Manufacturer> firstRowContained(const std::vector<BrandKeywords>& rows, const QString& text)
{
    for (const BrandKeywords& row : rows) {
        for (QLatin1StringView keyword : row.keywords) {
            if (text.contains(keyword))
                return row.manufacturer;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<Manufacturer> MountedVolume::detectManufacturer(const std::vector<std::string>& names,
                                                              std::optional<int64_t> usbVendorId)
{
    const QString text = DriveNameText::joinedLower(names);

    // Goes before the id: a drive named "g-drive" with id 0x0781 is G-Technology, though the id
    // alone would say SanDisk.
    if (const auto brand = firstRowContained(priorityBrandKeywords(), text))
        return brand;
    if (usbVendorId) {
        const auto& vendors = usbVendors();
        // An id that is not in the table decides nothing, and the search goes on with the names. A
        // listed id outranks them: 0x1058 gives Western Digital even if a name says "seagate".
        if (const auto found = vendors.find(*usbVendorId); found != vendors.end())
            return found->second;
    }
    if (const auto brand = firstRowContained(brandKeywords(), text))
        return brand;
    // Western Digital often reports just "WD" as its vendor.
    if (text.startsWith(QLatin1StringView("wd ")) || text.contains(QLatin1StringView(" wd ")))
        return Manufacturer::westernDigital;
    return std::nullopt;
}

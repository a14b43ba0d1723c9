/*
 * Guesses from a drive's names whether it is flash or a spinning disk. The tests run in a fixed
 * order: removable media, flash words, hard disk words, then the brand, with solid state as the
 * answer when nothing else decides. Both pattern lists are built on first use and shared by later
 * calls.
 */
#include "volumes/DriveNameText.h"
#include "volumes/MountedVolume.h"

namespace {

// Product words and model numbers of flash media: SSD lines, card formats, readers and sticks.
const std::vector<QRegularExpression>& solidStatePatterns()
{
    // Matched against lower-cased text, so an upper-case letter in a pattern would never match.
    // Short model names need their word boundaries: \bt[579]\b takes "t7" but not "t70".
    static const std::vector<QRegularExpression> patterns = DriveNameText::compiled({
        R"(\bssd\b)",
        R"(nvme)",
        R"(\bpssd)",
        R"(flash)",
        R"(solid.?state)",
        R"(\bt[579]\b)",
        R"(extreme)",
        R"(\bx(6|8|9|10)\b)",
        R"(x9 ?pro)",
        R"(\bxs[12]000)",
        R"(\bsl\d{3})",
        R"(card ?reader)",
        R"(\bsd(xc|hc)?\b)",
        R"(cfexpress)",
        R"(\bxqd)",
        R"(cfast)",
        R"(compactflash)",
        R"(\bwds\d)",
        R"(\bct\d+(p|x|mx|bx))",
        R"(\bsa400)",
        R"(\bmz-)",
        R"(\bpro-g40)",
        R"(thunderbolt)",
        R"(\busb ?(stick|flash))",
        R"(datatraveler)",
        R"(jumpdrive)",
        R"(cruzer)",
        R"(ultra fit)",
    });
    return patterns;
}

// Model numbers and product lines of spinning disks.
const std::vector<QRegularExpression>& hardDiskPatterns()
{
    // Broad words such as "desktop" or "expansion" can stand here because these patterns are tried
    // only after no flash word matched.
    static const std::vector<QRegularExpression> patterns = DriveNameText::compiled({
        R"(\bst\d{3,})",
        R"(\bwdc\b)",
        R"(\bwd\d{2,}[a-z])",
        R"(\bhgst)",
        R"(hitachi)",
        R"(\bhts\d)",
        R"(\bhus\d)",
        R"(\bhdw[a-z])",
        R"(\bmq0\d)",
        R"(\bmg0\d)",
        R"(\bdt01)",
        R"(\bmk\d{4})",
        R"(\bhdd\b)",
        R"(hard ?(disk|drive))",
        R"(my passport)",
        R"(my book)",
        R"(elements)",
        R"(expansion)",
        R"(backup ?(\+|plus))",
        R"(\bbup\b)",
        R"(one touch)",
        R"(canvio)",
        R"(rugged (mini|usb|raid|thunderbolt))",
        R"(\bd2\b)",
        R"(porsche design)",
        R"(g-drive)",
        R"(game drive)",
        R"(external usb 3)",
        R"(desktop)",
    });
    return patterns;
}

// Brands whose unnamed drives are mostly spinning disks.
bool isSpinningDiskBrand(Manufacturer manufacturer)
{
    switch (manufacturer.value()) {
    case Manufacturer::gTechnology:
    case Manufacturer::intenso:
    case Manufacturer::lacie:
    case Manufacturer::seagate:
    case Manufacturer::toshiba:
    case Manufacturer::verbatim:
    case Manufacturer::westernDigital:
        return true;
    default:
        return false;
    }
}

} // namespace

DriveKind MountedVolume::guessSolidState(const std::vector<std::string>& names,
                                         std::optional<Manufacturer> manufacturer, bool removable)
{
    // Decided before the names are read, so a removable device counts as solid state even if its
    // name says "hdd".
    if (removable)
        return DriveKind::ssd;
    const QString text = DriveNameText::padded(names);
    // Flash words first: "Extreme" beats "Desktop" in one name.
    if (DriveNameText::anyMatches(solidStatePatterns(), text))
        return DriveKind::ssd;
    if (DriveNameText::anyMatches(hardDiskPatterns(), text))
        return DriveKind::hdd;
    // With no telling word, a Seagate drive becomes hdd, while an unknown brand or one outside the
    // list becomes ssd.
    return manufacturer && isSpinningDiskBrand(*manufacturer) ? DriveKind::hdd : DriveKind::ssd;
}

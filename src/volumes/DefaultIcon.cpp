/*
 * Picks the standard icon for a brand and drive kind, for use when the drive's names do not spell
 * out a particular look. Some brands have one icon for both kinds, others only for one of them,
 * and the rest leave the choice to auto_.
 */
#include "volumes/MountedVolume.h"

IconStyle MountedVolume::defaultIcon(std::optional<Manufacturer> manufacturer, std::optional<DriveKind> kind)
{
    if (!manufacturer)
        return IconStyle::auto_;
    // An unknown kind compares unequal to hdd and is handled like an SSD: Samsung without a kind
    // gives t7, with hdd it gives auto_.
    const bool hdd = kind == DriveKind::hdd;
    switch (manufacturer->value()) {
    case Manufacturer::adata:
    case Manufacturer::intenso:
    case Manufacturer::kingston:
    case Manufacturer::kioxia:
    case Manufacturer::lexar:
    case Manufacturer::pny:
    case Manufacturer::transcend:
    case Manufacturer::verbatim:
        return hdd ? IconStyle::auto_ : IconStyle::pocketSSD;
    case Manufacturer::crucial:
        return hdd ? IconStyle::auto_ : IconStyle::crucialX;
    case Manufacturer::gTechnology:
        return IconStyle::gdrive;
    case Manufacturer::lacie:
        return IconStyle::rugged;
    case Manufacturer::samsung:
        return hdd ? IconStyle::auto_ : IconStyle::t7;
    case Manufacturer::sandisk:
        return hdd ? IconStyle::auto_ : IconStyle::sandiskSSD;
    case Manufacturer::seagate:
        return IconStyle::seagate;
    case Manufacturer::toshiba:
        // The other way round from the brands above: only a known hard disk gets canvio, an
        // unknown kind stays auto_.
        return hdd ? IconStyle::canvio : IconStyle::auto_;
    case Manufacturer::westernDigital:
        return IconStyle::myPassport;
    case Manufacturer::angelbird:
    case Manufacturer::owc:
    case Manufacturer::panasonic:
    case Manufacturer::prograde:
    case Manufacturer::sony:
    case Manufacturer::other:
        return IconStyle::auto_;
    }
    // Reached only by a value that no case names.
    return IconStyle::auto_;
}

/*
 * Checks which icon a volume gets by default from its manufacturer and medium kind, either of
 * which may be unknown.
 */
#include "volumes/MountedVolume.h"

#include <gtest/gtest.h>

namespace {

TEST(DefaultIcon, ByManufacturerAndKind)
{
    using M = Manufacturer;
    using I = IconStyle;
    struct Case {
        std::optional<Manufacturer> manufacturer;
        std::optional<DriveKind> kind;
        IconStyle expected;
    };
    // Only hdd and ssd get a value here; none stays an empty optional, the kind not being known.
    const std::optional<DriveKind> none, hdd = DriveKind::hdd, ssd = DriveKind::ssd;
    // For some brands the kind matters: crucial gives crucialX for ssd but auto_ for hdd, and
    // toshiba gives canvio for hdd alone. An unknown kind can still give a brand's icon, as
    // samsung with none gives t7.
    const Case cases[] = {
        {M::adata, ssd, I::pocketSSD},     {M::verbatim, none, I::pocketSSD}, {M::kingston, hdd, I::auto_},
        {M::crucial, ssd, I::crucialX},    {M::crucial, hdd, I::auto_},       {M::gTechnology, hdd, I::gdrive},
        {M::gTechnology, ssd, I::gdrive},  {M::lacie, hdd, I::rugged},        {M::samsung, none, I::t7},
        {M::samsung, hdd, I::auto_},       {M::sandisk, ssd, I::sandiskSSD},  {M::seagate, ssd, I::seagate},
        {M::toshiba, hdd, I::canvio},      {M::toshiba, ssd, I::auto_},       {M::toshiba, none, I::auto_},
        {M::westernDigital, ssd, I::myPassport}, {M::sony, ssd, I::auto_},   {M::other, hdd, I::auto_},
        {std::nullopt, ssd, I::auto_},     {std::nullopt, hdd, I::auto_},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MountedVolume::defaultIcon(c.manufacturer, c.kind), c.expected)
            << (c.manufacturer ? c.manufacturer->rawValue() : "none") << "/"
            << (c.kind ? c.kind->rawValue() : "none");
}

} // namespace

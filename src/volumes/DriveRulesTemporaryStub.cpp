// TEMPORARY: stands in for the brand rules until they land; removed before the final commit.
#include "volumes/MountedVolume.h"

std::optional<Manufacturer> MountedVolume::detectManufacturer(const std::vector<std::string>&, std::optional<int64_t>)
{
    return Manufacturer::other;
}
DriveKind MountedVolume::guessSolidState(const std::vector<std::string>&, std::optional<Manufacturer>, bool removable)
{
    return removable ? DriveKind::ssd : DriveKind::hdd;
}
IconStyle MountedVolume::detectIcon(const std::string&, std::optional<Manufacturer>, const std::optional<std::string>&,
                                    std::optional<DriveKind>)
{
    return IconStyle::auto_;
}

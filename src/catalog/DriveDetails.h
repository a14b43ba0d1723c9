#pragma once

#include "catalog/Date.h"
#include "catalog/DriveKind.h"
#include "catalog/IconStyle.h"
#include "catalog/Manufacturer.h"

#include <optional>

// What the user chose in the details alert when adding a drive.
struct DriveDetails {
    std::optional<Manufacturer> manufacturer;
    DriveKind kind = DriveKind::ssd;
    IconStyle icon = IconStyle::auto_;
    std::optional<Date> purchasedAt;
};

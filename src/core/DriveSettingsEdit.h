#pragma once

#include "catalog/Date.h"
#include "catalog/Drive.h"
#include "catalog/DriveKind.h"
#include "catalog/IconStyle.h"
#include "catalog/Manufacturer.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// What the drive settings sheet hands over on Save: the drive as it was when the sheet opened and
// the values edited in it. The writes compare against the former, never against a later record.
struct DriveSettingsEdit {
    Drive drive;
    std::string label;
    std::string note;
    DriveKind kind = DriveKind::ssd;
    std::optional<Manufacturer> manufacturer;
    IconStyle iconStyle = IconStyle::auto_;
    std::optional<std::string> color;
    std::optional<int64_t> groupId;
    std::optional<Date> purchasedAt;

    // The purchase date is to be written (added, removed or changed).
    bool purchaseDateChanged() const { return purchasedAt != drive.purchasedAt; }

    // A label as stored: spaces, tabs and the other Unicode space separators taken off both ends,
    // line breaks kept.
    static QString trimmedLabel(const QString& label);
};

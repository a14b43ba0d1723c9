#pragma once

#include "catalog/Date.h"
#include "catalog/DriveKind.h"
#include "catalog/HashCombine.h"
#include "catalog/IconStyle.h"
#include "catalog/Manufacturer.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// One archived drive, one row of the drives table. Texts are the bytes stored; a drive is shown
// by its label, or by its volume name when the label is empty.
struct Drive {
    int64_t id = 0;
    std::string volumeUUID;
    std::string name;
    std::string label;
    std::string note;
    DriveKind kind = DriveKind::ssd;
    int64_t capacity = 0;
    int64_t used = 0;
    std::string filesystem;
    Date addedAt;
    std::optional<Date> lastScanAt;
    int64_t fileCount = 0;
    int64_t folderCount = 0;
    int64_t totalSize = 0;
    std::optional<int64_t> rootId;
    std::optional<Manufacturer> manufacturer;
    std::string model;
    IconStyle iconStyle = IconStyle::auto_;
    std::optional<std::string> color;
    std::optional<int64_t> groupId;
    std::string tmNotice;
    std::optional<Date> purchasedAt;
    int ageNotified = 0;

    // A volume without a name is mounted under its file system's UUID, so a drive stored without
    // one (a catalog edited by hand) is shown by that.
    const std::string& displayName() const { return !label.empty() ? label : !name.empty() ? name : volumeUUID; }

    // Bytes covered by the index: the used space before the first scan; never above capacity.
    int64_t indexedBytes() const;
    // Space in use that the index does not account for (trash, hidden and system files,
    // skipped items); 0 unless it is more than 1 GB, or 1 % on drives with 100 GB in use.
    int64_t blockedBytes() const;

    // The space the drive's mounted volume reports now: its size and the part of it in use.
    struct Space {
        int64_t capacity = 0;
        int64_t used = 0;
        friend bool operator==(const Space&, const Space&) = default;
    };
    // The figures of the drive's space that its card, row and header show, and the overview sums:
    // the indexed and the blocked bytes as above, and the capacity. Each is Saturating::unknown
    // when none is known.
    struct Usage {
        int64_t indexed = 0;
        int64_t blocked = 0;
        int64_t capacity = 0;
        friend bool operator==(const Usage&, const Usage&) = default;
    };
    // `live`: what the volume reports while the drive is connected. A stored figure that is no
    // figure (negative, or at the bound where a sum stopped) feeds no figure here: the volume's
    // stands in for it where the drive is connected, else the figure is unknown and the blocked
    // bytes are 0.
    Usage usage(const std::optional<Space>& live) const;
    // "2 TB · SSD · Samsung"; a card shows its medium ("SD") instead of SSD or HDD. The capacity
    // is the one `usage` gives.
    QString cardSubtitle(const std::optional<Space>& live = std::nullopt) const;
    // The subtitle of a drive or of a volume not in the archive yet.
    static QString subtitle(int64_t capacity, const QString& typeLabel, std::optional<Manufacturer> manufacturer);
    // "<first> of <second> used", each a short size text.
    static QString usageText(int64_t first, int64_t second, int fractionDigits);

    friend bool operator==(const Drive&, const Drive&) = default;
};

template <>
struct std::hash<Drive> {
    std::size_t operator()(const Drive& d) const noexcept
    {
        return HashCombine()
            .add(d.id).add(d.volumeUUID).add(d.name).add(d.label).add(d.note).add(d.kind)
            .add(d.capacity).add(d.used).add(d.filesystem).add(d.addedAt).add(d.lastScanAt)
            .add(d.fileCount).add(d.folderCount).add(d.totalSize).add(d.rootId).add(d.manufacturer)
            .add(d.model).add(d.iconStyle).add(d.color).add(d.groupId).add(d.tmNotice)
            .add(d.purchasedAt).add(d.ageNotified)
            .result();
    }
};

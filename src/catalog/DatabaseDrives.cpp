/*
 * Keeps the rows of the drives table: adds a drive, brings it up to date from a mounted volume and
 * stores the user's edits. Each method does its database work in one synchronous block on m_queue,
 * so a read and the write that depends on it are not split by other work on that queue. Detected
 * and chosen values share the same columns; kind_manual and icon_manual tell them apart. The edits
 * set these flags, and refreshDrive and setManufacturer look at them before replacing a value.
 */
#include "catalog/Database.h"

#include "volumes/MountedVolume.h"

#include <algorithm>

namespace {

// No manufacturer becomes an empty SQLValue, the null that refreshDrive's IS NULL test looks for.
SQLValue rawText(std::optional<Manufacturer> manufacturer)
{
    return manufacturer ? SQLValue(std::string(manufacturer->rawValue())) : SQLValue();
}

std::string rawText(DriveKind kind)
{
    return std::string(kind.rawValue());
}

std::optional<DriveKind> storedKind(const std::optional<std::string>& text)
{
    return text ? DriveKind::fromRawValue(*text) : std::nullopt;
}

} // namespace

int64_t Database::addDrive(const MountedVolume& volume, std::optional<Manufacturer> manufacturer,
                           const std::optional<DriveDetails>& details)
{
    return m_queue->sync([&] {
        int64_t id = 0;
        transaction([&] {
            // Adding a volume also takes it off the ignored list, even when the drive turns out to
            // be known already.
            m_conn->run("DELETE FROM ignored_volumes WHERE volume_uuid=?", {volume.uuid});
            // A known volume keeps its row as it is: manufacturer and details are not applied, and
            // only its id is returned.
            if (auto existing = m_conn->scalar("SELECT id FROM drives WHERE volume_uuid=?", {volume.uuid})) {
                id = *existing;
                return;
            }

            const std::optional<Manufacturer> maker = manufacturer ? manufacturer : volume.manufacturer;
            const DriveKind detectedKind = volume.detectedKind.value_or(DriveKind::ssd);
            const DriveKind kind = details ? details->kind : detectedKind;
            IconStyle defaultIcon = IconStyle::auto_;
            // The volume's suggested icon holds only while the maker is the volume's own. If the
            // caller names another maker, the icon is derived from that maker and the kind; a disk
            // image then stays at auto_.
            if (volume.suggestedIcon != IconStyle::auto_ && maker == volume.manufacturer)
                defaultIcon = volume.suggestedIcon;
            else if (!volume.isDiskImage)
                defaultIcon = MountedVolume::defaultIcon(maker, kind);

            IconStyle icon = defaultIcon;
            bool kindManual = false;
            bool iconManual = false;
            if (details) {
                // Compared with the ssd fallback when nothing was detected: choosing ssd then
                // leaves the flag at 0, so a later refresh that detects another kind replaces it.
                kindManual = details->kind != detectedKind;
                // Compared with the suggestion, not with defaultIcon: an icon left at the
                // suggested auto_ is no choice, and the derived default stays.
                if (details->icon != volume.suggestedIcon) {
                    icon = details->icon;
                    iconManual = true;
                }
            }

            // SQLite would hand out the highest id again after that drive was removed; its
            // entries may still be waiting for deletion, which would then take the new drive's.
            id = m_conn
                     ->scalar("SELECT MAX(m) FROM (SELECT MAX(id) AS m FROM drives"
                              " UNION ALL SELECT MAX(drive_id) FROM pending_deletes"
                              " UNION ALL SELECT MAX(drive_id) FROM entries)")
                     .value_or(0) +
                 1;
            // The id is given explicitly. With drives up to 4, a pending delete for 7 and entries
            // up to 6, it is 8; with all three tables empty it is 1.
            m_conn->run("INSERT INTO drives(id, volume_uuid, name, kind, capacity, used, filesystem, added_at,\n"
                        "                   manufacturer, model, icon_style, kind_manual, icon_manual)\n"
                        "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)",
                        {id, volume.uuid, volume.name, rawText(kind), volume.capacity, volume.usedSpace(),
                         volume.filesystem, Date::now().secondsSince1970, rawText(maker), volume.model,
                         std::string(icon.rawValue()), kindManual, iconManual});
        });
        return id;
    });
}

void Database::refreshDrive(int64_t driveId, const MountedVolume& volume)
{
    m_queue->sync([&] {
        m_conn->run("UPDATE drives SET name=?, capacity=?, used=?, filesystem=? WHERE id=?",
                    {volume.name, volume.capacity, volume.usedSpace(), volume.filesystem, driveId});
        // Maker and model only fill gaps, so values already stored survive a refresh.
        if (volume.manufacturer)
            m_conn->run("UPDATE drives SET manufacturer=? WHERE id=? AND manufacturer IS NULL",
                        {rawText(volume.manufacturer), driveId});
        if (!volume.model.empty())
            m_conn->run("UPDATE drives SET model=? WHERE id=? AND model=''", {volume.model, driveId});
        // Disk images keep their stored kind and icon.
        if (volume.isDiskImage)
            return;
        // Written before the row is read below, so that the icon follows the new kind, or the
        // user's own where kind_manual is set.
        if (volume.detectedKind)
            m_conn->run("UPDATE drives SET kind=? WHERE id=? AND kind_manual=0", {rawText(*volume.detectedKind), driveId});

        struct Stored {
            int64_t iconManual;
            std::optional<Manufacturer> manufacturer;
            std::optional<DriveKind> kind;
        };
        std::optional<Stored> stored;
        m_conn->query("SELECT icon_manual, manufacturer, kind FROM drives WHERE id=?", {driveId}, [&](const Row& row) {
            if (!stored)
                stored = Stored{row.int64(0), row.isNull(1) ? std::nullopt : Manufacturer::fromRawValue(row.text(1)),
                                storedKind(row.optionalText(2))};
        });
        // Either the drive has no row or its icon was chosen by hand.
        if (!stored || stored->iconManual != 0)
            return;
        // The rule of addDrive, applied to the stored maker; two absent makers also count as
        // equal.
        const IconStyle icon = volume.suggestedIcon != IconStyle::auto_ && stored->manufacturer == volume.manufacturer
                                   ? volume.suggestedIcon
                                   : MountedVolume::defaultIcon(stored->manufacturer, stored->kind);
        m_conn->run("UPDATE drives SET icon_style=? WHERE id=?", {std::string(icon.rawValue()), driveId});
    });
}

void Database::updateDrive(int64_t driveId, const std::string& label, const std::string& note, DriveKind kind)
{
    m_queue->sync([&] {
        // SQL evaluates the right-hand sides on the old row, so kind<>? compares the previous kind
        // although kind is set in the same statement. Saving an unchanged kind leaves the flag
        // alone, and once 1 it stays 1. The icon is not touched here.
        m_conn->run("UPDATE drives SET label=?, note=?, kind=?,\n"
                    "       kind_manual = CASE WHEN kind<>? THEN 1 ELSE kind_manual END WHERE id=?",
                    {label, note, rawText(kind), rawText(kind), driveId});
    });
}

void Database::setManufacturer(int64_t driveId, std::optional<Manufacturer> manufacturer)
{
    m_queue->sync([&] {
        struct Old {
            std::optional<std::string> manufacturer;
            std::optional<DriveKind> kind;
            int64_t iconManual;
        };
        std::optional<Old> old;
        // Read before the update, which would otherwise hide whether the maker changes.
        m_conn->query("SELECT manufacturer, kind, icon_manual FROM drives WHERE id=?", {driveId}, [&](const Row& row) {
            if (!old)
                old = Old{row.optionalText(0), storedKind(row.optionalText(1)), row.int64(2)};
        });
        m_conn->run("UPDATE drives SET manufacturer=? WHERE id=?", {rawText(manufacturer), driveId});
        const std::optional<std::string> newText =
            manufacturer ? std::optional<std::string>(manufacturer->rawValue()) : std::nullopt;
        // Setting the same maker again keeps the current icon, which may be one the volume
        // suggested.
        if (!old || old->iconManual != 0 || old->manufacturer == newText)
            return;
        const IconStyle icon = MountedVolume::defaultIcon(manufacturer, old->kind);
        m_conn->run("UPDATE drives SET icon_style=? WHERE id=?", {std::string(icon.rawValue()), driveId});
    });
}

void Database::setIconStyle(int64_t driveId, IconStyle style)
{
    const std::string text(style.rawValue());
    m_queue->sync([&] {
        // As in updateDrive, the comparison sees the old icon: picking the one already shown does
        // not mark it as manual.
        m_conn->run("UPDATE drives SET icon_manual = CASE WHEN icon_style<>? THEN 1 ELSE icon_manual END, "
                    "icon_style=? WHERE id=?",
                    {text, text, driveId});
    });
}

void Database::setColor(int64_t driveId, const std::optional<std::string>& color)
{
    m_queue->sync([&] { m_conn->run("UPDATE drives SET color=? WHERE id=?", {SQLValue(color), driveId}); });
}

void Database::setPurchaseDate(int64_t driveId, std::optional<Date> date)
{
    const SQLValue seconds = date ? SQLValue(date->secondsSince1970) : SQLValue();
    // A new or cleared date also resets the age recorded by setAgeNotified, since that was counted
    // from the old date.
    m_queue->sync([&] { m_conn->run("UPDATE drives SET purchased_at=?, age_notified=0 WHERE id=?", {seconds, driveId}); });
}

void Database::setAgeNotified(int64_t driveId, int years)
{
    m_queue->sync([&] { m_conn->run("UPDATE drives SET age_notified=? WHERE id=?", {years, driveId}); });
}

void Database::setGroup(int64_t driveId, std::optional<int64_t> groupId)
{
    // Without a group id the column is cleared, which leaves the drive in no group.
    m_queue->sync([&] { m_conn->run("UPDATE drives SET group_id=? WHERE id=?", {SQLValue(groupId), driveId}); });
}

void Database::setTimeMachineNotice(int64_t driveId, const std::string& key)
{
    m_queue->sync([&] { m_conn->run("UPDATE drives SET tm_notice=? WHERE id=?", {key, driveId}); });
}

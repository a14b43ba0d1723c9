#include "catalog/Database.h"
#include "catalog/HeldMediaListing.h"
#include "catalog/MediaListing.h"
#include "catalog/ReadTransaction.h"

#include <algorithm>

namespace {

const std::string mediaRows = "SELECT e.id, e.parent_id, e.name, e.is_dir, e.size, e.modified, e.uti\n"
                              "FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot\n"
                              "WHERE d.id = ?";

} // namespace

MediaFiles Database::mediaFiles(int64_t driveId, const std::set<MediaKind>& kinds, const TypeRegistry& registry)
{
    if (kinds.empty())
        return {};
    // A drive of millions of photos is listed without a second copy of its names beside the
    // ones held.
    if (std::optional<MediaFiles> held = heldMediaFiles(driveId, kinds, registry))
        return std::move(*held);
    MediaListing listing(kinds, registry);
    analysisSync([&](Connection& c) {
        listing.reserve(std::size_t(
            std::max<int64_t>(0, c.scalar("SELECT file_count FROM drives WHERE id=?", {driveId}).value_or(0))));
        c.query(mediaRows, {driveId}, [&](const Row& row) {
            listing.add(row.int64(0), row.optionalInt64(1), row.textView(2), row.int64(3) != 0, row.int64(4),
                        row.isNull(5) ? 0.0 : row.real(5), row.textView(6));
        });
    });
    return listing.files();
}

std::optional<MediaFiles> Database::heldMediaFiles(int64_t driveId, const std::set<MediaKind>& kinds,
                                                   const TypeRegistry& registry)
{
    return analysisSync([&](Connection& c) -> std::optional<MediaFiles> {
        // The drive row and the times read in one transaction, so that the times are those of
        // the index the names were chosen for, even when a scan switches the drive meanwhile.
        ReadTransaction reading(c);
        std::optional<NameIndex::Source> source;
        c.query("SELECT id, snapshot, root_id, file_count + folder_count + 1 FROM drives "
                "WHERE id=? AND root_id IS NOT NULL",
                {driveId}, [&](const Row& row) {
                    source = NameIndex::Source{row.int64(0), row.int64(1), row.int64(2), row.int64(3)};
                });
        if (!source)
            return std::nullopt;
        std::shared_ptr<const NameIndex> names;
        {
            std::shared_lock lock(m_namesMutex);
            // A scan's switch has committed the drive row a moment before its names take their place.
            for (const auto* held : {&m_names, &m_incomingNames}) {
                const auto it = held->find(driveId);
                if (!names && it != held->end() && it->second->source() == *source)
                    names = it->second;
            }
        }
        if (!names)
            return std::nullopt;
        HeldMediaListing listing(std::move(names), kinds, registry);
        c.query("SELECT id, modified FROM entries WHERE drive_id=? AND snapshot=? AND is_dir=0",
                {source->driveId, source->snapshot},
                [&](const Row& row) { listing.setModified(row.int64(0), row.isNull(1) ? 0.0 : row.real(1)); });
        return listing.files();
    });
}

#include "catalog/Database.h"
#include "catalog/MediaListing.h"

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

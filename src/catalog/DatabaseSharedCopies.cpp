#include "catalog/Database.h"
#include "catalog/SharedCopiesFinder.h"

namespace {

const std::string scannedDrives = "SELECT id, snapshot FROM drives WHERE root_id IS NOT NULL ORDER BY sort_index, name";
const std::string driveRows =
    "SELECT id, parent_id, name, is_dir, size, item_count FROM entries WHERE drive_id = ? AND snapshot = ?";

// U+203A SINGLE RIGHT-POINTING ANGLE QUOTATION MARK between blanks.
constexpr std::string_view pathSeparator = " \u203A ";

} // namespace

std::vector<SharedItem> Database::sharedCopies(int64_t limit, int64_t minimumSize)
{
    struct ScannedDrive {
        int64_t id;
        int64_t snapshot;
    };
    const std::vector<ScannedDrive> drives = analysisSync([](Connection& c) {
        std::vector<ScannedDrive> list;
        c.query(scannedDrives, {}, [&](const Row& row) { list.push_back({row.int64(0), row.int64(1)}); });
        return list;
    });

    SharedCopiesFinder finder(minimumSize);
    for (const ScannedDrive& drive : drives) {
        finder.beginDrive(drive.id);
        // Each drive's read is its own block, for the snapshot the drives query gave, so other
        // analyses take their turn in between; the hashing happens after it, off the queue.
        analysisSync([&](Connection& c) {
            c.query(driveRows, {drive.id, drive.snapshot}, [&](const Row& row) {
                finder.addRow(row.int64(0), row.optionalInt64(1), row.textView(2), row.int64(3) != 0, row.int64(4),
                              row.int64(5));
            });
        });
        finder.endDrive();
    }

    std::vector<SharedItem> items = finder.items(limit);
    for (SharedItem& item : items) {
        for (SharedItem::Place& place : item.places) {
            // The folders between the drive's root and the item: the walk without its first
            // element (the root) and its last (the item).
            const std::vector<Entry> chain = ancestors(place.entryId);
            for (std::size_t i = 1; i + 1 < chain.size(); ++i) {
                if (i > 1)
                    place.path += pathSeparator;
                place.path += chain[i].name;
            }
        }
    }
    return items;
}

#include "catalog/Database.h"
#include "catalog/HeldSharedCopies.h"
#include "catalog/SharedCopiesFinder.h"

#include <algorithm>
#include <map>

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

    // A drive whose entries are held in memory as it is now is read from there.
    std::map<int64_t, std::shared_ptr<const NameIndex>> held;
    if (const auto indexes = heldIndexes(std::nullopt)) {
        for (const auto& index : *indexes)
            held.emplace(index->source().driveId, index);
    }
    const auto heldNow = [&](const ScannedDrive& drive) -> std::shared_ptr<const NameIndex> {
        const auto it = held.find(drive.id);
        return it != held.end() && it->second->source().snapshot == drive.snapshot ? it->second : nullptr;
    };
    std::vector<std::shared_ptr<const NameIndex>> inDriveOrder;
    for (const ScannedDrive& drive : drives) {
        if (auto index = heldNow(drive))
            inDriveOrder.push_back(std::move(index));
    }

    std::vector<SharedItem> items;
    if (inDriveOrder.size() == drives.size()) {
        // Every drive held: the drives are worked on side by side, without a read of the catalog.
        items = HeldSharedCopies::find(inDriveOrder, limit, minimumSize);
    } else {
        SharedCopiesFinder finder(minimumSize);
        for (const ScannedDrive& drive : drives) {
            finder.beginDrive(drive.id);
            if (const auto index = heldNow(drive)) {
                index->forEachEntry([&](int64_t id, std::optional<int64_t> parent, std::string_view name, bool isDir,
                                        int64_t size, int64_t itemCount) {
                    finder.addRow(id, parent, name, isDir, size, itemCount);
                });
                finder.endDrive();
                continue;
            }
            // Each drive's read is its own block, for the snapshot the drives query gave, so other
            // analyses take their turn in between; the hashing happens after it, off the queue.
            analysisSync([&](Connection& c) {
                c.query(driveRows, {drive.id, drive.snapshot}, [&](const Row& row) {
                    finder.addRow(row.int64(0), row.optionalInt64(1), row.textView(2), row.int64(3) != 0,
                                  row.int64(4), row.int64(5));
                });
            });
            finder.endDrive();
        }
        items = finder.items(limit);
    }
    // The folders between a drive's root and each place, read on the connection and in the
    // block that serve the analysis, with what one place learns kept for the next.
    analysisSync([&](Connection& c) {
        PathMemo memo;
        for (SharedItem& item : items) {
            for (SharedItem::Place& place : item.places) {
                if (!place.parentId)
                    continue;
                // "/A/B" from the root down; names never hold a "/".
                const std::string folders = folderPath(c, *place.parentId, memo);
                for (std::size_t start = 1; start < folders.size();) {
                    const std::size_t end = std::min(folders.find('/', start), folders.size());
                    if (!place.path.empty())
                        place.path += pathSeparator;
                    place.path.append(folders, start, end - start);
                    start = end + 1;
                }
            }
        }
    });
    return items;
}

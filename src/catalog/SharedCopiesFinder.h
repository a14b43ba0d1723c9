#pragma once

#include "catalog/SharedItem.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Finds the folders and files that lie on two or more drives, from each drive's current rows.
// Folders match by content (their content signature), whatever their own names; files by name
// and size. A copy inside a folder that is itself shared is left out, so the result holds the
// topmost shared folders and the loose shared files.
//
// Drives are fed one at a time, in drive order: beginDrive, the drive's rows in the catalog's
// order, endDrive. Only one drive's rows are held at a time; of the rows, only candidates (at
// least the minimum size, not a drive's root) are kept across drives. Not thread-safe.
class SharedCopiesFinder {
public:
    explicit SharedCopiesFinder(int64_t minimumSize);

    void beginDrive(int64_t driveId);
    // `parentId` absent for the volume root. Throws std::length_error past 2^32 - 2 rows of one
    // drive, the reach of the row indices.
    void addRow(int64_t id, std::optional<int64_t> parentId, std::string_view name, bool isDir, int64_t size,
                int64_t itemCount);
    // Computes the drive's content signatures and keeps its candidates.
    void endDrive();

    // At most `limit` items, largest first, equal sizes by name (composed form); places one per
    // drive in drive order, with empty paths.
    std::vector<SharedItem> items(int64_t limit) const;

private:
    static constexpr uint32_t none = UINT32_MAX;

    // One candidate instance; kept small, since a large archive has millions of candidates.
    struct Instance {
        uint64_t key = 0; // a folder's content signature, or a file's name hash
        uint64_t parentSignature = 0; // 0 when the parent is a root row
        int64_t id = 0;
        int64_t parentId = 0;
        int64_t size = 0;
        int64_t itemCount = 0;
        uint64_t nameOffset = 0;
        uint32_t nameLength = 0;
        uint32_t drive : 31 = 0; // index into m_driveIds
        uint32_t isDir : 1 = 0;
    };

    // The rows of the drive being fed, as columns.
    struct DriveRows {
        std::vector<int64_t> ids;
        std::vector<int64_t> parentIds; // noParentId for none
        std::vector<int64_t> sizes;
        std::vector<int64_t> itemCounts;
        std::vector<uint64_t> nameHashes;
        std::vector<uint64_t> nameOffsets; // into m_names; only candidates by size keep a name
        std::vector<uint32_t> nameLengths;
        std::vector<bool> isDir;
    };
    static constexpr int64_t noParentId = INT64_MIN;

    std::vector<uint32_t> parentIndices() const;
    std::string_view nameOf(const Instance& instance) const;
    std::vector<SharedItem::Place> places(const std::vector<const Instance*>& group) const;

    int64_t m_minimumSize;
    std::vector<int64_t> m_driveIds;
    DriveRows m_rows;
    // Names of the kept rows of every drive, one after another.
    std::string m_names;
    // A deque grows without copying what it holds, so the peak stays near the candidates' size.
    std::deque<Instance> m_instances;
};

#pragma once

#include "catalog/SharedCopiesFinder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One catalog row of a drive, as the shared-copies finder is fed it.
struct TreeRow {
    int64_t id;
    std::optional<int64_t> parent;
    std::string name;
    bool isDir;
    int64_t size;
    int64_t items;
};

// A drive's rows, fed to the finder in the order given (the catalog's).
inline void feed(SharedCopiesFinder& finder, int64_t driveId, const std::vector<TreeRow>& rows)
{
    finder.beginDrive(driveId);
    for (const TreeRow& r : rows)
        finder.addRow(r.id, r.parent, r.name, r.isDir, r.size, r.items);
    finder.endDrive();
}

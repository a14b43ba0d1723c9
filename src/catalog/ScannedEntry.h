#pragma once

#include "catalog/Date.h"

#include <cstdint>
#include <optional>
#include <string>

// One item found by a scan and not yet written. Folders are numbered in the order the scan
// found them, the root being 0; an item names its folder by that number, since the folder's row
// id is only known once the catalog has written it.
struct ScannedEntry {
    uint32_t folder = 0;
    std::string name; // bytes, as the file system gave them
    bool isDir = false;
    int64_t size = 0;
    std::optional<Date> created;
    std::optional<Date> modified;
    std::optional<std::string> uti;
    std::string kindDesc;
};

// What a scan found below one folder: bytes and number of the non-folder items at any depth.
struct FolderTotals {
    int64_t size = 0;
    int64_t itemCount = 0;
};

// A folder whose totals are final: the walk has left everything below it.
struct FinishedFolder {
    uint32_t folder = 0;
    FolderTotals totals;
};

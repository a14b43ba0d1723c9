#pragma once

#include "catalog/Date.h"
#include "catalog/HashCombine.h"

#include <cstdint>
#include <optional>
#include <string>

// One archived file or folder of a drive's current index. `name` holds the bytes the file
// system gave, which need not be valid UTF-8.
struct Entry {
    int64_t id = 0;
    int64_t driveId = 0;
    std::optional<int64_t> parentId;
    std::string name;
    bool isDir = false;
    int64_t size = 0;
    int64_t itemCount = 0;
    std::optional<Date> created;
    std::optional<Date> modified;
    std::optional<std::string> uti;
    std::string kindDesc;

    // Entries without a date sort before every dated entry.
    Date createdSortKey() const { return created.value_or(Date::distantPast()); }
    Date modifiedSortKey() const { return modified.value_or(Date::distantPast()); }

    friend bool operator==(const Entry&, const Entry&) = default;
};

template <>
struct std::hash<Entry> {
    std::size_t operator()(const Entry& e) const noexcept
    {
        return HashCombine()
            .add(e.id).add(e.driveId).add(e.parentId).add(e.name).add(e.isDir).add(e.size)
            .add(e.itemCount).add(e.created).add(e.modified).add(e.uti).add(e.kindDesc)
            .result();
    }
};

#pragma once

#include "catalog/FileCategory.h"

#include <cstdint>
#include <string>
#include <vector>

class TypeRegistry;

// Count and bytes of the files of one category.
struct FileTypeTotal {
    FileCategory category = FileCategory::other;
    int64_t count = 0;
    int64_t bytes = 0;

    FileCategory id() const { return category; }

    friend bool operator==(const FileTypeTotal&, const FileTypeTotal&) = default;

    // Files of one type identifier (empty for none), as the per-type query groups them.
    struct TypeRow {
        std::string identifier;
        int64_t count = 0;
        int64_t bytes = 0;
    };
    // Exactly six totals, one per category in category order.
    static std::vector<FileTypeTotal> byCategory(const std::vector<TypeRow>& rows);
    static std::vector<FileTypeTotal> byCategory(const std::vector<TypeRow>& rows, const TypeRegistry& registry);
};

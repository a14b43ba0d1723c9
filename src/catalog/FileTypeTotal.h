#pragma once

#include "catalog/FileCategory.h"

#include <cstdint>

// Count and bytes of the files of one category.
struct FileTypeTotal {
    FileCategory category = FileCategory::other;
    int64_t count = 0;
    int64_t bytes = 0;

    FileCategory id() const { return category; }

    friend bool operator==(const FileTypeTotal&, const FileTypeTotal&) = default;
};

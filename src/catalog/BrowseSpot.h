#pragma once

#include "catalog/Entry.h"

#include <cstdint>
#include <optional>
#include <vector>

// Where the browser of one drive was: reopened while the drive's root is still the same.
struct BrowseSpot {
    int64_t rootId = 0;
    std::vector<Entry> folders; // opened below the root, outermost first
    std::optional<Entry> selected;

    friend bool operator==(const BrowseSpot&, const BrowseSpot&) = default;
};

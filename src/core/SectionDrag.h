#pragma once

#include <cstdint>
#include <optional>

// The section being dragged; no id is the main section.
struct SectionDrag {
    std::optional<int64_t> id;
    friend bool operator==(const SectionDrag&, const SectionDrag&) = default;
};

// Where a dragged section would land: before or after the target (no id: the main section).
struct SectionDropTarget {
    std::optional<int64_t> target;
    bool after = false;
    friend bool operator==(const SectionDropTarget&, const SectionDropTarget&) = default;
};

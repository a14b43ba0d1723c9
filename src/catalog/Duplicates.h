#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One file name and size found more than once; `count` includes the first copy.
struct DuplicateGroup {
    std::string name;
    int64_t size = 0;
    int64_t count = 0;

    // "<name>|<size>"; a "|" inside the name is not escaped.
    std::string id() const { return name + '|' + std::to_string(size); }

    friend bool operator==(const DuplicateGroup&, const DuplicateGroup&) = default;
};

// Bytes and copies held by every copy beyond the first, with the largest groups first (at most 10).
struct DuplicateSummary {
    int64_t bytes = 0;
    int64_t copies = 0;
    std::vector<DuplicateGroup> top;

    friend bool operator==(const DuplicateSummary&, const DuplicateSummary&) = default;
};

#pragma once

#include <cstdint>
#include <string>

// The live counters of a running scan, and the totals it returns.
struct ScanProgress {
    int64_t files = 0;
    int64_t folders = 0;
    int64_t bytes = 0;
    std::string currentFolder; // relative to the volume root
    int unreadable = 0;

    friend bool operator==(const ScanProgress&, const ScanProgress&) = default;
};

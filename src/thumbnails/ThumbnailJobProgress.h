#pragma once

#include <cstdint>

// Progress of one drive's thumbnail job as the coordinator publishes it.
struct ThumbnailJobProgress {
    int64_t done = 0;
    int64_t total = 0;
    int64_t created = 0;
    int64_t skipped = 0;

    friend bool operator==(const ThumbnailJobProgress&, const ThumbnailJobProgress&) = default;
};

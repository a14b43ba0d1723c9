#pragma once

#include <cstdint>
#include <string>

// What a thumbnail store holds about one file, without the image: the file's name, size and
// modification time when the thumbnail was made, and the pixel size that was asked for.
struct StoredThumbnail {
    std::string name;
    int64_t size = 0;
    // Seconds since 1970.
    double mtime = 0;
    int px = 0;

    friend bool operator==(const StoredThumbnail&, const StoredThumbnail&) = default;
};

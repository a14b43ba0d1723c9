#pragma once

#include <cstdint>

// Open a drive's browser at a folder and select an entry in it.
struct RevealRequest {
    int64_t driveId = 0;
    int64_t folderId = 0;
    int64_t entryId = 0;

    friend bool operator==(const RevealRequest&, const RevealRequest&) = default;
};

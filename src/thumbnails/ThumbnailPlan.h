#pragma once

#include "catalog/MediaFiles.h"
#include "thumbnails/StoredThumbnail.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What a thumbnail run has to do: compares a drive's store with the media files the catalog
// lists for it, so that only missing and stale thumbnails are made, thumbnails follow files that
// were moved or renamed, and thumbnails of files that are gone are dropped.
namespace ThumbnailPlan {

// A stored thumbnail that moves to another path.
struct Move {
    std::string from;
    std::string to;

    friend bool operator==(const Move&, const Move&) = default;
};

struct Result {
    // Files whose stored thumbnail stays valid, those reached by a move included.
    int64_t upToDate = 0;
    std::vector<Move> moves;
    // Files to make an image of, by their place in the listing: first the changed ones, then the
    // new ones, each in catalog order.
    std::vector<uint32_t> work;
    // Stored paths that no listed file accounts for, in ascending byte order.
    std::vector<std::string> deletes;
};

// Stored rows are keyed by path; a file moved on the drive is recognised by its size and its
// modification time in whole seconds. Pure: reads and writes nothing else, cannot fail.
Result make(const std::map<std::string, StoredThumbnail>& stored, const MediaFiles& files, int px);

// "<size>|<whole seconds>", the modification time truncated toward zero. A time that is not a
// finite number within the 64-bit range has no whole-second form, and so no key: such a row is
// never taken for a moved file.
std::optional<std::string> orphanKey(int64_t size, double mtime);

} // namespace ThumbnailPlan

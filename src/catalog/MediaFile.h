#pragma once

#include "catalog/RawTextEnum.h"

#include <cstdint>
#include <string>

enum class MediaKindCase { photo, raw, video };

// What a thumbnail is made from: an ordinary image, a camera RAW image or a movie.
class MediaKind : public RawTextEnum<MediaKind, MediaKindCase, 3> {
public:
    using RawTextEnum::RawTextEnum;
    using enum MediaKindCase;
    static constexpr std::array<std::string_view, 3> rawTexts{"photo", "raw", "video"};

    friend constexpr bool operator<(MediaKind a, MediaKind b) { return a.value() < b.value(); }
};

// One file of a drive to make a thumbnail of, as the catalog lists it. `path` and `name` are
// the bytes the drive gave, read back from the catalog: they are data, not trusted paths, so
// whoever opens the file joins `path` below the volume's mount point and stays there.
struct MediaFile {
    // Relative to the volume root, no leading "/": "A/B/x.jpg".
    std::string path;
    std::string name;
    int64_t size = 0;
    // Modification time in seconds since 1970; 0 when the catalog has none.
    double mtime = 0;
    MediaKind kind = MediaKind::photo;

    friend bool operator==(const MediaFile&, const MediaFile&) = default;
};

#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

// A video's first frame, decoded through FFmpeg, scaled down to fit.
struct VideoFrame {
    struct MallocFree {
        void operator()(uint8_t* pixels) const { std::free(pixels); }
    };
    // width × height pixels in FFmpeg's RGB0 layout (R, G, B, an unused byte), rows without gaps;
    // from malloc, so that it can be handed out through the C functions.
    std::unique_ptr<uint8_t, MallocFree> pixels;
    int width = 0;
    int height = 0;
    // The turn of the stream's display matrix in degrees, counter-clockwise as
    // av_display_rotation_get counts, between -180 and 180; 0 when the clip has none.
    double rotation = 0;
};

namespace VideoFirstFrame {

// What the C entry and the makers share: FFmpeg's defaults for this work.
constexpr int defaultTimeBudgetMs = 8000;
constexpr int64_t probeSize = 8388608;
constexpr int64_t maxAnalyzeDuration = 3000000;
constexpr int maxReadAttempts = 400;

// Milliseconds of a monotonic clock.
using Clock = int64_t (*)();

// The first frame of the video on `fd`, an open regular file (the caller opened it safely; the
// descriptor stays the caller's and its offset is not moved), scaled to fit `maxSize` on the
// display's longer side, within `timeBudgetMs` (8000 when 0 or less) by `clock` (FFmpeg's
// monotonic clock when null): the budget holds for reading, probing and looking for the frame,
// which is decoded once. A stream whose announced or decoded size exceeds the decode budget is
// refused before its pixels are allocated. Absent on any failure. Only container formats are
// read: a file that turns out to be a playlist or a concat script would make FFmpeg open other
// files, perhaps through links off the drive.
std::optional<VideoFrame> fromDescriptor(int fd, int maxSize, int timeBudgetMs, Clock clock = nullptr);

// The output size for a frame of `width` × `height` with a sample aspect ratio, as
// (width, height): the display width is num × width ÷ den when both are positive, then both
// sides are scaled by min(1, maxSize ÷ longer side), rounded, at least 1. Absent when the sizes
// are not positive or the buffer's size would not fit in memory.
struct OutputSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const OutputSize&, const OutputSize&) = default;
};
std::optional<OutputSize> outputSize(int width, int height, int aspectNum, int aspectDen, int maxSize);

} // namespace VideoFirstFrame

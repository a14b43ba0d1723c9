#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// HEIC images through libheif: encoding for the thumbnail stores (x265), decoding of stored
// thumbnails and of HEIC and AVIF photos.
namespace HeicCodec {

// libheif's 0–100 scale.
constexpr int thumbnailQuality = 60;

// How x265 is run: libheif encoder parameters, x265's own ones prefixed "x265:". A thumbnail is
// tiny, and x265's default preset and its thread pools (one thread per core for every encoder)
// cost several times the encode itself; up to three thumbnails per job are encoded at once
// anyway. Without a pool the encode stays on its own thread, where a pool thread handed work
// back and forth waits for the scheduler at every hand-over on a busy machine (several times
// the encode on two loaded cores); the cheaper mode decision (rd 1) keeps the bytes and the
// picture of rd 2 at this size. Figures in bench/HeicCodecBench.cpp.
struct EncoderTuning {
    std::vector<std::pair<std::string, std::string>> parameters;

    static EncoderTuning thumbnails()
    {
        // x265 3.5 leaks its loop-filter rows (about 4 KB per encoder) when SAO is off, as the
        // fast presets have it; SAO on costs little at this size.
        return {{{"preset", "ultrafast"},
                 {"x265:pools", "none"},
                 {"x265:frame-threads", "1"},
                 {"x265:sao", "1"},
                 {"x265:rd", "1"}}};
    }
    static EncoderTuning x265Defaults() { return {}; }
};

// Whether any pixel is less than opaque (a format with an alpha channel may still have none).
bool hasTransparency(const QImage& image);

// The image as HEIC: 8-bit RGB, or RGBA when it really has transparency (an alpha channel
// dropped would turn clear areas black). Absent when the image is null or encoding fails.
std::optional<QByteArray> encode(const QImage& image, int quality = thumbnailQuality,
                                 const EncoderTuning& tuning = EncoderTuning::thumbnails());

// The primary image of HEIC or AVIF bytes, turned and mirrored as the file says, in
// Format_RGB888 or Format_RGBA8888 (when it has alpha). A null image when the bytes cannot be
// decoded or the image exceeds the decode budget (its size is read before decoding).
QImage decode(const QByteArray& bytes);

// A HEIC or AVIF photo on `fd`, an open regular file read through the descriptor (at its own
// offsets, at most the budget's read bytes), for a picture of `px` on its longer side: the
// smallest thumbnail stored in the file that is at least that large, else the primary image,
// else (a primary image beyond the decode budget) the largest stored thumbnail; null when none
// can be decoded within the budget.
QImage decodeFile(int fd, int px);

} // namespace HeicCodec

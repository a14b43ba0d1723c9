#pragma once

#include <cstdint>

// What the thumbnail encoder program and its callers say to each other on its socket, one
// image at a time: a request header followed by the pixels (rows of width × channels bytes,
// no padding: 3 channels RGB, 4 RGBA), answered by a reply header followed by `length` bytes of
// HEIC. Both ends are this program's build on this machine, so values are in native order.
namespace EncoderWire {

constexpr uint32_t requestMark = 0x43'4b'45'51; // "CKEQ"
constexpr uint32_t replyMark = 0x43'4b'45'52; // "CKER"

// Thumbnails are at most 512 pixels on a side; anything far beyond that is no request of ours.
constexpr uint32_t longestSide = 4096;

// Far more bytes of HEIC than a thumbnail takes (some tens of kilobytes at 512 pixels): a reply
// that claims more is no answer of ours, not something to allocate and wait for.
constexpr int32_t longestReply = 16 << 20;

struct Request {
    uint32_t mark = requestMark;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 0;
};

struct Reply {
    uint32_t mark = replyMark;
    // Bytes of HEIC that follow; -1 when the image could not be encoded.
    int32_t length = -1;
};

inline bool acceptable(const Request& request)
{
    return request.mark == requestMark && request.width > 0 && request.height > 0 && request.width <= longestSide &&
        request.height <= longestSide && (request.channels == 3 || request.channels == 4);
}

} // namespace EncoderWire

#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// The pictures that the HEVC decoder will allocate for a HEIF file, read from the sequence
// parameter sets in the file's HEVC configurations (hvcC item properties) before anything is
// decoded. libheif 1.15 reports the size that the file announces for an image (its ispe
// property) and never compares it with the coded size: a file announcing 64 × 64 may carry a
// stream of 16384 × 16384, which is what the decoder allocates.
namespace HevcPictureSize {

// Width × height of the coded picture that decoding item `itemId` allocates, from the 'meta' box
// among the top-level boxes in `boxes` (a whole file, or its 'meta' box alone): the item's own
// HEVC configuration, or for an item without one (a grid of tiles) the largest of all in the
// file; 0 when there is none (an AVIF file). Absent when the boxes or a parameter set cannot be
// read.
std::optional<int64_t> codedPicture(const QByteArray& boxes, uint32_t itemId);

// The top-level 'meta' box of the file on `fd`, read at its own offsets; absent when there is
// none, or one beyond a few megabytes.
std::optional<QByteArray> metaBox(int fd);

} // namespace HevcPictureSize

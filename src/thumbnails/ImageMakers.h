#pragma once

#include "catalog/MediaFile.h"

#include <QByteArray>
#include <QImage>

#include <functional>
#include <optional>
#include <string>

// The image makers: one media file of a connected drive to a small HEIC image. Each kind has its
// road (photos through Qt's readers or libheif, camera RAW through LibRaw, videos through the
// first-frame bridge), and the desktop's thumbnail cache is the last resort. Files are opened
// only beneath the volume's root (regular files, no links) and read through that descriptor.
// Nothing fails loudly: a file that cannot be made gives no image.
namespace ImageMakers {

struct Places {
    // The desktop's thumbnail cache; empty: the user's.
    std::string thumbnailCache;
};

// Turns a made image into HEIC; absent: HeicCodec::encode in this process.
using Encode = std::function<std::optional<QByteArray>(const QImage&)>;

std::optional<QByteArray> makeThumbnail(const std::string& root, const MediaFile& file, int px,
                                        const Places& places = {}, const Encode& encode = {});

// The roads, on an open regular file. Each gives an image at most `px` on its longer side, or
// null.
QImage photoImage(int fd, int px);
QImage rawImage(int fd, int px);
// `name` chooses the R3D road for ".r3d" and ".nev" in any letter case.
QImage videoImage(int fd, const std::string& name, int px);

} // namespace ImageMakers

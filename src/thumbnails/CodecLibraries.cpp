/*
 * Asks FFmpeg, libheif and LibRaw at run time for their version or licence text and converts each
 * C string to a QString.
 */
#include "thumbnails/CodecLibraries.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/avutil.h>
}

#include <libheif/heif.h>
#include <libraw/libraw.h>

namespace CodecLibraries {

QString ffmpegVersion()
{
    return QString::fromUtf8(av_version_info());
}

QString ffmpegLicense()
{
    return QString::fromUtf8(avcodec_license());
}

QString libheifVersion()
{
    return QString::fromUtf8(heif_get_version());
}

QString librawVersion()
{
    return QString::fromUtf8(LibRaw::version());
}

} // namespace CodecLibraries

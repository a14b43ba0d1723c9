#pragma once

#include <QString>

// Versions and licences of the media libraries as the linked builds report them, for the
// About panel's credits.
namespace CodecLibraries {

// av_version_info(), "5.1.6-0+deb12u1" and the like.
QString ffmpegVersion();
// avcodec_license(): "GPL version 2 or later" for Debian's build.
QString ffmpegLicense();
QString libheifVersion();
QString librawVersion();

} // namespace CodecLibraries

#pragma once

#include <QImage>

#include <cstdint>
#include <string>

// The desktop's own thumbnail cache (the freedesktop.org thumbnail specification): PNG files
// named after the MD5 of the file's URI, in folders by size. An entry counts only when it names
// the same URI and the file's modification time.
namespace FreedesktopThumbnails {

// $XDG_CACHE_HOME/thumbnails, else ~/.cache/thumbnails.
std::string cacheFolder();

// "file://" and the path's bytes escaped as GLib's g_filename_to_uri escapes them.
std::string fileUri(const std::string& absolutePath);

// The cached thumbnail of the file at `absolutePath` modified at `mtimeSeconds`, at least `px`
// on its longer side where the cache has one (the smallest such), else the largest there is;
// null when none matches.
QImage lookup(const std::string& absolutePath, int64_t mtimeSeconds, int px, const std::string& cacheFolder);

} // namespace FreedesktopThumbnails

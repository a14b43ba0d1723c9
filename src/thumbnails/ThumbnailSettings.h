#pragma once

#include "catalog/MediaFile.h"
#include "thumbnails/ThumbSize.h"

#include <cstdint>
#include <set>
#include <string>

class Settings;

// The thumbnail settings, read from the settings at every call; a missing key or a value of
// another type reads as the key's default.
class ThumbnailSettings {
public:
    explicit ThumbnailSettings(Settings& settings);

    // `thumbsEnabled`, default on.
    bool enabled() const;
    // The kinds switched on by `thumbsPhotos`, `thumbsRaw` and `thumbsVideos`, each default on.
    std::set<MediaKind> kinds() const;
    // `thumbsSize`: "s" or "l", anything else m.
    ThumbSize size() const;
    // `thumbsLimitGB`, decimal gigabytes, default 20; a negative value reads as the default.
    double limitGB() const;
    static constexpr double defaultLimitGB = 20;
    // The limit in bytes: `thumbsLimitGB` × 10^9, truncated.
    int64_t limitBytes() const { return limitBytes(limitGB()); }
    // A stored value the settings never offer still gives a usable limit: not a number counts as
    // the default, a negative one as 0, one beyond the 64-bit range as its maximum.
    static int64_t limitBytes(double gigabytes);
    // Stores the drives whose thumbnails are off under `thumbsOffDrives`, sorted. A volume key
    // is bytes, not always UTF-8: each is stored percent-encoded (a key of letters, digits and
    // "-._~" reads as itself), so that any key reads back unchanged. No drive off removes the key.
    void setOffDrives(const std::set<std::string>& volumeUUIDs);
    // The drives whose thumbnails are off, as setOffDrives stored them.
    std::set<std::string> offDrives() const { return offDrives(m_settings); }
    static std::set<std::string> offDrives(const Settings& settings);

private:
    bool flag(const char* key) const;

    Settings& m_settings;
};

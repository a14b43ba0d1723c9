#pragma once

#include <string>

// What the coordinator needs of the read-access manager of drives.
class VolumeAccess {
public:
    virtual ~VolumeAccess() = default;
    // Restores the grant of a thumbnails folder the user chose.
    virtual void restoreThumbsLocation() = 0;
    // Ends the access to a volume that went away.
    virtual void stopAccess(const std::string& volumeUUID) = 0;
};

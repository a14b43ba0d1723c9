#pragma once

#include "volumes/MountedVolume.h"

#include <optional>
#include <string>

// What the coordinator needs of the read-access manager of drives.
class VolumeAccess {
public:
    virtual ~VolumeAccess() = default;
    // Restores the grant of a thumbnails folder the user chose.
    virtual void restoreThumbsLocation() = 0;
    // Keeps (or, given none, deletes) the grant of the thumbnails folder.
    virtual void saveThumbsLocation(const std::optional<std::string>& folder) = 0;
    // Ends the access to a volume that went away.
    virtual void stopAccess(const std::string& volumeUUID) = 0;
    // Ends the access and deletes the volume's grant: its drive was removed.
    virtual void forget(const std::string& volumeUUID) = 0;
    // The path through which the volume can be read now; none without access.
    virtual std::optional<std::string> volumeURL(const MountedVolume& volume) = 0;
    // Asks the user for access until it works or the user gives up.
    virtual bool requestAccess(const MountedVolume& volume) = 0;
    // Keeps access to a folder the user chose, when it is the volume itself.
    virtual bool storeAccess(const std::string& chosenFolder, const MountedVolume& volume) = 0;
};

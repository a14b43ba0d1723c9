#pragma once

#include "volumes/MountedVolume.h"

#include <functional>
#include <optional>
#include <string>

// What the coordinator needs of volume discovery: mount and unmount callbacks on the main
// thread, a start that reports the volumes already mounted as initial mounts before it returns,
// and fresh descriptions of volumes.
class VolumeEvents {
public:
    using MountHandler = std::function<void(const MountedVolume& volume, bool initial)>;
    using UnmountHandler = std::function<void(const std::string& mountPoint)>;

    virtual ~VolumeEvents() = default;
    virtual void setHandlers(MountHandler onMount, UnmountHandler onUnmount) = 0;
    virtual void start() = 0;

    // The volume mounted at `mountPoint` as it is now; none when nothing that counts as a volume
    // is mounted there.
    virtual std::optional<MountedVolume> describe(const std::string& mountPoint) = 0;
    // The mount point of the volume that holds `folder`; none when no volume holds it.
    virtual std::optional<std::string> volumeRootOf(const std::string& folder) = 0;
};

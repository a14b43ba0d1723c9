#pragma once

#include "volumes/MountedVolume.h"

#include <functional>
#include <string>

// What the coordinator needs of the volume watcher: mount and unmount callbacks on the main
// thread, and a start that reports the volumes already mounted as initial mounts before it returns.
class VolumeEvents {
public:
    using MountHandler = std::function<void(const MountedVolume& volume, bool initial)>;
    using UnmountHandler = std::function<void(const std::string& mountPoint)>;

    virtual ~VolumeEvents() = default;
    virtual void setHandlers(MountHandler onMount, UnmountHandler onUnmount) = 0;
    virtual void start() = 0;
};

#pragma once

#include "volumes/MountedVolume.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>

// What the coordinator needs of volume discovery: mount and unmount callbacks on the main
// thread, a start that reports the volumes already mounted as initial mounts before it returns,
// and fresh descriptions of volumes.
//
// Describing a volume asks its device (a spun-down disk or a failing stick can take seconds to
// answer), so descriptions are made away from the main thread and handed back to it.
class VolumeEvents {
public:
    using MountHandler = std::function<void(const MountedVolume& volume, bool initial)>;
    using UnmountHandler = std::function<void(const std::string& mountPoint)>;
    using DescribeHandler = std::function<void(std::optional<MountedVolume> volume)>;

    virtual ~VolumeEvents() = default;
    virtual void setHandlers(MountHandler onMount, UnmountHandler onUnmount) = 0;
    virtual void start() = 0;

    // Describes the volume mounted at `mountPoint` as it is now (none when nothing that counts
    // as a volume is mounted there) and returns at once; `done` runs later on the thread of
    // `context`, and not at all once `context` is gone.
    virtual void describe(const std::string& mountPoint, QObject* context, DescribeHandler done) = 0;
    // The same for the volume that holds `folder`, which may lie anywhere below its root.
    virtual void describeVolumeHolding(const std::string& folder, QObject* context, DescribeHandler done) = 0;
};

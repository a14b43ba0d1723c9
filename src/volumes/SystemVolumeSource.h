#pragma once

#include "platform/DeviceProbe.h"
#include "platform/MountMonitor.h"
#include "volumes/VolumeSource.h"

#include <memory>

// The volumes of the running system: described through the device probe, looked at again when
// the mount table changes or a block device announces a change. current() reads only the probe,
// which keeps no state between calls, so it may run on the watcher's worker while the monitor
// keeps listening here.
class SystemVolumeSource final : public VolumeSource {
    Q_OBJECT
public:
    explicit SystemVolumeSource(std::unique_ptr<DeviceProbe> probe = std::make_unique<DeviceProbe>());

    void start() override;
    std::vector<MountedVolume> current() override;

private:
    const std::unique_ptr<const DeviceProbe> m_probe;
    MountMonitor m_monitor;
};

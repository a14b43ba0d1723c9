#pragma once

#include "platform/DeviceProbe.h"
#include "platform/MountMonitor.h"
#include "volumes/VolumeSource.h"

#include <memory>

// The volumes of the running system: described through the device probe, looked at again when
// the mount table changes or a block device announces a change.
class SystemVolumeSource final : public VolumeSource {
    Q_OBJECT
public:
    explicit SystemVolumeSource(std::unique_ptr<DeviceProbe> probe = std::make_unique<DeviceProbe>());

    void start() override;
    std::vector<MountedVolume> current() override;

private:
    std::unique_ptr<DeviceProbe> m_probe;
    MountMonitor m_monitor;
};

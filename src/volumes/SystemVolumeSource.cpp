#include "volumes/SystemVolumeSource.h"

SystemVolumeSource::SystemVolumeSource(std::unique_ptr<DeviceProbe> probe)
    : m_probe(std::move(probe))
{
    connect(&m_monitor, &MountMonitor::changed, this, &VolumeSource::changed);
}

void SystemVolumeSource::start()
{
    // Without a watchable mount table the volumes found at start are all that is reported;
    // detection never fails loudly.
    m_monitor.start();
}

std::vector<MountedVolume> SystemVolumeSource::current()
{
    return MountedVolume::current(*m_probe);
}

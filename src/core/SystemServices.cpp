#include "core/SystemServices.h"

#include "volumes/DriveAccess.h"
#include "volumes/VolumeWatcher.h"

void WatcherVolumeEvents::setHandlers(MountHandler onMount, UnmountHandler onUnmount)
{
    m_watcher.setOnMount(std::move(onMount));
    m_watcher.setOnUnmount(std::move(onUnmount));
}

void WatcherVolumeEvents::start()
{
    m_watcher.start();
}

void DriveVolumeAccess::restoreThumbsLocation()
{
    m_access.restoreThumbsLocation();
}

void DriveVolumeAccess::stopAccess(const std::string& volumeUUID)
{
    m_access.stopAccess(volumeUUID);
}

#pragma once

#include "core/VolumeAccess.h"
#include "core/VolumeEvents.h"

class DriveAccess;
class VolumeWatcher;

// The coordinator's view of the real volume watcher.
class WatcherVolumeEvents final : public VolumeEvents {
public:
    explicit WatcherVolumeEvents(VolumeWatcher& watcher)
        : m_watcher(watcher)
    {
    }
    void setHandlers(MountHandler onMount, UnmountHandler onUnmount) override;
    void start() override;

private:
    VolumeWatcher& m_watcher;
};

// The coordinator's view of the real drive access manager.
class DriveVolumeAccess final : public VolumeAccess {
public:
    explicit DriveVolumeAccess(DriveAccess& access)
        : m_access(access)
    {
    }
    void restoreThumbsLocation() override;
    void stopAccess(const std::string& volumeUUID) override;

private:
    DriveAccess& m_access;
};

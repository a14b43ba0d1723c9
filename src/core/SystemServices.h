#pragma once

#include "core/DriveScanner.h"
#include "core/VolumeAccess.h"
#include "core/VolumeEvents.h"

#include <memory>

class DeviceProbe;
class DriveAccess;
class Database;
class VolumeWatcher;

// The coordinator's view of the real volume watcher and the system's volumes.
class WatcherVolumeEvents final : public VolumeEvents {
public:
    explicit WatcherVolumeEvents(VolumeWatcher& watcher);
    ~WatcherVolumeEvents() override;
    void setHandlers(MountHandler onMount, UnmountHandler onUnmount) override;
    void start() override;
    std::optional<MountedVolume> describe(const std::string& mountPoint) override;
    std::optional<std::string> volumeRootOf(const std::string& folder) override;

private:
    VolumeWatcher& m_watcher;
    std::unique_ptr<DeviceProbe> m_probe;
};

// Scans with the real scanner into the catalog.
class CatalogDriveScanner final : public DriveScanner {
public:
    explicit CatalogDriveScanner(Database& db)
        : m_db(db)
    {
    }
    ScanProgress scan(int64_t driveId, const std::string& rootPath, const std::string& volumeName,
                      const ProgressHandler& progress, std::stop_token stop) override;

private:
    Database& m_db;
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
    std::optional<std::string> volumeURL(const MountedVolume& volume) override;
    bool requestAccess(const MountedVolume& volume) override;
    bool storeAccess(const std::string& chosenFolder, const MountedVolume& volume) override;

private:
    DriveAccess& m_access;
};

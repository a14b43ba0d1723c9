#pragma once

#include "core/DriveScanner.h"
#include "core/LoginItem.h"
#include "core/VolumeAccess.h"
#include "core/VolumeEjector.h"
#include "core/VolumeEvents.h"
#include "platform/AutostartEntry.h"

#include <memory>

class DeviceProbe;
class DriveAccess;
class Database;
class VolumeWatcher;

// The coordinator's view of the real volume watcher and the system's volumes. Descriptions are
// made on the watcher's worker, one look at the devices at a time.
class WatcherVolumeEvents final : public VolumeEvents {
public:
    // `probe` is the system's unless given (tests hand in fixture trees).
    explicit WatcherVolumeEvents(VolumeWatcher& watcher, std::shared_ptr<DeviceProbe> probe = {});
    ~WatcherVolumeEvents() override;
    void setHandlers(MountHandler onMount, UnmountHandler onUnmount) override;
    void start() override;
    void describe(const std::string& mountPoint, QObject* context, DescribeHandler done) override;
    void describeVolumeHolding(const std::string& folder, QObject* context, DescribeHandler done) override;

    // The mount point of the volume that holds `folder`, by the probe's mount table; none when no
    // volume holds it. Touches the folder's path: call it off the main thread.
    static std::optional<std::string> volumeRootOf(const DeviceProbe& probe, const std::string& folder);

private:
    void lookAside(QObject* context, DescribeHandler done,
                   std::function<std::optional<MountedVolume>(const DeviceProbe&)> look);

    VolumeWatcher& m_watcher;
    // Shared with the jobs on the watcher's worker, which may outlive this object.
    std::shared_ptr<DeviceProbe> m_probe;
};

// Scans with the real scanner into the catalog.
class CatalogDriveScanner final : public DriveScanner {
public:
    explicit CatalogDriveScanner(Database& db)
        : m_db(db)
    {
    }
    ScanProgress scan(int64_t driveId, const std::string& rootPath, const std::string& volumeName, DriveKind kind,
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
    void saveThumbsLocation(const std::optional<std::string>& folder) override;
    void stopAccess(const std::string& volumeUUID) override;
    void forget(const std::string& volumeUUID) override;
    std::optional<std::string> volumeURL(const MountedVolume& volume) override;
    bool requestAccess(const MountedVolume& volume) override;
    bool storeAccess(const std::string& chosenFolder, const MountedVolume& volume) override;

private:
    DriveAccess& m_access;
};

// Ejects through the system's disk manager (UDisks2 on the system bus).
class UDisksVolumeEjector final : public VolumeEjector {
public:
    void eject(const std::string& mountPoint, QObject* context, Done done) override;
    void forceEject(const std::string& mountPoint, QObject* context, Done done) override;
};

// Launch at Login as the desktop's autostart entry for the running binary.
class AutostartLoginItem final : public LoginItem {
public:
    AutostartLoginItem();
    bool isEnabled() const override { return m_entry.isEnabled(); }
    std::optional<QString> setEnabled(bool on) override { return m_entry.setEnabled(on); }

private:
    AutostartEntry m_entry;
};

#include "core/SystemServices.h"

#include "platform/DeviceProbe.h"
#include "platform/DirectoryWalk.h"
#include "volumes/DriveAccess.h"
#include "volumes/ScanError.h"
#include "volumes/Scanner.h"
#include "volumes/VolumeWatcher.h"

#include <filesystem>

WatcherVolumeEvents::WatcherVolumeEvents(VolumeWatcher& watcher)
    : m_watcher(watcher)
    , m_probe(std::make_unique<DeviceProbe>())
{
}

WatcherVolumeEvents::~WatcherVolumeEvents() = default;

void WatcherVolumeEvents::setHandlers(MountHandler onMount, UnmountHandler onUnmount)
{
    m_watcher.setOnMount(std::move(onMount));
    m_watcher.setOnUnmount(std::move(onUnmount));
}

void WatcherVolumeEvents::start()
{
    m_watcher.start();
}

std::optional<MountedVolume> WatcherVolumeEvents::describe(const std::string& mountPoint)
{
    return MountedVolume::describe(mountPoint, *m_probe);
}

std::optional<std::string> WatcherVolumeEvents::volumeRootOf(const std::string& folder)
{
    // Compared after resolving links and "..", so a chosen subfolder finds its volume.
    std::error_code ec;
    const std::filesystem::path chosen = std::filesystem::weakly_canonical(folder, ec);
    if (ec)
        return std::nullopt;
    std::optional<std::string> best;
    for (const VolumeMount& mount : m_probe->volumes()) {
        const std::filesystem::path root(mount.mountPoint);
        const auto [rootEnd, chosenAt] = std::mismatch(root.begin(), root.end(), chosen.begin(), chosen.end());
        (void)chosenAt;
        if (rootEnd == root.end() && (!best || mount.mountPoint.size() > best->size()))
            best = mount.mountPoint;
    }
    return best;
}

void DriveVolumeAccess::restoreThumbsLocation()
{
    m_access.restoreThumbsLocation();
}

void DriveVolumeAccess::stopAccess(const std::string& volumeUUID)
{
    m_access.stopAccess(volumeUUID);
}

std::optional<std::string> DriveVolumeAccess::volumeURL(const MountedVolume& volume)
{
    return m_access.volumeURL(volume);
}

bool DriveVolumeAccess::requestAccess(const MountedVolume& volume)
{
    return m_access.requestAccess(volume);
}

bool DriveVolumeAccess::storeAccess(const std::string& chosenFolder, const MountedVolume& volume)
{
    return m_access.storeAccess(chosenFolder, volume);
}

ScanProgress CatalogDriveScanner::scan(int64_t driveId, const std::string& rootPath, const std::string& volumeName,
                                       const ProgressHandler& progress, std::stop_token stop)
{
    Scanner scanner(driveId, rootPath, volumeName, m_db);
    // Only the file system mounted there now is the drive: a mount folder left empty by a
    // volume that went away must not become its index.
    const std::optional<dev_t> device = DirectoryWalk::mountedDevice(rootPath);
    if (!device)
        throw ScanError::cannotOpen(rootPath);
    scanner.requireDevice(*device);
    return scanner.scan(stop, progress);
}

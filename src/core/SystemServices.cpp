/*
 * Connects the coordinator's interfaces to the real watcher, scanner, access manager, UDisks and
 * autostart entry. Most methods only forward; the volume descriptions and the scan add steps of
 * their own. A description is looked up on the watcher's worker, then its result is queued to the
 * main thread and delivered there if the context still exists. A scan first makes sure that
 * something is mounted at the root path.
 */
#include "core/SystemServices.h"

#include "platform/DeviceProbe.h"
#include "platform/DirectoryWalk.h"
#include "platform/UDisksArbiter.h"
#include "volumes/DriveAccess.h"
#include "volumes/ScanError.h"
#include "volumes/Scanner.h"
#include "volumes/VolumeEject.h"
#include "volumes/VolumeWatcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QPointer>

#include <filesystem>

WatcherVolumeEvents::WatcherVolumeEvents(VolumeWatcher& watcher, std::shared_ptr<DeviceProbe> probe)
    : m_watcher(watcher)
    , m_probe(probe ? std::move(probe) : std::make_shared<DeviceProbe>())
{
}

WatcherVolumeEvents::~WatcherVolumeEvents() = default;

void WatcherVolumeEvents::setHandlers(MountHandler onMount, UnmountHandler onUnmount)
{
    // Moved into the watcher; this object keeps no copy of either handler.
    m_watcher.setOnMount(std::move(onMount));
    m_watcher.setOnUnmount(std::move(onUnmount));
}

void WatcherVolumeEvents::start()
{
    m_watcher.start();
}

void WatcherVolumeEvents::lookAside(QObject* context, DescribeHandler done,
                                    std::function<std::optional<MountedVolume>(const DeviceProbe&)> look)
{
    // The worker only carries this guard along and never reads it: the context could be destroyed
    // on the main thread between a check here and the call.
    QPointer<QObject> guard(context);
    // The job captures the probe and the callbacks but not this, so it does not depend on this
    // object's lifetime. It is mutable so that done can be moved on into the second hop.
    m_watcher.lookAside([probe = m_probe, guard, done = std::move(done), look = std::move(look)]() mutable {
        std::optional<MountedVolume> volume;
        try {
            volume = look(*probe);
        } catch (...) {
            // Detection never fails loudly: an unreadable device is no volume.
        }
        // The context is checked where it lives, on the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done = std::move(done), volume = std::move(volume)]() mutable {
                // A failed look still calls done, with no volume, so a caller whose context lives
                // gets an answer either way.
                if (guard)
                    done(std::move(volume));
            },
            Qt::QueuedConnection);
    });
}

void WatcherVolumeEvents::describe(const std::string& mountPoint, QObject* context, DescribeHandler done)
{
    lookAside(context, std::move(done),
              [mountPoint](const DeviceProbe& probe) { return MountedVolume::describe(mountPoint, probe); });
}

void WatcherVolumeEvents::describeVolumeHolding(const std::string& folder, QObject* context, DescribeHandler done)
{
    // The root is looked up inside the job because resolving the folder touches the file system,
    // which could block the main thread.
    lookAside(context, std::move(done), [folder](const DeviceProbe& probe) -> std::optional<MountedVolume> {
        const std::optional<std::string> root = volumeRootOf(probe, folder);
        if (!root)
            return std::nullopt;
        return MountedVolume::describe(*root, probe);
    });
}

std::optional<std::string> WatcherVolumeEvents::volumeRootOf(const DeviceProbe& probe, const std::string& folder)
{
    // Compared after resolving links and "..", so a chosen subfolder finds its volume.
    std::error_code ec;
    // The weak form accepts a path whose last parts do not exist; the parts that do exist have
    // their links resolved.
    const std::filesystem::path chosen = std::filesystem::weakly_canonical(folder, ec);
    if (ec)
        return std::nullopt;
    std::optional<std::string> best;
    for (const VolumeMount& mount : probe.volumes()) {
        const std::filesystem::path root(mount.mountPoint);
        // Compares whole path components, not characters: "/media/u/disk" holds
        // "/media/u/disk/photos" but not "/media/u/disk2".
        const auto [rootEnd, chosenAt] = std::mismatch(root.begin(), root.end(), chosen.begin(), chosen.end());
        (void)chosenAt;
        // Mounts nest, so the longest matching root wins: for "/media/u/disk/photos" both "/" and
        // "/media/u/disk" match, and the second is kept whatever the order of the table.
        if (rootEnd == root.end() && (!best || mount.mountPoint.size() > best->size()))
            best = mount.mountPoint;
    }
    return best;
}

void DriveVolumeAccess::restoreThumbsLocation()
{
    m_access.restoreThumbsLocation();
}

void DriveVolumeAccess::saveThumbsLocation(const std::optional<std::string>& folder)
{
    m_access.saveThumbsLocation(folder);
}

void DriveVolumeAccess::stopAccess(const std::string& volumeUUID)
{
    m_access.stopAccess(volumeUUID);
}

void DriveVolumeAccess::forget(const std::string& volumeUUID)
{
    m_access.forget(volumeUUID);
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
                                       DriveKind kind, const ProgressHandler& progress, std::stop_token stop)
{
    // Each call builds its own Scanner, so no scanner state passes from one scan to the next; only
    // the database is shared.
    Scanner scanner(driveId, rootPath, volumeName, m_db);
    scanner.walkWith(Scanner::walkersFor(kind));
    // Only the file system mounted there now is the drive: a mount folder left empty by a
    // volume that went away must not become its index.
    const std::optional<dev_t> device = DirectoryWalk::mountedDevice(rootPath);
    // Thrown before the walk starts, and not as TaskCancelled, so the caller sees a failed scan
    // and not a stopped one.
    if (!device)
        throw ScanError::cannotOpen(rootPath);
    scanner.requireDevice(*device);
    return scanner.scan(stop, progress);
}

void UDisksVolumeEjector::eject(const std::string& mountPoint, QObject* context, Done done)
{
    // Each request gets an arbiter of its own and hands over its ownership; forceEject differs
    // only in the mode.
    VolumeEject::run(mountPoint, VolumeEject::Mode::ordinary, std::make_unique<UDisksArbiter>(QDBusConnection::systemBus()),
                     context, std::move(done));
}

void UDisksVolumeEjector::forceEject(const std::string& mountPoint, QObject* context, Done done)
{
    VolumeEject::run(mountPoint, VolumeEject::Mode::forced, std::make_unique<UDisksArbiter>(QDBusConnection::systemBus()),
                     context, std::move(done));
}

// Qt knows the binary's path only once the application object exists, so create this after it.
AutostartLoginItem::AutostartLoginItem()
    : m_entry(QCoreApplication::applicationFilePath())
{
}

#include "core/AppState.h"

#include "catalog/Database.h"
#include "catalog/IsolatedName.h"
#include "catalog/RescanPolicy.h"
#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/VolumeAccess.h"
#include "platform/Settings.h"
#include "platform/StandardPath.h"

#include <cstring>

void AppState::handleMount(const MountedVolume& volume, bool initial)
{
    m_mounted[volume.uuid] = volume;
    emit mountedChanged();
    notifyChanged();

    const auto known = std::find_if(m_drives.begin(), m_drives.end(),
                                    [&](const Drive& d) { return d.volumeUUID == volume.uuid; });
    if (known != m_drives.end()) {
        const int64_t driveId = known->id;
        refreshDriveRow(driveId, volume);
        reloadDrives();

        const std::optional<Drive> drive = this->drive(driveId);
        if (drive && volume.rootError != 0) {
            // Mounted, so connected; but a scan or a thumbnail run would only meet the same error.
            setErrorMessage(tr("%1 is connected but can't be read (%2). Its index was kept.")
                                .arg(isolatedName(drive->displayName()),
                                     QString::fromLocal8Bit(std::strerror(volume.rootError))));
            return;
        }
        if (drive && !isScanning(*drive) && !volume.isTimeMachine &&
            RescanPolicy::current(m_services.settings).isDue(drive->lastScanAt, initial, m_services.clock.now())) {
            // A drive that was merely plugged in never opens an access panel.
            startScan(driveId, false);
            return;
        }
        m_services.scheduler.after(2000, this, [this, driveId] { startThumbnails(driveId); });
        return;
    }

    if (!initial && !volume.isDiskImage && !m_ignored.contains(volume.uuid) && m_services.settings.askOnConnect()) {
        m_promptQueue.push_back(volume);
        processPromptQueue();
    }
}

void AppState::handleUnmount(const std::string& mountPoint)
{
    const std::string path = standardisedPath(mountPoint);
    std::vector<MountedVolume> gone;
    for (const auto& [uuid, volume] : m_mounted) {
        if (standardisedPath(volume.url) == path)
            gone.push_back(volume);
    }
    for (const MountedVolume& volume : gone) {
        m_mounted.erase(volume.uuid);
        emit mountedChanged();
        notifyChanged();
        m_services.access.stopAccess(volume.uuid);

        const auto drive = std::find_if(m_drives.begin(), m_drives.end(),
                                        [&](const Drive& d) { return d.volumeUUID == volume.uuid; });
        if (drive == m_drives.end())
            continue;
        const int64_t driveId = drive->id;
        stopThumbnails(driveId);
        // A start still waiting for the volume's description is given up.
        m_scanStarts.erase(driveId);
        if (hasScanTask(driveId)) {
            // The scan's own end decides what the user is told: a scan that had finished before
            // the drive went keeps its result.
            m_disconnectedScans.insert(driveId);
            cancelScan(driveId);
        }
    }
}

#include "core/AppState.h"

#include "catalog/Database.h"
#include "catalog/RescanPolicy.h"
#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/VolumeAccess.h"
#include "platform/Settings.h"

#include <QDir>

void AppState::handleMount(const MountedVolume& volume, bool initial)
{
    m_mounted[volume.uuid] = volume;
    emit mountedChanged();
    emit changed();

    const auto known = std::find_if(m_drives.begin(), m_drives.end(),
                                    [&](const Drive& d) { return d.volumeUUID == volume.uuid; });
    if (known != m_drives.end()) {
        const int64_t driveId = known->id;
        try {
            m_services.db.refreshDrive(driveId, volume);
        } catch (const DBError&) {
        }
        reloadDrives();

        const std::optional<Drive> drive = this->drive(driveId);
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
    const QString path = QDir::cleanPath(QString::fromStdString(mountPoint));
    std::vector<MountedVolume> gone;
    for (const auto& [uuid, volume] : m_mounted) {
        if (QDir::cleanPath(QString::fromStdString(volume.url)) == path)
            gone.push_back(volume);
    }
    for (const MountedVolume& volume : gone) {
        m_mounted.erase(volume.uuid);
        emit mountedChanged();
        emit changed();
        m_services.access.stopAccess(volume.uuid);

        const auto drive = std::find_if(m_drives.begin(), m_drives.end(),
                                        [&](const Drive& d) { return d.volumeUUID == volume.uuid; });
        if (drive == m_drives.end())
            continue;
        const Drive d = *drive;
        stopThumbnails(d.id);
        if (hasScanTask(d.id)) {
            cancelScan(d.id);
            setErrorMessage(tr("“%1” was disconnected during the scan. The previous index was kept.")
                                .arg(QString::fromUtf8(d.displayName())));
        }
    }
}

#include "core/AppState.h"

#include "catalog/IsolatedName.h"
#include "core/EjectRefusalText.h"
#include "core/Scheduler.h"
#include "core/UserPrompts.h"
#include "core/VolumeEjector.h"

#include <algorithm>

namespace {

bool mountedAt(const std::map<std::string, MountedVolume>& mounted, const std::string& url)
{
    return std::any_of(mounted.begin(), mounted.end(), [&](const auto& entry) { return entry.second.url == url; });
}

} // namespace

void AppState::eject(const Drive& drive)
{
    if (m_shuttingDown || m_ejecting.contains(drive.id))
        return;
    const std::optional<MountedVolume> volume = mountedVolume(drive);
    if (!volume)
        return;
    // A scan must be finished or cancelled first.
    if (isScanning(drive) || hasScanTask(drive.id) || isStartingScan(drive.id))
        return;

    const uint64_t serial = ++m_lastEject;
    m_ejecting[drive.id] = {serial, volume->url, isolatedName(drive.displayName()), false, {}};
    emit ejectingChanged();
    notifyChanged();
    // Our own job's open files would make the system refuse: it lets go of them first. A job
    // stuck on a slow file does not hold the eject up for long.
    stopThumbnails(drive.id);
    afterThumbnailJobs(drive.id, [this, id = drive.id, serial] { unmountForEject(id, serial); });
    m_services.scheduler.after(ejectWaitMs, this, [this, id = drive.id, serial] { unmountForEject(id, serial); });
}

const AppState::EjectAttempt* AppState::ejectAttempt(int64_t driveId, uint64_t serial) const
{
    const auto it = m_ejecting.find(driveId);
    return it != m_ejecting.end() && it->second.serial == serial ? &it->second : nullptr;
}

void AppState::unmountForEject(int64_t driveId, uint64_t serial)
{
    const auto attempt = m_ejecting.find(driveId);
    // On its way already (the job ended, or the wait ran out first), or given up.
    if (attempt == m_ejecting.end() || attempt->second.serial != serial || attempt->second.unmounting)
        return;
    attempt->second.unmounting = true;
    const std::string url = attempt->second.url;
    // Unplugged meanwhile: nothing left to eject, nothing to tell.
    if (m_shuttingDown || !mountedAt(m_mounted, url)) {
        endEject(driveId, false);
        return;
    }
    m_services.ejector.eject(url, this, [this, driveId, serial](std::optional<EjectRefusal> refusal) {
        ejectAnswered(driveId, serial, std::move(refusal));
    });
}

void AppState::ejectAnswered(int64_t driveId, uint64_t serial, std::optional<EjectRefusal> refusal)
{
    const auto attempt = m_ejecting.find(driveId);
    if (attempt == m_ejecting.end() || attempt->second.serial != serial)
        return;
    // The unmount notice that follows updates everything.
    if (!refusal) {
        endEject(driveId, false);
        return;
    }
    attempt->second.refusal = std::move(*refusal);
    m_ejectRefusals.emplace_back(driveId, serial);
    showEjectRefusals();
}

void AppState::showEjectRefusals()
{
    // Refusals that arrive while the alert is open (its event loop runs) wait for it to close.
    if (m_showingEjectAlert)
        return;
    m_showingEjectAlert = true;
    while (!m_ejectRefusals.empty()) {
        const auto [driveId, serial] = m_ejectRefusals.front();
        m_ejectRefusals.erase(m_ejectRefusals.begin());
        const EjectAttempt* attempt = ejectAttempt(driveId, serial);
        if (!attempt)
            continue;
        const std::string url = attempt->url;
        const UserPrompts::EjectChoice choice = m_shuttingDown
            ? UserPrompts::EjectChoice::cancel
            : m_services.prompts.askEjectFailed(attempt->name, attempt->refusal);
        // The attempt as it is after the alert: the volume may have gone meanwhile.
        if (!ejectAttempt(driveId, serial))
            continue;
        switch (choice) {
        case UserPrompts::EjectChoice::tryAgain: {
            endEject(driveId, false);
            const auto again = std::find_if(m_drives.begin(), m_drives.end(), [&](const Drive& d) {
                const auto volume = m_mounted.find(d.volumeUUID);
                return volume != m_mounted.end() && volume->second.url == url;
            });
            // The volume was unplugged meanwhile: nothing to do.
            if (again != m_drives.end())
                eject(Drive(*again));
            break;
        }
        case UserPrompts::EjectChoice::forceEject: {
            if (m_shuttingDown || !mountedAt(m_mounted, url)) {
                endEject(driveId, false);
                break;
            }
            m_services.ejector.forceEject(url, this, [this, driveId, serial](std::optional<EjectRefusal> refusal) {
                forceEjectFinished(driveId, serial, std::move(refusal));
            });
            break;
        }
        case UserPrompts::EjectChoice::cancel:
            endEject(driveId, true);
            break;
        }
    }
    m_showingEjectAlert = false;
}

void AppState::forceEjectFinished(int64_t driveId, uint64_t serial, std::optional<EjectRefusal> refusal)
{
    const EjectAttempt* attempt = ejectAttempt(driveId, serial);
    if (!attempt)
        return;
    const QString name = attempt->name;
    endEject(driveId, refusal.has_value());
    if (!refusal)
        return;
    if (refusal->cause == EjectRefusal::Cause::busy)
        setErrorMessage(tr("“%1” couldn't be ejected, not even by force. Quit the apps that use it, or shut down the "
                           "computer before unplugging it.")
                            .arg(name));
    else
        setErrorMessage(tr("“%1” couldn't be ejected, not even by force.").arg(name) + QLatin1Char(' ') +
                        ejectRefusalReason(*refusal));
}

void AppState::endEject(int64_t driveId, bool restartThumbnails)
{
    if (m_ejecting.erase(driveId) > 0) {
        emit ejectingChanged();
        notifyChanged();
    }
    // The drive stays: its thumbnails go on.
    if (restartThumbnails)
        startThumbnails(driveId);
}

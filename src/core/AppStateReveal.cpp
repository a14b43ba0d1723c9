#include "core/AppState.h"

#include "core/LoginItem.h"
#include "core/VolumeAccess.h"

void AppState::revealResult(const SearchResult& result)
{
    // A volume's root has no folder to show it in.
    if (!result.entry.parentId)
        return;
    const int64_t driveId = result.entry.driveId;
    setSearchText(QString());
    setSelection(SidebarItem::drive(driveId));
    setReveal(RevealRequest{driveId, *result.entry.parentId, result.entry.id});
}

void AppState::revealPlace(const SharedItem::Place& place)
{
    if (!place.parentId) {
        setSelection(SidebarItem::drive(place.driveId));
        return;
    }
    setSearchText(QString());
    setSelection(SidebarItem::drive(place.driveId));
    setReveal(RevealRequest{place.driveId, *place.parentId, place.entryId});
}

std::optional<std::string> AppState::volumeURL(const Drive& drive)
{
    const std::optional<MountedVolume> volume = mountedVolume(drive);
    if (!volume)
        return std::nullopt;
    // In a sandbox this starts the access of a stored grant; the volume is read at its own place.
    (void)m_services.access.volumeURL(*volume);
    return volume->url;
}

bool AppState::launchAtLogin() const
{
    return m_services.loginItem.isEnabled();
}

void AppState::setLaunchAtLogin(bool on)
{
    if (const std::optional<QString> failure = m_services.loginItem.setEnabled(on))
        setErrorMessage(tr("Could not change Launch at Login: %1").arg(*failure));
    // Views read the system's state again, changed or not.
    notifyChanged();
}

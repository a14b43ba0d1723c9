/*
 * Takes a volume from being plugged in, or picked by hand, to a drive in the catalog. Connected
 * volumes wait in a queue and are offered one notice at a time; the answer adds, ignores or
 * dismisses the volume and then moves the queue on. Both ways in meet in addVolume, which gathers
 * the details, and then in addDrive, which writes the drive and starts its scan. Notices and
 * volume lookups answer through callbacks, so conditions such as still being mounted or not
 * shutting down are checked again when the answer arrives.
 */
#include "core/AppState.h"

#include "catalog/Database.h"
#include "catalog/IsolatedName.h"
#include "core/ErrorText.h"
#include "core/Scheduler.h"
#include "core/UserPrompts.h"
#include "core/VolumeAccess.h"
#include "core/VolumeEvents.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <unistd.h>

namespace {

// Where the desktop mounts removable drives for this user.
std::string removableMediaFolder()
{
    const QString user = QString::fromLocal8Bit(qgetenv("USER"));
    // The first folder that exists wins. With USER unset or empty neither is tried, since the path
    // would then name the parent folder shared by all users.
    for (const QString& folder : {QStringLiteral("/run/media/") + user, QStringLiteral("/media/") + user}) {
        if (!user.isEmpty() && QFileInfo(folder).isDir())
            return folder.toStdString();
    }
    return "/media";
}

} // namespace

void AppState::processPromptQueue()
{
    // A modal question leaves a notice unclickable under it: the queue waits until it closes.
    while (!m_shuttingDown && !m_isPrompting && !m_services.prompts.isAsking() && !m_promptQueue.empty()) {
        const MountedVolume volume = m_promptQueue.front();
        // Taken off before the checks below, so a volume they skip is dropped from the queue and
        // the loop goes on to the next.
        m_promptQueue.erase(m_promptQueue.begin());
        // The volume may have been unplugged while it waited.
        if (!m_mounted.contains(volume.uuid))
            continue;
        // It may also have become a drive since it was queued, for instance by being picked by
        // hand.
        if (std::any_of(m_drives.begin(), m_drives.end(), [&](const Drive& d) { return d.volumeUUID == volume.uuid; }))
            continue;
        // Set before the notice is shown: it ends this loop after one notice and holds the queue
        // until handlePromptChoice clears it.
        m_isPrompting = true;
        // The answer can come after this object is gone; the guarded pointer is null by then and
        // the answer is dropped.
        QPointer<AppState> self(this);
        m_services.prompts.showConnectNotice(volume, [self, volume](UserPrompts::ConnectChoice choice) {
            if (self)
                self->handlePromptChoice(choice, volume);
        });
    }
}

void AppState::handlePromptChoice(UserPrompts::ConnectChoice choice, const MountedVolume& volume)
{
    m_isPrompting = false;
    switch (choice) {
    case UserPrompts::ConnectChoice::add:
        // The notice may have stayed open after the volume was unplugged; an add is then let go
        // without a message.
        if (m_mounted.contains(volume.uuid))
            addVolume(volume);
        break;
    case UserPrompts::ConnectChoice::ignore:
        ignoreVolume(volume);
        break;
    case UserPrompts::ConnectChoice::dismiss:
        break;
    }
    // Reached after any of the answers, a dismissal included; without it the volumes queued behind
    // this notice would be left waiting.
    processPromptQueue();
}

void AppState::ignoreVolume(const MountedVolume& volume)
{
    try {
        m_services.db.ignoreVolume(volume);
    } catch (const DBError&) {
    }
    std::set<std::string> ignored;
    try {
        for (std::string& uuid : m_services.db.ignoredVolumes())
            ignored.insert(std::move(uuid));
    } catch (const DBError&) {
    }
    setIgnored(std::move(ignored));
}

void AppState::askAgainForIgnored()
{
    try {
        m_services.db.clearIgnoredVolumes();
    } catch (const std::exception& e) {
        // Shown as offered again, they would only be ignored again at the next start: what the
        // catalog holds is what counts.
        std::set<std::string> kept = m_ignored;
        // The set in memory stays as it was unless this read succeeds, so a second failure changes
        // nothing.
        try {
            const std::vector<std::string> stored = m_services.db.ignoredVolumes();
            kept = std::set<std::string>(stored.begin(), stored.end());
        } catch (const std::exception&) {
        }
        setIgnored(std::move(kept));
        setErrorMessage(describeError(e));
        return;
    }
    setIgnored({});
}

void AppState::addVolume(const MountedVolume& volume)
{
    const bool askDetails = m_services.settings.boolean(QStringLiteral("askDetailsOnConnect"), false);
    const bool askPurchaseDate = m_services.settings.boolean(QStringLiteral("askPurchaseDate"), false);

    std::optional<DriveDetails> details;
    // A disk image is not asked about, whatever the settings say: it takes what was detected, with
    // ssd as the kind where none was.
    if (!askDetails || volume.isDiskImage) {
        details = DriveDetails{volume.manufacturer, volume.detectedKind.value_or(DriveKind::ssd), volume.suggestedIcon,
                               std::nullopt};
        if (askPurchaseDate && !volume.isDiskImage) {
            const UserPrompts::PurchaseDateAnswer answer = m_services.prompts.askPurchaseDate(volume);
            // Cancelling here, or in the details question below, gives up the whole add; nothing
            // has been written to the catalog yet.
            if (answer.cancelled)
                return;
            details->purchasedAt = answer.date;
        }
    } else {
        details = m_services.prompts.askDetails(volume);
        if (!details)
            return;
    }
    addDrive(volume, true, details);
}

void AppState::addDrive(const MountedVolume& volume, bool scan, const std::optional<DriveDetails>& details)
{
    int64_t driveId = 0;
    try {
        driveId = m_services.db.addDrive(volume, details ? details->manufacturer : std::nullopt, details);
        if (details && details->purchasedAt)
            m_services.db.setPurchaseDate(driveId, details->purchasedAt);
    } catch (const std::exception& e) {
        setErrorMessage(tr("Could not add “%1”: %2").arg(isolatedName(volume.name), describeError(e)));
        return;
    }
    // A volume ignored earlier can still be picked by hand. Once it is a drive, its uuid must
    // leave the ignored set in memory as well.
    if (m_ignored.contains(volume.uuid)) {
        std::set<std::string> ignored = m_ignored;
        ignored.erase(volume.uuid);
        setIgnored(std::move(ignored));
    }
    // Must come before the scan: startScan looks the drive up by id and returns silently if it
    // doesn't find it.
    reloadDrives();
    if (details && details->purchasedAt)
        checkDriveAgesWeak();
    // Unlike a scan started by plugging in a known drive, this one may ask for access, since the
    // person has just chosen to add the volume.
    if (scan)
        startScan(driveId, true);
}

void AppState::addDriveFromPanel()
{
    const std::string startFolder = removableMediaFolder();
    const std::optional<std::string> chosen = m_services.prompts.chooseFolder(
        startFolder, tr("Add & Scan"), tr("Choose the drive to add to your archive."));
    // The app may have begun to quit while the folder chooser was open.
    if (!chosen || m_shuttingDown)
        return;
    // The answer comes through a callback, so the chosen path and the start folder are captured by
    // value for the messages that may need them.
    m_services.watcher.describeVolumeHolding(
        *chosen, this, [this, chosen = *chosen, startFolder](std::optional<MountedVolume> volume) {
            addChosenVolume(chosen, startFolder, std::move(volume));
        });
}

void AppState::addChosenVolume(const std::string& chosen, const std::string& startFolder,
                               std::optional<MountedVolume> volume)
{
    if (m_shuttingDown)
        return;
    if (!volume) {
        // Cleaning the path drops a trailing slash, which would leave the file name empty:
        // "/home/photos/" gives "photos". The root itself still has no name and is shown as "/".
        const QString name = QFileInfo(QDir::cleanPath(QFile::decodeName(QByteArray::fromStdString(chosen)))).fileName();
        setErrorMessage(tr("“%1” isn't an external drive. Choose a drive under %2.")
                            .arg(isolatedName(name.isEmpty() ? QStringLiteral("/") : name), isolatedName(startFolder)));
        return;
    }
    // Matched by the volume's uuid rather than the path, so choosing a folder deep inside a known
    // drive finds that drive too.
    const auto known = std::find_if(m_drives.begin(), m_drives.end(),
                                    [&](const Drive& d) { return d.volumeUUID == volume->uuid; });
    if (known != m_drives.end()) {
        setErrorMessage(tr("“%1” is already in your archive.").arg(isolatedName(known->displayName())));
        return;
    }
    // Stored before the add, because the scan that addVolume leads to asks for this access first.
    m_services.access.storeAccess(chosen, *volume);
    addVolume(*volume);
}

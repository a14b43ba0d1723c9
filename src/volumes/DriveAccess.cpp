/*
 * Keeps and checks the user's permission to read volumes and to use the thumbs folder, which
 * matters only in a sandbox; outside it, volume access is granted at once and the thumbs functions
 * do nothing. Volume grants lie in the settings as one map keyed by uuid, and m_active remembers
 * those already checked in this run. requestAccess asks the user, storeAccess keeps the answer,
 * and volumeURL turns a kept grant into a started access.
 */
#include "volumes/DriveAccess.h"

#include "catalog/IsolatedName.h"
#include "platform/Settings.h"
#include "platform/StandardPath.h"
#include "volumes/AccessGrant.h"
#include "volumes/AccessPrompt.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace {

const QString thumbsLocationKey = QStringLiteral("thumbsLocation");
const QString thumbsBookmarkKey = QStringLiteral("thumbsLocationBookmark");

QString tr(const char* text)
{
    return QCoreApplication::translate("DriveAccess", text);
}

// Bytes that are not valid UTF-8 become replacement characters, so different ids can give the same
// text. That is why a grant also carries the exact id.
QString display(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// What "starting access" comes down to without a sandbox service: the folder can be used as asked.
bool canUse(const std::string& path, int mode)
{
    return ::access(path.c_str(), mode) == 0;
}

// On a folder, R_OK allows listing the names and X_OK reaching the entries, so reading needs both.
constexpr int readMode = R_OK | X_OK;
constexpr int readWriteMode = R_OK | W_OK | X_OK;

// A trailing slash leaves a path without a file name, so its parent is taken: "/Volumes/A/" gives
// "A".
std::string folderNameOf(const std::string& path)
{
    std::filesystem::path p = std::filesystem::path(path).lexically_normal();
    if (!p.has_filename())
        p = p.parent_path();
    return p.filename().string();
}

} // namespace

DriveAccess& DriveAccess::shared()
{
    static DriveAccess instance(Settings::shared(), isSandboxed());
    return instance;
}

bool DriveAccess::isSandboxed()
{
    // The environment is looked at once, and the answer holds for the rest of the run.
    static const bool sandboxed = isSandboxed(QProcessEnvironment::systemEnvironment());
    return sandboxed;
}

bool DriveAccess::isSandboxed(const QProcessEnvironment& environment)
{
    return environment.contains(QStringLiteral("APP_SANDBOX_CONTAINER_ID"));
}

DriveAccess::DriveAccess(Settings& settings, bool sandboxed)
    : m_settings(settings)
    , m_sandboxed(sandboxed)
    , m_key(QStringLiteral("driveBookmarks"))
{
}

// realpath follows links, so two spellings of one existing folder compare equal.
bool DriveAccess::samePath(const std::string& a, const std::string& b)
{
    const auto resolved = [](const std::string& path) {
        // A path that does not exist cannot hold links any more; it is only tidied.
        char buffer[PATH_MAX];
        if (::realpath(path.c_str(), buffer))
            return std::string(buffer);
        return standardisedPath(path);
    };
    return resolved(a) == resolved(b);
}

// Anything stored that is not a map counts as no grants, and a single entry of another type
// discards the whole map.
QMap<QString, QByteArray> DriveAccess::grants() const
{
    const QVariant stored = m_settings.value(m_key);
    if (stored.typeId() != QMetaType::QVariantMap)
        return {};
    QMap<QString, QByteArray> result;
    const QVariantMap map = stored.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QByteArray)
            return {};
        result.insert(it.key(), it.value().toByteArray());
    }
    return result;
}

// Replaces the whole stored map, so callers read it with grants(), change their entry and write
// everything back.
void DriveAccess::setGrants(const QMap<QString, QByteArray>& grants)
{
    QVariantMap map;
    for (auto it = grants.cbegin(); it != grants.cend(); ++it)
        map.insert(it.key(), it.value());
    m_settings.setValue(m_key, map);
}

std::optional<std::string> DriveAccess::volumeURL(const MountedVolume& volume)
{
    // An access already started is not checked again until stopAccess drops its entry.
    if (!m_sandboxed || m_active.contains(volume.uuid))
        return volume.url;

    const QString key = display(volume.uuid);
    // A missing key yields empty data, which decode rejects, so it needs no test of its own.
    const auto grant = AccessGrant::decode(grants().value(key));
    // A grant of another volume stored under this key (two names that read alike) is no grant.
    if (!grant || grant->volumeId != volume.uuid)
        return std::nullopt;
    const auto resolved = grant->resolve();
    // The kept path must still be where this volume is mounted; after a mount elsewhere the user
    // has to be asked again.
    if (!resolved || !samePath(resolved->path, volume.url))
        return std::nullopt;
    if (!canUse(resolved->path, readMode))
        return std::nullopt;
    // The path still fits but the device number has changed. A fresh grant stores the current
    // number, so the next run does not find it stale; if none can be made, the old one stays and
    // access still starts.
    if (resolved->stale) {
        if (const auto fresh = AccessGrant::make(resolved->path, volume.uuid)) {
            auto all = grants();
            all.insert(key, fresh->encode());
            setGrants(all);
        }
    }
    m_active[volume.uuid] = resolved->path;
    return volume.url;
}

bool DriveAccess::storeAccess(const std::string& chosenFolder, const MountedVolume& volume)
{
    if (!m_sandboxed)
        return true;
    // A folder inside the drive, or on another one, is refused, since the grant must cover the
    // whole volume.
    if (!samePath(chosenFolder, volume.url))
        return false;
    const auto grant = AccessGrant::make(chosenFolder, volume.uuid);
    if (!grant)
        return false;
    // Without this, an entry from an earlier access would let volumeURL return early and the new
    // grant would go untested.
    stopAccess(volume.uuid);
    auto all = grants();
    all.insert(display(volume.uuid), grant->encode());
    setGrants(all);
    // Reads the grant back through the normal path, which also starts the access. The grant stays
    // stored even if this fails.
    return volumeURL(volume).has_value();
}

bool DriveAccess::requestAccess(const MountedVolume& volume)
{
    if (!m_sandboxed)
        return true;
    if (!m_prompt)
        return false;
    const QString name = isolatedName(volume.name);
    // Runs until a choice is accepted or the user cancels the panel or the alert.
    for (;;) {
        const auto chosen = m_prompt->chooseFolder(
            volume.url, tr("Allow Access"),
            tr("Allow Cairnkeeper to read “%1”. Click Allow Access without selecting anything inside the drive. "
               "This is asked only once per drive, and nothing on the drive is changed.")
                .arg(name));
        if (!chosen)
            return false;
        if (storeAccess(*chosen, volume))
            return true;
        // Both names go in through one arg() call, so a folder called "%2" is not taken for a
        // placeholder itself.
        const bool again = m_prompt->confirm(
            tr("Please choose the drive itself"),
            tr("You chose “%1”. To read “%2”, Cairnkeeper needs access to the whole drive. Open the drive in the "
               "panel and click Allow Access without selecting a folder.")
                .arg(isolatedName(folderNameOf(*chosen)), name),
            tr("Try Again"), tr("Cancel"));
        if (!again)
            return false;
    }
}

void DriveAccess::stopAccess(const std::string& uuid)
{
    // Nothing is held open for a started access; dropping the entry ends it.
    m_active.erase(uuid);
}

void DriveAccess::forget(const std::string& uuid)
{
    stopAccess(uuid);
    auto all = grants();
    // The settings are written only if there was a grant to remove.
    if (all.remove(display(uuid)) > 0)
        setGrants(all);
}

void DriveAccess::restoreThumbsLocation()
{
    if (!m_sandboxed)
        return;
    const QString location = m_settings.folder(thumbsLocationKey);
    if (location.isEmpty())
        return;
    // Location and grant go together, so no location remains that the sandboxed app cannot use.
    const auto dropLocation = [this] {
        m_settings.remove(thumbsLocationKey);
        m_settings.remove(thumbsBookmarkKey);
    };
    const QVariant stored = m_settings.value(thumbsBookmarkKey);
    if (stored.typeId() != QMetaType::QByteArray)
        return dropLocation();
    const auto grant = AccessGrant::decode(stored.toByteArray());
    const auto resolved = grant ? grant->resolve() : std::nullopt;
    // Unlike volumes, this folder must be writable too.
    if (!resolved || !canUse(resolved->path, readWriteMode))
        return dropLocation();
    // The grant's path wins over the stored location. Both are tidied first, so a mere difference
    // in spelling causes no write.
    if (standardisedPath(resolved->path) != standardisedPath(location.toStdString()))
        m_settings.setValue(thumbsLocationKey, display(resolved->path));
    if (resolved->stale)
        saveThumbsLocation(resolved->path);
}

// Only the grant is written here; the location has its own key. With no folder, or one that make
// refuses, the old grant is removed, and the next restoreThumbsLocation then drops a location that
// is still set.
void DriveAccess::saveThumbsLocation(const std::optional<std::string>& folder)
{
    if (!m_sandboxed)
        return;
    if (folder) {
        if (const auto grant = AccessGrant::make(*folder)) {
            m_settings.setValue(thumbsBookmarkKey, grant->encode());
            return;
        }
    }
    m_settings.remove(thumbsBookmarkKey);
}

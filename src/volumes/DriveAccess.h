#pragma once

#include "volumes/MountedVolume.h"

#include <QMap>
#include <QProcessEnvironment>
#include <QString>

#include <map>
#include <optional>
#include <string>

class AccessPrompt;
class Settings;

// Read access to volumes and the thumbnails folder. Outside a sandbox a volume is read through
// its mount point and nothing is kept. In a sandbox (APP_SANDBOX_CONTAINER_ID is set) the user
// grants each volume once; the grant is kept in the settings ("driveBookmarks") and checked
// against the volume whenever it is to be read. Main thread only.
class DriveAccess {
public:
    static DriveAccess& shared();
    // Whether this process runs sandboxed; decided once.
    static bool isSandboxed();
    static bool isSandboxed(const QProcessEnvironment& environment);

    DriveAccess(Settings& settings, bool sandboxed);
    DriveAccess(const DriveAccess&) = delete;
    DriveAccess& operator=(const DriveAccess&) = delete;

    // Without a prompt, nobody can be asked and access is not granted.
    void setPrompt(AccessPrompt* prompt) { m_prompt = prompt; }

    bool sandboxed() const { return m_sandboxed; }

    // The path through which the volume can be read: always its own mount point, or none.
    std::optional<std::string> volumeURL(const MountedVolume& volume);
    // Keeps a grant for `chosenFolder` when it is the volume itself; whether a working grant exists now.
    bool storeAccess(const std::string& chosenFolder, const MountedVolume& volume);
    // Asks the user until a working grant exists or the user gives up.
    bool requestAccess(const MountedVolume& volume);
    // Ends the access in use for the volume; its grant stays (the volume went away).
    void stopAccess(const std::string& uuid);
    // Ends the access and deletes the grant (the drive was removed).
    void forget(const std::string& uuid);
    bool isActive(const std::string& uuid) const { return m_active.contains(uuid); }

    // At start-up: opens the thumbnails folder again, or drops a location that cannot be used.
    void restoreThumbsLocation();
    // Keeps (or, given none, deletes) the grant of the thumbnails folder.
    void saveThumbsLocation(const std::optional<std::string>& folder);

    // Both paths name the same item once "." and ".." and symbolic links are resolved.
    static bool samePath(const std::string& a, const std::string& b);

private:
    QMap<QString, QByteArray> grants() const;
    void setGrants(const QMap<QString, QByteArray>& grants);

    Settings& m_settings;
    const bool m_sandboxed;
    const QString m_key;
    // Volumes whose access was started, by uuid: the granted path that was resolved.
    std::map<std::string, std::string> m_active;
    AccessPrompt* m_prompt = nullptr;
};

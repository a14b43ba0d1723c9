#pragma once

#include "catalog/DriveKind.h"
#include "catalog/ScanProgress.h"
#include "platform/TypeRegistry.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>

#include <sys/types.h>

class Database;

// Walks one mounted volume read-only into a new snapshot of its drive's index. The drive keeps
// showing its previous index until the scan's last transaction switches it over; a scan that
// fails or is cancelled leaves it untouched. One scanner per scan.
class Scanner {
public:
    using ProgressCallback = std::function<void(const ScanProgress&)>;

    static constexpr std::chrono::milliseconds progressInterval{250};
    // Threads that list a solid-state drive's folders: such drives answer many requests at once.
    static constexpr int solidStateWalkers = 8;

    Scanner(int64_t driveId, std::string rootPath, std::string volumeName, Database& db,
            const TypeRegistry& types = TypeRegistry::shared());

    // The scan then reads only the file system on `device` at the root: a root that is another
    // file system (the empty folder left when the volume went away) is cannotOpen, checked when
    // the walk starts and again before the switch.
    void requireDevice(dev_t device) { m_requiredDevice = device; }

    // How many threads list the volume's folders: one (the default) for a hard disk, whose head
    // would only jump between the folders that several threads ask for; several for anything
    // else (solid state, a card, or a drive of unknown kind). The index is the same either way.
    void walkWith(int walkers) { m_walkers = walkers; }
    static int walkersFor(std::optional<DriveKind> kind);

    // Scans the volume and gives the totals. `onProgress` is called on the calling thread: for the
    // first item at once, then when more than progressInterval has passed, and once more with
    // the totals after the switch. Throws ScanError when the root cannot be read, DBError, or
    // TaskCancelled when `stop` was requested.
    ScanProgress scan(std::stop_token stop, const ProgressCallback& onProgress = {});

    // Folders of other systems' housekeeping, never scanned at any depth (exact names).
    static bool isSkippedFolderName(std::string_view name);

    // The kind text of an item: the type's description with its first letter in upper case,
    // else "Folder", "<EXTENSION> file" or "Document"; "Alias" for a link. Looked up once per
    // type and scan.
    const std::string& kindDescription(const std::optional<std::string>& uti, bool isFolder, bool isLink);

private:
    ScanProgress walk(int64_t snapshot, const std::stop_token& stop, const ProgressCallback& onProgress);
    template <typename Walk>
    ScanProgress record(Walk& tree, int64_t snapshot, const std::stop_token& stop, const ProgressCallback& onProgress);

    const int64_t m_driveId;
    const std::string m_rootPath;
    const std::string m_volumeName;
    Database& m_db;
    const TypeRegistry& m_types;
    std::unordered_map<std::string, std::string> m_kindCache;
    std::optional<dev_t> m_requiredDevice;
    int m_walkers = 1;
};

#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A real ext4 or btrfs volume for tests: an image made by the test on a loop device, mounted
// under a folder of its own in /media as a desktop mounts a drive. Everything is undone however
// the test ends. Needs root, loop devices, the tools of e2fsprogs (or btrfs-progs) and mount, and
// for btrfs a kernel that has it; `unavailable()` says why not, for a skip.
class LoopVolume {
public:
    struct ToolRun {
        bool ok = false;
        std::string output;
    };
    // Runs a system tool found in the usual folders.
    static ToolRun run(const QString& tool, const QStringList& arguments);

    // Why a loop volume of `fileSystem` ("ext4" or "btrfs") cannot be made here; none when it
    // can (checked without making one).
    static std::optional<std::string> unavailable(const QString& fileSystem = QStringLiteral("ext4"));

    struct Options {
        QString fileSystem = QStringLiteral("ext4"); // or "btrfs"
        QString label = QStringLiteral("Cairn Test");
        QString uuid; // empty: mkfs chooses
        // Inodes large enough to keep birth times, which small ext4 file systems leave out.
        bool birthTimes = false;
        // ext4 only: every block group keeps its own inode table, so that a folder's details
        // lie in the part of the image where the folder was made.
        bool spreadInodeTables = false;
    };
    // A volume made and mounted; none where that cannot be done here, with the reason in
    // `reason` (for a skip).
    static std::unique_ptr<LoopVolume> mounted(const QString& purpose, const Options& options, std::string& reason);

    // Formats and attaches the image; check error() before use. `purpose` names the media folder.
    LoopVolume(const QString& purpose, const Options& options);
    ~LoopVolume();
    LoopVolume(const LoopVolume&) = delete;
    LoopVolume& operator=(const LoopVolume&) = delete;

    // Empty when the volume is ready; else what failed (the test skips or fails with it).
    const std::string& error() const { return m_error; }

    // Mounts the file system at mountPoint() (made on first use), with mount's -o `options`.
    ToolRun mount(const QString& options = {});
    // A mount that is busy (a desktop indexer or file manager looking at a fresh volume, or a
    // test's own helper still on its way out) is tried again for a few seconds before this fails.
    ToolRun unmount();
    ToolRun remountReadOnly();
    // Cuts the image's backing file after `bytes`: the loop device keeps its size, and every
    // read beyond the cut fails with EIO, as on a drive that dies while mounted. Whatever the
    // kernel has read before stays in its caches.
    ToolRun cutImageAfter(qint64 bytes);
    ToolRun relabel(const QString& label);
    // Mounts a small tmpfs at `folder` inside the volume; unmounted before the volume.
    ToolRun mountTmpfsInside(const QString& folder);
    // Makes the btrfs subvolume `folder` inside the volume.
    ToolRun createSubvolume(const QString& folder);

    const QString& device() const { return m_device; }
    const QString& mediaFolder() const { return m_mediaFolder; }
    const QString& mountPoint() const { return m_mountPoint; }
    bool isMounted() const { return m_mounted; }

private:
    QTemporaryDir m_work;
    QString m_image;
    QString m_fileSystem;
    QString m_device;
    QString m_mediaFolder;
    QString m_mountPoint;
    bool m_mounted = false;
    std::vector<QString> m_innerMounts;
    std::string m_error;
};

#pragma once

#include "catalog/Date.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A read-only walk through the visible items of one volume: every folder comes before what it
// holds, and a folder's items follow it directly. Links are never followed, automounts never
// triggered, and folders where another file system is mounted are never entered. Names are the
// bytes the file system gave. Hidden items (names starting with ".") are neither listed nor entered.
//
// The walk keeps a stack rather than recursing, and at most `openFolderLimit` folders open at once:
// a deeper folder closes the shallowest open one, whose remaining names are kept in memory, and
// reopens it through ".." on the way back (checked to be the same folder).
class DirectoryWalk {
public:
    struct Item {
        std::string_view name;
        // The folder holding the item, relative to the root: empty for the root, else "/A/B".
        std::string_view folderPath;
        // How many folders lie between the root and the item: 0 for an item of the root.
        int depth = 0;
        // False when the item's details could not be read; then nothing below is known.
        bool detailsRead = false;
        mode_t mode = 0;
        int64_t size = 0;
        // Only when the file system keeps birth times.
        std::optional<Date> created;
        std::optional<Date> modified;
        // A folder where another file system is mounted (or would be, by an automount).
        bool mountedHere = false;

        bool isFolder() const { return detailsRead && S_ISDIR(mode); }
        bool isLink() const { return detailsRead && S_ISLNK(mode); }
    };

    static constexpr int defaultOpenFolderLimit = 64;

    // The device of the file system mounted at `path`; none when `path` is not where a file
    // system is mounted (for instance the empty folder a volume leaves behind when it goes).
    static std::optional<dev_t> mountedDevice(const std::string& path);

    // Whether a folder the walk found (its statx, asked with STATX_MNT_ID) is where another
    // mount begins, below a root on `rootDevice` with `rootMountId` (none where unknown).
    static bool isAnotherMount(const struct statx& folder, dev_t rootDevice, std::optional<uint64_t> rootMountId);

    // Fills the details of `item` from what statx gave for it, below a root on `rootDevice`.
    static void describe(const struct statx& stx, dev_t rootDevice, std::optional<uint64_t> rootMountId, Item& item);

    // Opens the root folder. Throws std::system_error when it cannot be opened.
    explicit DirectoryWalk(const std::string& root, int openFolderLimit = defaultOpenFolderLimit);
    ~DirectoryWalk();

    DirectoryWalk(const DirectoryWalk&) = delete;
    DirectoryWalk& operator=(const DirectoryWalk&) = delete;

    // The device of the root's file system.
    dev_t rootDevice() const { return m_rootDevice; }

    // The root's own dates; absent when they could not be read.
    std::optional<Date> rootCreated() const { return m_rootCreated; }
    std::optional<Date> rootModified() const { return m_rootModified; }

    // The next item; false after the last. The item's texts stay valid until the next call of
    // next() or enter(). Throws std::system_error when the root's own listing cannot be read,
    // since the walk would then miss the volume's contents without a trace, and when the drive
    // fails to read anything (a device error, FolderReading::isDeviceError), met here or in the
    // enter() before.
    bool next(Item& item);

    // Goes into the folder that next() gave last, so that its items come next. Gives false (and
    // does nothing) for anything but a folder of this file system, and for a folder that cannot
    // be opened or is no longer the folder that was listed (counted as unreadable).
    bool enter();

    // Folders that could not be opened or listed to the end, and items whose details could not
    // be read, for any reason but a failing drive.
    int unreadable() const { return m_unreadable; }

    // Folders open right now, the root included.
    int openFolders() const { return m_openCount; }

private:
    struct Level;

    bool readName(Level& level, std::string& name);
    void closeShallowest();
    bool reopen(size_t index, int childFd);
    void leaveTop();
    // Counts a read that failed with `error`, or keeps a device error for next() to throw.
    void failed(int error);

    std::vector<Level> m_levels;
    const int m_openFolderLimit;
    int m_openCount = 0;
    int m_unreadable = 0;
    int m_deviceError = 0;
    dev_t m_rootDevice = 0;
    std::optional<uint64_t> m_rootMountId;
    std::optional<Date> m_rootCreated;
    std::optional<Date> m_rootModified;

    // The last item given, for enter().
    std::string m_name;
    bool m_canEnter = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

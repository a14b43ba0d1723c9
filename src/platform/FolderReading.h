#pragma once

#include "catalog/Date.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

// How the walks read folders and look at items: never following a link, never triggering an
// automount, never changing what they read. Shared so that a volume walked on one thread and on
// several reads the same.
namespace FolderReading {

// What is asked of every item.
constexpr unsigned detailsMask = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME | STATX_INO | STATX_MNT_ID;
constexpr int lookupFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;

Date dateOf(const statx_timestamp& t);

// Whether a failed read says the drive itself is failing (gone, dying, or its file system found
// damaged) rather than that one item was refused or went away. An item refused is counted and
// the walk goes on; a failing drive ends the walk, since whatever follows could be missing too
// and a scan would replace a good index with a fragment.
bool isDeviceError(int error);

// Opens a folder for listing, leaving its access time alone where the kernel lets us (only for
// the owner or with CAP_FOWNER).
int openFolder(int at, const char* name, int extraFlags);

// Whether `fd` is still the folder that was looked at.
bool isSameFolder(int fd, dev_t device, ino_t inode);

// A walk's root folder, open for listing, and what is known of it.
struct Root {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    // Each absent when it could not be read.
    std::optional<uint64_t> mountId;
    std::optional<Date> created;
    std::optional<Date> modified;
};

// Opens `path` as a walk's root; the caller owns the folder it opened. Throws std::system_error
// when it cannot be opened.
Root openRoot(const std::string& path);

} // namespace FolderReading

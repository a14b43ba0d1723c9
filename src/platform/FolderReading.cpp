#include "platform/FolderReading.h"

#include <cerrno>

namespace FolderReading {

Date dateOf(const statx_timestamp& t)
{
    return Date{double(t.tv_sec) + double(t.tv_nsec) / 1e9};
}

int openFolder(int at, const char* name, int extraFlags)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags;
    int fd = openat(at, name, flags | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        fd = openat(at, name, flags);
    return fd;
}

bool isSameFolder(int fd, dev_t device, ino_t inode)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == device && st.st_ino == inode;
}

} // namespace FolderReading

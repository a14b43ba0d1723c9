#include "platform/FolderReading.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace FolderReading {

Date dateOf(const statx_timestamp& t)
{
    return Date{double(t.tv_sec) + double(t.tv_nsec) / 1e9};
}

bool isDeviceError(int error)
{
    switch (error) {
    case EIO: // a read failed on the device
    case ENXIO: // the device is gone
    case ENODEV:
    case ENOMEDIUM: // a card reader without its card
    case ESTALE: // a network share or FUSE volume lost its server's file handles
    case ENOTCONN: // a FUSE volume whose process died
    case EUCLEAN: // the file system found its own structures damaged
    case EBADMSG: // a checksum of the file system's metadata failed
    case EREMOTEIO: // the device answered with an error
    case ESHUTDOWN: // the file system shut itself down
    case ETIMEDOUT: // a network volume stopped answering
    case ENOLINK:
        return true;
    default:
        return false;
    }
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

Root openRoot(const std::string& path)
{
    Root root;
    root.fd = openFolder(AT_FDCWD, path.c_str(), 0);
    if (root.fd < 0)
        throw std::system_error(errno, std::generic_category(), path);
    struct stat st { };
    if (fstat(root.fd, &st) != 0) {
        const int error = errno;
        close(root.fd);
        throw std::system_error(error, std::generic_category(), path);
    }
    root.device = st.st_dev;
    root.inode = st.st_ino;
    struct statx stx { };
    if (statx(root.fd, "", AT_EMPTY_PATH | lookupFlags, STATX_MTIME | STATX_BTIME | STATX_MNT_ID, &stx) == 0) {
        if (stx.stx_mask & STATX_BTIME)
            root.created = dateOf(stx.stx_btime);
        if (stx.stx_mask & STATX_MTIME)
            root.modified = dateOf(stx.stx_mtime);
        if (stx.stx_mask & STATX_MNT_ID)
            root.mountId = stx.stx_mnt_id;
    }
    return root;
}

} // namespace FolderReading

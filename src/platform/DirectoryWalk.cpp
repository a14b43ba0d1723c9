/*
 * Walks a folder tree depth first with an explicit stack, whose last Level is the folder being
 * listed. next() takes a name from that level, looks it up and remembers a folder's device and
 * inode; enter(), called before the following next(), opens that name, checks that it is still the
 * same folder and pushes it. When a level runs out, leaveTop() pops it and reopens the parent if
 * closeShallowest() had closed it. Ordinary read failures are counted, while a device error ends
 * the walk with an exception from next().
 */
#include "platform/DirectoryWalk.h"

#include "platform/FolderReading.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

using FolderReading::dateOf;
using FolderReading::isSameFolder;
using FolderReading::lookupFlags;
using FolderReading::openFolder;

// Goes from the most direct evidence to the weakest: the automount flag, the kernel's mount-root
// flag, mount ids, and device numbers last. The mount-root flag is used only when
// stx_attributes_mask says it is reported, since a clear bit alone could also mean "not known".
bool DirectoryWalk::isAnotherMount(const struct statx& folder, dev_t rootDevice, std::optional<uint64_t> rootMountId)
{
    if (folder.stx_attributes & STATX_ATTR_AUTOMOUNT)
        return true;
    // A device number of its own does not make a mount: every btrfs subvolume has one, and its
    // files belong to the volume.
    if (folder.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return (folder.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    if (rootMountId && (folder.stx_mask & STATX_MNT_ID))
        return folder.stx_mnt_id != *rootMountId;
    // Kernels before 5.8 tell neither.
    return makedev(folder.stx_dev_major, folder.stx_dev_minor) != rootDevice;
}

void DirectoryWalk::describe(const struct statx& stx, dev_t rootDevice, std::optional<uint64_t> rootMountId,
                             Item& item)
{
    item.detailsRead = true;
    item.mode = stx.stx_mode;
    // stx_mask tells which fields were really filled in; a missing one leaves the item's default,
    // so an unknown date stays absent rather than becoming the epoch.
    if (stx.stx_mask & STATX_SIZE)
        item.size = int64_t(stx.stx_size);
    if (stx.stx_mask & STATX_BTIME)
        item.created = dateOf(stx.stx_btime);
    if (stx.stx_mask & STATX_MTIME)
        item.modified = dateOf(stx.stx_mtime);
    if (S_ISDIR(stx.stx_mode))
        item.mountedHere = isAnotherMount(stx, rootDevice, rootMountId);
}

std::optional<dev_t> DirectoryWalk::mountedDevice(const std::string& path)
{
    struct statx stx {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &stx) != 0 ||
        !S_ISDIR(stx.stx_mode))
        return std::nullopt;
    bool mountRoot = false;
#ifdef STATX_ATTR_MOUNT_ROOT
    if (stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        mountRoot = stx.stx_attributes & STATX_ATTR_MOUNT_ROOT;
    else
#endif
    {
        // Older kernels do not say; a mount root lies on another device than its parent ("/"
        // is its own parent and a mount root too).
        struct statx parent {};
        if (::statx(AT_FDCWD, (path + "/..").c_str(), AT_NO_AUTOMOUNT, STATX_TYPE, &parent) != 0)
            return std::nullopt;
        mountRoot = parent.stx_dev_major != stx.stx_dev_major || parent.stx_dev_minor != stx.stx_dev_minor ||
                    parent.stx_ino == stx.stx_ino;
    }
    if (!mountRoot)
        return std::nullopt;
    return makedev(stx.stx_dev_major, stx.stx_dev_minor);
}

// One folder on the way from the root to the folder being listed, in one of three states. With
// `dir` set, `dir` owns `fd` and closedir() alone closes both. With `dir` null and `fd` open, it
// was reopened and serves its names from `rest`. With `fd` at -1 it waits to be reopened; `device`
// and `inode` identify it across that gap, and `name` lets reopen() find it from its parent.
struct DirectoryWalk::Level {
    // -1 while closed to stay within the limit of open folders.
    int fd = -1;
    // Lists the folder; null once its remaining names were moved into `rest`.
    DIR* dir = nullptr;
    std::vector<std::string> rest;
    size_t restIndex = 0;
    std::string path;
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
};

DirectoryWalk::DirectoryWalk(const std::string& root, int openFolderLimit)
    // The root, the folder being listed and the one being entered are open together.
    : m_openFolderLimit(std::max(openFolderLimit, 3))
{
    const FolderReading::Root rootFolder = FolderReading::openRoot(root);
    m_rootCreated = rootFolder.created;
    m_rootModified = rootFolder.modified;
    m_rootMountId = rootFolder.mountId;
    const int fd = rootFolder.fd;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        // Saved before close() can overwrite errno. A failed fdopendir() leaves the descriptor
        // with the caller, and the destructor does not run when the constructor throws.
        const int error = errno;
        close(fd);
        throw std::system_error(error, std::generic_category(), root);
    }
    m_rootDevice = rootFolder.device;
    Level level;
    level.fd = fd;
    level.dir = dir;
    level.device = rootFolder.device;
    level.inode = rootFolder.inode;
    m_levels.push_back(std::move(level));
    m_openCount = 1;
}

DirectoryWalk::~DirectoryWalk()
{
    for (Level& level : m_levels) {
        if (level.dir)
            closedir(level.dir);
        else if (level.fd >= 0)
            close(level.fd);
    }
}

void DirectoryWalk::failed(int error)
{
    if (FolderReading::isDeviceError(error)) {
        if (m_deviceError == 0)
            m_deviceError = error;
    } else {
        ++m_unreadable;
    }
}

bool DirectoryWalk::next(Item& item)
{
    m_canEnter = false;
    while (!m_levels.empty()) {
        // Catches a device error left by enter(), and on later rounds one from readName() or
        // leaveTop(), before more is read from the drive.
        if (m_deviceError != 0)
            throw std::system_error(m_deviceError, std::generic_category(), "reading the volume");
        Level& level = m_levels.back();
        if (!readName(level, m_name)) {
            leaveTop();
            continue;
        }
        if (m_name.empty() || m_name.front() == '.')
            continue;

        item = Item{};
        item.name = m_name;
        item.folderPath = level.path;
        item.depth = int(m_levels.size()) - 1;
        struct statx stx {};
        if (level.fd < 0) {
            ++m_unreadable;
            return true;
        }
        if (statx(level.fd, m_name.c_str(), lookupFlags, FolderReading::detailsMask, &stx) != 0) {
            failed(errno);
            if (m_deviceError != 0)
                throw std::system_error(m_deviceError, std::generic_category(), "reading the volume");
            return true;
        }
        describe(stx, m_rootDevice, m_rootMountId, item);
        if (S_ISDIR(stx.stx_mode)) {
            m_device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
            m_inode = stx.stx_ino;
            m_canEnter = !item.mountedHere;
        }
        return true;
    }
    return false;
}

bool DirectoryWalk::readName(Level& level, std::string& name)
{
    if (level.dir) {
        // readdir() returns null both at the end and on failure; only errno, cleared beforehand,
        // tells them apart.
        errno = 0;
        if (const dirent* entry = readdir(level.dir)) {
            name.assign(entry->d_name);
            return true;
        }
        if (errno != 0) {
            if (m_levels.size() == 1)
                throw std::system_error(errno, std::generic_category(), "listing the root folder");
            failed(errno);
        }
        return false;
    }
    if (level.restIndex < level.rest.size()) {
        name = std::move(level.rest[level.restIndex++]);
        return true;
    }
    return false;
}

bool DirectoryWalk::enter()
{
    if (!m_canEnter)
        return false;
    m_canEnter = false;
    // With a limit of 3, the root, A and B are open when C below B is entered: A is closed, the
    // count drops to 2, and C brings it back to 3. B has to stay open because C is opened relative
    // to it.
    if (m_openCount >= m_openFolderLimit)
        closeShallowest();

    const Level& top = m_levels.back();
    const int fd = openFolder(top.fd, m_name.c_str(), O_NOFOLLOW);
    if (fd < 0) {
        failed(errno);
        return false;
    }
    // Between listing and opening the name may have come to mean another folder, whose items
    // would be filed under the one that was listed.
    DIR* dir = isSameFolder(fd, m_device, m_inode) ? fdopendir(fd) : nullptr;
    if (!dir) {
        close(fd);
        ++m_unreadable;
        return false;
    }
    Level level;
    level.fd = fd;
    level.dir = dir;
    // Built before push_back(), which may move the stack's storage and leave `top` dangling.
    level.path = top.path + '/' + m_name;
    level.name = m_name;
    level.device = m_device;
    level.inode = m_inode;
    m_levels.push_back(std::move(level));
    ++m_openCount;
    return true;
}

void DirectoryWalk::closeShallowest()
{
    // Never the root (kept for reopening by name) nor the folder being listed.
    for (size_t i = 1; i + 1 < m_levels.size(); ++i) {
        Level& level = m_levels[i];
        if (level.fd < 0)
            continue;
        if (level.dir) {
            // The rest of the listing is read now because a folder reopened later would start
            // again from its first entry. Hidden names are dropped here, as next() would skip them
            // anyway.
            for (;;) {
                errno = 0;
                const dirent* entry = readdir(level.dir);
                if (!entry) {
                    if (errno != 0)
                        failed(errno);
                    break;
                }
                if (entry->d_name[0] != '.')
                    level.rest.emplace_back(entry->d_name);
            }
            closedir(level.dir);
            level.dir = nullptr;
        } else {
            // Reopened before: its names are already in `rest`, and restIndex keeps the place.
            close(level.fd);
        }
        level.fd = -1;
        --m_openCount;
        return;
    }
}

void DirectoryWalk::leaveTop()
{
    // The child stays open until the parent is reopened, because ".." is looked up through it; for
    // that moment both count as open.
    Level top = std::move(m_levels.back());
    m_levels.pop_back();
    if (!m_levels.empty() && m_levels.back().fd < 0 && !reopen(m_levels.size() - 1, top.fd)) {
        // What is left of that folder cannot be listed any more.
        failed(errno);
        m_levels.back().rest.clear();
    }
    if (top.dir)
        closedir(top.dir);
    else if (top.fd >= 0)
        close(top.fd);
    if (top.dir || top.fd >= 0)
        --m_openCount;
}

bool DirectoryWalk::reopen(size_t index, int childFd)
{
    Level& level = m_levels[index];
    // Left at 0 when the folder is there but no longer the one listed.
    errno = 0;
    // The short way up is "..", but a child moved elsewhere in the meantime has a different
    // parent, so device and inode decide whether to fall back to the names.
    int fd = childFd >= 0 ? openFolder(childFd, "..", 0) : -1;
    if (fd >= 0 && !isSameFolder(fd, level.device, level.inode)) {
        close(fd);
        fd = -1;
    }
    if (fd < 0) {
        // Down again by name from the nearest open folder (the root at the latest).
        size_t from = index;
        while (m_levels[from].fd < 0)
            --from;
        fd = m_levels[from].fd;
        // To reopen level 2 from the root, level 1 is opened from the root's descriptor and level
        // 2 from level 1's, which is then closed. The starting descriptor belongs to its own level
        // and must stay open, hence the check on `i`.
        for (size_t i = from + 1; i <= index && fd >= 0; ++i) {
            const int below = openFolder(fd, m_levels[i].name.c_str(), O_NOFOLLOW);
            if (i > from + 1)
                close(fd);
            fd = below;
            if (fd >= 0 && !isSameFolder(fd, m_levels[i].device, m_levels[i].inode)) {
                close(fd);
                fd = -1;
            }
        }
    }
    if (fd < 0)
        return false;
    level.fd = fd;
    ++m_openCount;
    return true;
}

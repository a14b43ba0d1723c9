/*
 * Resolves a relative path below a root folder without letting it lead out of that tree or onto
 * another device, and hands back a descriptor. locate() checks the path, opens the root and lets
 * viaOpenat2() or viaComponents() find the last component as an O_PATH handle. locateFolder() and
 * openRegularFile() then check type and device on the handle itself, and the latter reopens it for
 * reading. A refusal gives an empty descriptor with the reason in errno.
 */
#include "platform/FileBeneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

// Going back to -1 keeps a second call from closing a number that may by then belong to another
// file.
void FileDescriptor::reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

namespace FileBeneath {

namespace {

constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// The last component is only located: opening a FIFO wakes a writer blocked on it, opening a
// device runs its driver. What was found is opened for reading only once it is known to be a
// regular file.
constexpr int locateFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
// O_NOFOLLOW has no place here: the /proc/self/fd entry is itself a link that has to be followed.
constexpr int readFlags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

// Whether openat2 is known to be missing (an old kernel, or a sandbox that forbids it).
std::atomic<bool> g_noOpenat2{false};

FileDescriptor viaOpenat2(int rootFd, const std::string& path)
{
    open_how how{};
    how.flags = locateFlags;
    // The kernel applies these rules to the whole path in one call. A link as the last component
    // is still located as itself, because of O_PATH with O_NOFOLLOW, and is left to the callers'
    // type check.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV;
    const long fd = ::syscall(SYS_openat2, rootFd, path.c_str(), &how, sizeof how);
    return FileDescriptor(fd >= 0 ? int(fd) : -1);
}

FileDescriptor viaComponents(int rootFd, dev_t device, const std::string& path)
{
    // A duplicate, because `folder` closes what it holds while `rootFd` stays the caller's.
    FileDescriptor folder(::fcntl(rootFd, F_DUPFD_CLOEXEC, 0));
    std::size_t start = 0;
    while (folder) {
        const std::size_t slash = path.find('/', start);
        const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // For "A/B/c", A and B are opened in turn and c is only located; its device is left to the
        // callers' check.
        if (slash == std::string::npos)
            return FileDescriptor(::openat(folder.get(), name.c_str(), locateFlags));
        FileDescriptor next(::openat(folder.get(), name.c_str(), directoryFlags));
        struct stat info { };
        if (!next || ::fstat(next.get(), &info) != 0)
            return {};
        if (info.st_dev != device) {
            errno = EXDEV;
            return {};
        }
        folder = std::move(next);
        start = slash + 1;
    }
    return {};
}

} // namespace

// "A/B" passes; "A//B", "A/" and "../A" do not, since each holds an empty or dotted name. A NUL is
// refused because c_str() would end the path there, and a different path would be opened than was
// checked.
bool isPlainRelativePath(std::string_view path)
{
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string_view name = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (name.empty() || name == "." || name == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

namespace {

// What the path names below the root, located without opening it; `rootInfo` receives the root's.
FileDescriptor locate(const std::string& root, const std::string& relativePath, Resolver resolver,
                      struct stat& rootInfo)
{
    if (!isPlainRelativePath(relativePath) || root.find('\0') != std::string::npos) {
        errno = EINVAL;
        return {};
    }
    FileDescriptor rootFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!rootFd || ::fstat(rootFd.get(), &rootInfo) != 0)
        return {};

    FileDescriptor file;
    bool walked = false;
    if (resolver == Resolver::automatic && !g_noOpenat2.load(std::memory_order_relaxed)) {
        file = viaOpenat2(rootFd.get(), relativePath);
        // These two errors are taken to mean that openat2 is unavailable, and viaComponents()
        // answers instead from now on. Other errors, such as ENOENT, are already the answer.
        if (!file && (errno == ENOSYS || errno == EPERM))
            g_noOpenat2 = true;
        else
            walked = true;
    }
    if (!walked)
        file = viaComponents(rootFd.get(), rootInfo.st_dev, relativePath);
    return file;
}

} // namespace

FileDescriptor locateFolder(const std::string& root, const std::string& relativePath, Resolver resolver)
{
    struct stat rootInfo { };
    FileDescriptor folder;
    // An empty path means the root itself, which locate() would refuse.
    if (relativePath.empty()) {
        if (root.find('\0') != std::string::npos) {
            errno = EINVAL;
            return {};
        }
        folder = FileDescriptor(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder || ::fstat(folder.get(), &rootInfo) != 0)
            return {};
    } else {
        folder = locate(root, relativePath, resolver, rootInfo);
    }
    struct stat info { };
    if (!folder || ::fstat(folder.get(), &info) != 0)
        return {};
    if (!S_ISDIR(info.st_mode) || info.st_dev != rootInfo.st_dev) {
        errno = S_ISDIR(info.st_mode) ? EXDEV : ENOTDIR;
        return {};
    }
    return folder;
}

FileDescriptor openRegularFile(const std::string& root, const std::string& relativePath, Resolver resolver)
{
    struct stat rootInfo { };
    FileDescriptor file = locate(root, relativePath, resolver, rootInfo);
    if (!file)
        return {};

    // Type and device are read from the O_PATH handle, so a FIFO or device node is refused before
    // anything opens it.
    struct stat info { };
    if (::fstat(file.get(), &info) != 0)
        return {};
    if (!S_ISREG(info.st_mode) || info.st_dev != rootInfo.st_dev) {
        errno = S_ISREG(info.st_mode) ? EXDEV : EINVAL;
        return {};
    }
    // The descriptor's own entry reopens the very file located, not whatever its path names now.
    const std::string located = "/proc/self/fd/" + std::to_string(file.get());
    FileDescriptor readable(::open(located.c_str(), readFlags));
    struct stat reopened { };
    if (!readable || ::fstat(readable.get(), &reopened) != 0)
        return {};
    if (reopened.st_dev != info.st_dev || reopened.st_ino != info.st_ino) {
        errno = ESTALE;
        return {};
    }
    return readable;
}

} // namespace FileBeneath

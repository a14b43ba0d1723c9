#pragma once

#include <string>
#include <string_view>

// A descriptor that closes itself.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) { }
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) { }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = other.release();
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset();

private:
    int m_fd = -1;
};

// Opening a file of a drive for reading, given the drive's root and a path relative to it as
// the catalog holds it. The path is the drive's data: it may name a link, a FIFO or a device,
// or try to climb out with "..". Only a regular file on the root's own file system, reached
// without following any link, is opened (read-only, close-on-exec); anything else is only
// located (O_PATH), never opened.
namespace FileBeneath {

enum class Resolver {
    // openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV where the kernel has
    // it, else the component-by-component walk.
    automatic,
    // One openat per component with O_NOFOLLOW, checking the device at each step.
    componentWalk,
};

// Whether the relative path is one the opener accepts at all: not empty, not starting with "/",
// no empty, "." or ".." component, no NUL.
bool isPlainRelativePath(std::string_view path);

// The open file, or an invalid descriptor (errno tells why).
FileDescriptor openRegularFile(const std::string& root, const std::string& relativePath,
                               Resolver resolver = Resolver::automatic);

// The folder at the relative path (the root itself for an empty path), located the same way and
// never read: an O_PATH descriptor, or an invalid one when that is no folder of the root's file
// system reached without a link.
FileDescriptor locateFolder(const std::string& root, const std::string& relativePath,
                            Resolver resolver = Resolver::automatic);

} // namespace FileBeneath

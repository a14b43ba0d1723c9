#include "platform/CatalogLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::unique_ptr<CatalogLock> CatalogLock::acquire(const std::string& folder, int* error)
{
    const auto fail = [error] {
        if (error)
            *error = errno;
        return nullptr;
    };
    const std::string path = (folder.empty() ? std::string(".") : folder) + "/.cairnkeeper.lock";
    // O_NOFOLLOW: a link planted in the folder must not make us create or lock another file.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return fail();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        ::close(fd);
        errno = reason;
        return fail();
    }
    return std::unique_ptr<CatalogLock>(new CatalogLock(fd));
}

CatalogLock::~CatalogLock()
{
    ::close(m_fd);
}

#include "platform/CatalogLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::unique_ptr<CatalogLock> CatalogLock::acquire(const std::string& folder)
{
    const std::string path = (folder.empty() ? std::string(".") : folder) + "/.cairnkeeper.lock";
    // O_NOFOLLOW: a link planted in the folder must not make us create or lock another file.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<CatalogLock>(new CatalogLock(fd));
}

CatalogLock::~CatalogLock()
{
    ::close(m_fd);
}

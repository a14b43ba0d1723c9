#pragma once

#include <memory>
#include <string>

// Keeps one process at a time on a catalog folder: an exclusive lock on a small file inside it,
// held for as long as this object lives and released by the kernel if the process dies.
class CatalogLock {
public:
    // The lock of `folder`, or null when another holder has it or the lock file cannot be
    // opened; `error`, when given, then receives the errno (EWOULDBLOCK: held by another).
    static std::unique_ptr<CatalogLock> acquire(const std::string& folder, int* error = nullptr);
    ~CatalogLock();

    CatalogLock(const CatalogLock&) = delete;
    CatalogLock& operator=(const CatalogLock&) = delete;

private:
    explicit CatalogLock(int fd)
        : m_fd(fd)
    {
    }
    int m_fd;
};

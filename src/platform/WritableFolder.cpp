#include "platform/WritableFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

using WritableFolder::Problem;

// What the effective user may do in an existing folder: make and rename files in it. The
// kernel's own answer, so a read-only mount or an immutable folder refuses root as well.
Problem writable(const std::string& folder)
{
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? Problem::none
                                                                                : Problem::cannotBeWritten;
}

// The problem a failed stat names: a part of the path that is a file; anything else (a folder
// that cannot be searched, a device error) keeps the folder from being written.
Problem failed(int error)
{
    return error == ENOTDIR ? Problem::notAFolder : Problem::cannotBeWritten;
}

std::string parentOf(const std::string& path)
{
    std::string::size_type end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    const std::string::size_type slash = path.rfind('/', end - 1);
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

} // namespace

namespace WritableFolder {

Problem problem(const std::string& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? writable(path) : Problem::notAFolder;
    if (errno != ENOENT)
        return failed(errno);
    // A link that leads nowhere: no folder can be made in its place.
    if (::lstat(path.c_str(), &info) == 0)
        return Problem::notAFolder;
    // Not there yet: it is made when first needed, inside the nearest folder that exists.
    std::string folder = path;
    for (;;) {
        const std::string parent = parentOf(folder);
        if (parent == folder)
            return Problem::cannotBeWritten;
        folder = parent;
        if (::stat(folder.c_str(), &info) == 0)
            return S_ISDIR(info.st_mode) ? writable(folder) : Problem::notAFolder;
        if (errno != ENOENT)
            return failed(errno);
    }
}

} // namespace WritableFolder

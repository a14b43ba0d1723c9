/*
 * Finds the home and XDG base folders from the environment, read afresh on each call.
 */
#include "platform/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

std::string withoutTrailingSlashes(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    std::vector<char> buffer(16384);
    // The strings of `entry` live in `buffer`, so pw_dir is copied into the result before
    // returning. A missing account gives 0 with `found` null.
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

std::string xdgBaseFolder(const char* variable, const char* belowHome)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return withoutTrailingSlashes(value);
    // A home of "/" is trimmed to nothing, which avoids a double slash.
    return withoutTrailingSlashes(homeFolder()) + "/" + belowHome;
}

#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// The files this process holds open whose paths lie in `folder` (as /proc/self/fd names them).
inline std::vector<std::string> openFilesUnder(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;
        const std::string target = std::filesystem::read_symlink(fd.path(), unreadable).string();
        if (!unreadable && (target == folder || target.starts_with(prefix)))
            found.push_back(target);
    }
    return found;
}

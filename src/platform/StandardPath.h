#pragma once

#include <filesystem>
#include <string>

// A path with "." and ".." worked out and no slash at the end ("/" stays), on its bytes: names on
// a drive need not be valid text, and two different names must never come out equal.
inline std::string standardisedPath(const std::string& path)
{
    std::string text = std::filesystem::path(path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

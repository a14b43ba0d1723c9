#pragma once

#include <string>
#include <string_view>

// The bytes after the last "/" of a relative path, trailing "/" ignored ("A/b.jpg/" gives
// "b.jpg"); a path of slashes only gives "/".
inline std::string lastPathComponent(std::string_view path)
{
    const std::size_t end = path.find_last_not_of('/');
    if (end == std::string_view::npos)
        return path.empty() ? std::string() : std::string("/");
    const std::size_t slash = path.rfind('/', end);
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    return std::string(path.substr(start, end + 1 - start));
}

/*
 * Reads attribute files into strings and strips whitespace from text. readAttribute goes through
 * readBinaryAttribute with its default limit, so longer values are cut there.
 */
#include "platform/SysfsFile.h"

#include <fstream>
#include <iterator>

std::optional<std::string> readBinaryAttribute(const std::string& path, std::size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    // A file shorter than `limit` sets eofbit and failbit, which is the normal case; only badbit
    // means the read failed.
    if (in.bad())
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::optional<std::string> readAttribute(const std::string& path)
{
    auto value = readBinaryAttribute(path);
    if (!value)
        return std::nullopt;
    while (!value->empty() && (value->back() == '\n' || value->back() == '\r'))
        value->pop_back();
    return value;
}

std::string trimmed(std::string text)
{
    constexpr const char* space = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(space);
    // For " ab\n", first is 1 and last is 2, giving two characters.
    return text.substr(first, last - first + 1);
}

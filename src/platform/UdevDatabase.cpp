/*
 * Reads the property lines of a udev record into a map and, separately, undoes udev's hex
 * escaping. The reader returns values as they are stored, so a caller decodes those that need it.
 */
#include "platform/UdevDatabase.h"

#include <fstream>

std::map<std::string, std::string> readUdevProperties(const std::string& recordPath)
{
    std::map<std::string, std::string> properties;
    std::ifstream in(recordPath);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with("E:"))
            continue;
        const auto eq = line.find('=', 2);
        if (eq == std::string::npos)
            continue;
        // The first '=' splits the line, so "E:KEY=a=b" gives KEY the value "a=b". A repeated key
        // keeps its last value.
        properties[line.substr(2, eq - 2)] = line.substr(eq + 1);
    }
    return properties;
}

std::string decodeUdevText(std::string_view encoded)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // "My\x20Disk" becomes "My Disk". A cut-off or non-hex escape is copied through unchanged,
        // backslash included.
        if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x') {
            const int hi = hex(encoded[i + 2]);
            const int lo = hex(encoded[i + 3]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 3;
                continue;
            }
        }
        out.push_back(encoded[i]);
    }
    return out;
}

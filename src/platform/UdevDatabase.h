#pragma once

#include <map>
#include <string>
#include <string_view>

// The properties ("E:KEY=value" lines) of one device's record in the udev database
// (/run/udev/data/b<major>:<minor>). A missing record gives no properties.
std::map<std::string, std::string> readUdevProperties(const std::string& recordPath);

// udev writes unsafe bytes of labels and link names as \xHH; this gives the original bytes back.
std::string decodeUdevText(std::string_view encoded);

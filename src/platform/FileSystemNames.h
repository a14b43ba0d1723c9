#pragma once

#include <string>
#include <string_view>

// The name a person knows a file system by, from its type and version as udev or libblkid give
// them (or the mounted type). Not translated: the name is also stored and compared.
std::string fileSystemDescription(std::string_view type, std::string_view version);

#pragma once

#include <optional>
#include <string>

// Attribute files of sysfs and the udev database end their value with a newline; readers get the
// value without it. Missing or unreadable files give none.
std::optional<std::string> readAttribute(const std::string& path);

// The raw bytes of a binary attribute (SCSI VPD pages), at most `limit` of them.
std::optional<std::string> readBinaryAttribute(const std::string& path, std::size_t limit = 4096);

// Leading and trailing spaces, tabs, newlines and carriage returns removed.
std::string trimmed(std::string text);

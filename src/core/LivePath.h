#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where an archived entry lies on its volume, built from the names the catalog holds. Names are
// bytes as the file system gave them; a name that could step outside its folder or hide a second
// component ("", ".", "..", one holding "/" or NUL) gives no path at all, so nothing is ever
// opened, shown or copied for a catalog row that does not name one plain file.
namespace LivePath {

// One name that stands for itself inside its folder.
bool isPlainName(std::string_view name);

// The names joined by "/", no leading "/"; empty for no names (the volume's root).
std::optional<std::string> relative(const std::vector<std::string>& components);

// The entry below `base` (a mount point): base, "/" and the relative path.
std::optional<std::string> under(const std::string& base, const std::vector<std::string>& components);

// The text of "Copy Path": below the mount point while the volume is mounted, else below the
// place the desktop mounts it by its name, "/media/<login>/<volume name>".
std::optional<std::string> copyText(const std::optional<std::string>& mountPoint, const std::string& login,
                                    const std::string& volumeName, const std::vector<std::string>& components);

// The user's login name, as the desktop names its mount folder.
std::string loginName();

} // namespace LivePath

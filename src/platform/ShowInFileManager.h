#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <string>

// Shows a file or folder selected in the desktop's file manager: the file manager's own service
// (org.freedesktop.FileManager1, ShowItems) is asked without waiting for it; when that call fails
// or no one answers in time, the desktop opens the item itself instead (a folder in the file
// manager it prefers). When the desktop has no way to open it either, the caller is told.
namespace ShowInFileManager {

// `none`: neither took it (no file manager answered and the desktop opened nothing).
enum class Route { fileManager, desktop, none };
// Told once the item was handed on, and to which of the two, or that nobody took it.
using Done = std::function<void(Route)>;

// A file manager started for the call has this long to answer before the desktop is asked.
inline constexpr int answerTimeoutMs = 5000;

// On the user's session bus. `timeoutMs`: how long the file manager has to answer.
void show(const QString& path, Done done = {});
void show(const QString& path, QDBusConnection bus, Done done = {}, int timeoutMs = answerTimeoutMs);

// The same for a file of a mounted volume given by its path's bytes, which need not be UTF-8: the
// file manager gets its URI escaped byte for byte, so it finds the very file; the desktop's own
// way opens the folder that holds it (opening the file itself would start its application).
void showPath(const std::string& absolutePath, Done done = {});
void showPath(const std::string& absolutePath, QDBusConnection bus, Done done = {}, int timeoutMs = answerTimeoutMs);

// The folder that holds the file at `absolutePath` ("/" for a file of the root).
std::string folderOf(const std::string& absolutePath);

} // namespace ShowInFileManager

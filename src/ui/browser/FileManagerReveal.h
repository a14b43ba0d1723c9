#pragma once

#include "platform/ShowInFileManager.h"

#include <QDBusConnection>
#include <QString>

#include <string>

class AppState;

// Shows a file of a mounted drive in the file manager (its path's bytes, as the drive holds them).
// When neither a file manager nor the desktop takes it, the main window's alert says so, naming the
// folder that holds the file, rather than nothing happening at all.
namespace FileManagerReveal {

void show(AppState& state, const std::string& absolutePath);
// `timeoutMs`: how long the file manager has to answer before the desktop is asked.
void show(AppState& state, const std::string& absolutePath, QDBusConnection bus,
          int timeoutMs = ShowInFileManager::answerTimeoutMs);

// What the alert says when nothing could show `folder`.
QString failureText(const std::string& folder);

} // namespace FileManagerReveal

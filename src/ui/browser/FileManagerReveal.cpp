/*
 * Hands a file's path to ShowInFileManager, over the session bus or one the caller gives, and
 * turns the answer Route::none into an error message on the AppState.
 */
#include "ui/browser/FileManagerReveal.h"

#include "core/AppState.h"

#include <QCoreApplication>
#include <QPointer>

namespace FileManagerReveal {

void show(AppState& state, const std::string& absolutePath)
{
    show(state, absolutePath, QDBusConnection::sessionBus());
}

void show(AppState& state, const std::string& absolutePath, QDBusConnection bus, int timeoutMs)
{
    // The callback keeps its own copy of the path but only a QPointer to the state, so an answer
    // that comes after the AppState has gone does nothing.
    ShowInFileManager::showPath(
        absolutePath, std::move(bus),
        [state = QPointer<AppState>(&state), absolutePath](ShowInFileManager::Route route) {
            if (route == ShowInFileManager::Route::none && state)
                state->setErrorMessage(failureText(ShowInFileManager::folderOf(absolutePath)));
        },
        timeoutMs);
}

QString failureText(const std::string& folder)
{
    // A name that is not UTF-8 shows its bad bytes as replacement characters.
    return QCoreApplication::translate("FileManagerReveal", "No file manager could be opened to show the folder “%1”.")
        .arg(QString::fromUtf8(folder.data(), qsizetype(folder.size())));
}

} // namespace FileManagerReveal

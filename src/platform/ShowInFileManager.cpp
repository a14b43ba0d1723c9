#include "platform/ShowInFileManager.h"

#include "thumbnails/FreedesktopThumbnails.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

namespace ShowInFileManager {

namespace {

// Asks the file manager to show `uri`; `fallback` is what the desktop opens when it cannot.
void ask(const QString& uri, const QUrl& fallback, QDBusConnection bus, Done done, int timeoutMs)
{
    // Either route ends from the event loop, never inside the call.
    const auto handOn = [fallback, done = std::move(done)](Route route) {
        if (route == Route::desktop && !QDesktopServices::openUrl(fallback))
            route = Route::none;
        if (done)
            done(route);
    };
    if (!bus.isConnected()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handOn] { handOn(Route::desktop); }, Qt::QueuedConnection);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{uri} << QString();
    // The application keeps the watcher should it quit before the answer.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [handOn](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        handOn(finished->isError() ? Route::desktop : Route::fileManager);
    });
}

// A URL that keeps every byte of the escaped URI, valid UTF-8 or not.
QUrl exactUrl(const std::string& uri)
{
    return QUrl::fromEncoded(QByteArray::fromStdString(uri), QUrl::StrictMode);
}

} // namespace

void show(const QString& path, Done done)
{
    show(path, QDBusConnection::sessionBus(), std::move(done));
}

void show(const QString& path, QDBusConnection bus, Done done, int timeoutMs)
{
    const QUrl url = QUrl::fromLocalFile(path);
    ask(url.toString(QUrl::FullyEncoded), url, std::move(bus), std::move(done), timeoutMs);
}

void showPath(const std::string& absolutePath, Done done)
{
    showPath(absolutePath, QDBusConnection::sessionBus(), std::move(done));
}

void showPath(const std::string& absolutePath, QDBusConnection bus, Done done, int timeoutMs)
{
    const std::string uri = FreedesktopThumbnails::fileUri(absolutePath);
    ask(QString::fromLatin1(uri), exactUrl(FreedesktopThumbnails::fileUri(folderOf(absolutePath))), std::move(bus),
        std::move(done), timeoutMs);
}

std::string folderOf(const std::string& absolutePath)
{
    const std::size_t slash = absolutePath.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? "/" : absolutePath.substr(0, slash);
}

} // namespace ShowInFileManager

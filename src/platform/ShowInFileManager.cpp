#include "platform/ShowInFileManager.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

namespace ShowInFileManager {

void show(const QString& path, Done done)
{
    show(path, QDBusConnection::sessionBus(), std::move(done));
}

void show(const QString& path, QDBusConnection bus, Done done)
{
    const QUrl url = QUrl::fromLocalFile(path);
    // Either route ends from the event loop, never inside the call.
    const auto handOn = [url, done = std::move(done)](Route route) {
        if (route == Route::desktop)
            QDesktopServices::openUrl(url);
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
    call << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
    // The application keeps the watcher should it quit before the answer.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerTimeoutMs), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [handOn](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        handOn(finished->isError() ? Route::desktop : Route::fileManager);
    });
}

} // namespace ShowInFileManager

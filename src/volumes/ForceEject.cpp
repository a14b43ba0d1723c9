#include "volumes/ForceEject.h"

#include "platform/UDisksArbiter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace ForceEject {

bool runBlocking(const std::string& mountPoint, DiskArbiter& arbiter)
{
    const std::optional<DiskArbiter::Disk> disk = arbiter.diskOf(mountPoint);
    if (!disk)
        return false;

    // The whole disk first: every mounted file system on it, the volume's own last, so that a
    // refusal elsewhere leaves the volume itself for the second attempt below.
    std::vector<QString> order;
    std::copy_if(disk->mountedFilesystems.begin(), disk->mountedFilesystems.end(), std::back_inserter(order),
                 [&](const QString& fs) { return fs != disk->volume; });
    order.push_back(disk->volume);

    enum class Own { untried, unmounted, refused } own = Own::untried;
    bool wholeDisk = true;
    for (const QString& fs : order) {
        const bool ok = arbiter.unmount(fs, /*force=*/true);
        if (fs == disk->volume)
            own = ok ? Own::unmounted : Own::refused;
        if (!ok) {
            wholeDisk = false;
            break;
        }
    }

    // Else the volume alone, unless it was already unmounted or refused above: asking again
    // with the same options would only get the same answer.
    const bool unmounted = wholeDisk || own == Own::unmounted
        || (own == Own::untried && arbiter.unmount(disk->volume, /*force=*/true));
    if (!unmounted)
        return false;
    // The medium is off the system once unmounted; whether the drive also ejects or powers
    // off does not change the answer.
    if (disk->drive)
        arbiter.eject(*disk->drive);
    return true;
}

void run(const std::string& mountPoint, QObject* context, Done done)
{
    run(mountPoint, std::make_unique<UDisksArbiter>(QDBusConnection::systemBus()), context, std::move(done));
}

void run(const std::string& mountPoint, std::unique_ptr<DiskArbiter> arbiter, QObject* context, Done done)
{
    const QPointer<QObject> guard(context);
    std::shared_ptr<DiskArbiter> shared(std::move(arbiter));
    QThread* worker = QThread::create([mountPoint, shared, guard, done = std::move(done)] {
        const bool ok = runBlocking(mountPoint, *shared);
        // The application object outlives every window; the guard drops an answer whose
        // receiver has gone in the meantime.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [guard, done, ok] {
                    if (guard)
                        done(ok);
                },
                Qt::QueuedConnection);
        }
    });
    worker->setObjectName(QStringLiteral("Cairnkeeper.ForceEject"));
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

} // namespace ForceEject

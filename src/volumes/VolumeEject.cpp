#include "volumes/VolumeEject.h"

#include "platform/DiskArbiter.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <iterator>

namespace VolumeEject {

namespace {

bool forcedWalk(const DiskArbiter::Disk& disk, const std::vector<QString>& order, DiskArbiter& arbiter)
{
    enum class Own { untried, unmounted, refused } own = Own::untried;
    bool wholeDisk = true;
    for (const QString& fs : order) {
        const bool ok = arbiter.unmount(fs, /*force=*/true);
        if (fs == disk.volume)
            own = ok ? Own::unmounted : Own::refused;
        if (!ok) {
            wholeDisk = false;
            break;
        }
    }
    // Else the volume alone, unless it was already unmounted or refused above: asking again
    // with the same options would only get the same answer.
    return wholeDisk || own == Own::unmounted || (own == Own::untried && arbiter.unmount(disk.volume, /*force=*/true));
}

bool ordinaryWalk(const std::vector<QString>& order, DiskArbiter& arbiter)
{
    // The volume's own file system comes last, so a refusal anywhere leaves it mounted.
    return std::all_of(order.begin(), order.end(),
                       [&](const QString& fs) { return arbiter.unmount(fs, /*force=*/false); });
}

} // namespace

bool runBlocking(const std::string& mountPoint, DiskArbiter& arbiter, Mode mode)
{
    const std::optional<DiskArbiter::Disk> disk = arbiter.diskOf(mountPoint);
    if (!disk)
        return false;

    // The whole disk: every mounted file system on it, the volume's own last.
    std::vector<QString> order;
    std::copy_if(disk->mountedFilesystems.begin(), disk->mountedFilesystems.end(), std::back_inserter(order),
                 [&](const QString& fs) { return fs != disk->volume; });
    order.push_back(disk->volume);

    const bool unmounted = mode == Mode::forced ? forcedWalk(*disk, order, arbiter) : ordinaryWalk(order, arbiter);
    if (!unmounted)
        return false;
    // The medium is off the system once unmounted; whether the drive also ejects or powers
    // off does not change the answer.
    if (disk->drive)
        arbiter.eject(*disk->drive);
    return true;
}

void run(const std::string& mountPoint, Mode mode, std::unique_ptr<DiskArbiter> arbiter, QObject* context, Done done)
{
    const QPointer<QObject> guard(context);
    std::shared_ptr<DiskArbiter> shared(std::move(arbiter));
    QThread* worker = QThread::create([mountPoint, mode, shared, guard, done = std::move(done)] {
        const bool ok = runBlocking(mountPoint, *shared, mode);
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
    worker->setObjectName(mode == Mode::forced ? QStringLiteral("Cairnkeeper.ForceEject")
                                               : QStringLiteral("Cairnkeeper.Eject"));
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // At the process's own priority: a person waits for it, unlike the background work.
    worker->start();
}

} // namespace VolumeEject

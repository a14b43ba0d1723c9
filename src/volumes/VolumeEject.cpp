#include "volumes/VolumeEject.h"

#include "platform/DiskArbiter.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <iterator>

namespace VolumeEject {

namespace {

Answer forcedWalk(const DiskArbiter::Disk& disk, const std::vector<QString>& order, DiskArbiter& arbiter)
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
    if (wholeDisk || own == Own::unmounted || (own == Own::untried && arbiter.unmount(disk.volume, /*force=*/true)))
        return std::nullopt;
    return arbiter.refusal();
}

Answer ordinaryWalk(const std::vector<QString>& order, DiskArbiter& arbiter)
{
    // The volume's own file system comes last, so a refusal anywhere leaves it mounted.
    for (const QString& fs : order) {
        if (!arbiter.unmount(fs, /*force=*/false))
            return arbiter.refusal();
    }
    return std::nullopt;
}

} // namespace

Answer runBlocking(const std::string& mountPoint, DiskArbiter& arbiter, Mode mode)
{
    const std::optional<DiskArbiter::Disk> disk = arbiter.diskOf(mountPoint);
    if (!disk)
        return arbiter.refusal();

    // The whole disk: every mounted file system on it, the volume's own last.
    std::vector<QString> order;
    std::copy_if(disk->mountedFilesystems.begin(), disk->mountedFilesystems.end(), std::back_inserter(order),
                 [&](const QString& fs) { return fs != disk->volume; });
    order.push_back(disk->volume);

    const Answer refused = mode == Mode::forced ? forcedWalk(*disk, order, arbiter) : ordinaryWalk(order, arbiter);
    if (refused)
        return refused;
    // The medium is off the system once unmounted; whether the drive also ejects or powers
    // off does not change the answer.
    if (disk->drive)
        arbiter.eject(*disk->drive);
    return std::nullopt;
}

void run(const std::string& mountPoint, Mode mode, std::unique_ptr<DiskArbiter> arbiter, QObject* context, Done done)
{
    const QPointer<QObject> guard(context);
    std::shared_ptr<DiskArbiter> shared(std::move(arbiter));
    QThread* worker = QThread::create([mountPoint, mode, shared, guard, done = std::move(done)] {
        const Answer answer = runBlocking(mountPoint, *shared, mode);
        // The application object outlives every window; the guard drops an answer whose
        // receiver has gone in the meantime.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [guard, done, answer] {
                    if (guard)
                        done(answer);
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

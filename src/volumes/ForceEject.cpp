/*
 * Forwards forced ejects to VolumeEject, either blocking or asynchronously, and passes ownership
 * of the arbiter along.
 */
#include "volumes/ForceEject.h"

#include "platform/UDisksArbiter.h"
#include "volumes/VolumeEject.h"

#include <QDBusConnection>

namespace ForceEject {

std::optional<EjectRefusal> runBlocking(const std::string& mountPoint, DiskArbiter& arbiter)
{
    return VolumeEject::runBlocking(mountPoint, arbiter, VolumeEject::Mode::forced);
}

void run(const std::string& mountPoint, QObject* context, Done done)
{
    // The unique_ptr argument selects the overload below. The arbiter is built on the calling
    // thread, before VolumeEject takes over.
    run(mountPoint, std::make_unique<UDisksArbiter>(QDBusConnection::systemBus()), context, std::move(done));
}

void run(const std::string& mountPoint, std::unique_ptr<DiskArbiter> arbiter, QObject* context, Done done)
{
    VolumeEject::run(mountPoint, VolumeEject::Mode::forced, std::move(arbiter), context, std::move(done));
}

} // namespace ForceEject

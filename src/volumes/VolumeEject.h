#pragma once

#include "platform/EjectRefusal.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class DiskArbiter;

// Takes a volume's medium off the system through the disk manager: the other mounted file
// systems of the volume's disk first, the volume's own last, then an eject (or power-off) of the
// drive, whose answer does not count. An ordinary eject stops at the first refusal, so the volume
// stays mounted for another try; a forced one overrides programs that hold files open and, when
// another file system still refuses, unmounts the volume alone.
namespace VolumeEject {

enum class Mode { ordinary, forced };

// None when the volume was unmounted, else why not.
using Answer = std::optional<EjectRefusal>;
using Done = std::function<void(Answer)>;

// Blocks until every request has been answered.
Answer runBlocking(const std::string& mountPoint, DiskArbiter& arbiter, Mode mode);

// Runs on a worker thread of its own (a forced eject's is "Cairnkeeper.ForceEject") and calls
// `done` on the main thread, unless `context` is gone by then.
void run(const std::string& mountPoint, Mode mode, std::unique_ptr<DiskArbiter> arbiter, QObject* context, Done done);

} // namespace VolumeEject

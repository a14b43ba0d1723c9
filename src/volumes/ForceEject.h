#pragma once

#include "platform/EjectRefusal.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class DiskArbiter;

// Unmounts and ejects a volume's medium even while programs still hold files open on it.
// The second step of ejecting a drive, after the ordinary eject was refused.
namespace ForceEject {

// Called with none when the medium was unmounted (and an eject was attempted), else with why not.
using Done = std::function<void(std::optional<EjectRefusal>)>;

// Runs on its own worker thread "Cairnkeeper.ForceEject" against the system's disk manager and
// calls `done` on the main thread, unless `context` is gone by then.
void run(const std::string& mountPoint, QObject* context, Done done);
// The same with another disk manager (a private bus in tests).
void run(const std::string& mountPoint, std::unique_ptr<DiskArbiter> arbiter, QObject* context, Done done);

// The steps themselves; blocks until every request has been answered.
std::optional<EjectRefusal> runBlocking(const std::string& mountPoint, DiskArbiter& arbiter);

} // namespace ForceEject

#pragma once

#include "platform/EjectRefusal.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>

// What the coordinator needs of the system to take a volume's medium away. Both calls return at
// once; the work runs off the main thread and `done` gets its answer on the main thread (none:
// the volume was unmounted; else why not), unless `context` is gone by then.
class VolumeEjector {
public:
    using Done = std::function<void(std::optional<EjectRefusal> refusal)>;

    virtual ~VolumeEjector() = default;
    // Unmounts and ejects politely: a program that holds a file open makes it refuse.
    virtual void eject(const std::string& mountPoint, QObject* context, Done done) = 0;
    // Unmounts and ejects even while programs hold files open on the volume.
    virtual void forceEject(const std::string& mountPoint, QObject* context, Done done) = 0;
};

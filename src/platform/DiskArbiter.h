#pragma once

#include "platform/EjectRefusal.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

// What force eject needs of the system's disk manager. Every call blocks until the manager
// has answered (or its long timeout ran out), so callers keep it off the main thread.
class DiskArbiter {
public:
    struct Disk {
        QString volume; // the volume's own file system
        // Every mounted file system on the same whole disk, the volume's own included.
        std::vector<QString> mountedFilesystems;
        // The physical drive behind the whole disk; none for a loop device or an unknown medium.
        std::optional<QString> drive;
    };

    virtual ~DiskArbiter() = default;

    // The disk of the file system mounted at `mountPoint`, or none when the manager knows none.
    virtual std::optional<Disk> diskOf(const std::string& mountPoint) = 0;
    // Unmounts one file system of the disk found last; true when the manager agreed.
    virtual bool unmount(const QString& filesystem, bool force) = 0;
    // Ejects the medium of the drive, or powers the drive off where it cannot be ejected.
    virtual bool eject(const QString& drive) = 0;
    // Why the last call above answered no.
    virtual EjectRefusal refusal() const = 0;
};

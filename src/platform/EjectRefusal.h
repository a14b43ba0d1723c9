#pragma once

#include <QString>

// Why the disk manager did not take a volume off the system, so the person is told the true
// cause and offered only what can help.
struct EjectRefusal {
    enum class Cause {
        // No disk manager to ask: no system bus, or no UDisks2 service on it.
        noService,
        // The system's policy did not let this user unmount or eject the drive.
        notAuthorized,
        // A program still holds files open on the volume.
        busy,
        // Anything else; `message` holds the disk manager's own words.
        other,
    };

    Cause cause = Cause::other;
    QString message;

    friend bool operator==(const EjectRefusal&, const EjectRefusal&) = default;
};

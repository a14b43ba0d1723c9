#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>

// A kept permission to read a volume or use a folder: where the item was, on which device,
// and for a volume its identity. Stored in the settings as a small encoded record.
struct AccessGrant {
    std::string path;
    uint64_t device = 0; // the file system's device number when the grant was made
    std::string volumeId; // the volume's uuid; empty for a folder

    struct Resolved {
        std::string path;
        // The item is still there, but on a device numbered differently (a volume plugged in
        // again); the grant should be renewed.
        bool stale = false;
    };

    // A grant for the folder at `path`; none when it is not a folder that can be looked at.
    static std::optional<AccessGrant> make(const std::string& path, std::string volumeId = {});

    QByteArray encode() const;
    // None for data that is not a grant.
    static std::optional<AccessGrant> decode(const QByteArray& data);

    // Where the granted folder is now; none when it is gone.
    std::optional<Resolved> resolve() const;

    friend bool operator==(const AccessGrant&, const AccessGrant&) = default;
};

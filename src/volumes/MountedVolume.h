#pragma once

#include "catalog/DriveKind.h"
#include "catalog/IconStyle.h"
#include "catalog/Manufacturer.h"
#include "catalog/Saturating.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DeviceProbe;

// One external volume that is mounted right now, with what was detected about its device.
// Names and paths are the bytes the system reported.
struct MountedVolume {
    std::string url; // the mount point
    std::string uuid; // the file system's UUID, else "name:<name>:<capacity>"
    std::string name;
    int64_t capacity = 0;
    int64_t available = 0;
    std::string filesystem;
    std::optional<std::string> bsdName; // the kernel's device name: sdb1, nvme0n1p1, loop3
    bool isDiskImage = false;
    std::optional<DriveKind> detectedKind;
    std::optional<std::string> interconnect;
    bool isTimeMachine = false;
    bool isEncrypted = false;
    std::string vendor;
    std::string model;
    std::optional<Manufacturer> manufacturer;
    IconStyle suggestedIcon = IconStyle::auto_;
    bool kindReported = false;
    // The device error (an errno value) that keeps the root folder from being listed, 0 when it
    // lists: a dying drive still mounts, but gives nothing to read.
    int rootError = 0;

    const std::string& id() const { return uuid; }
    // The space in use: what the file system does not offer as available.
    int64_t usedSpace() const { return std::max<int64_t>(Saturating::sub(capacity, available), 0); }

    // The description of the volume mounted at `mountPoint`; none when that mount is not a volume
    // or its file system cannot be asked for its size.
    static std::optional<MountedVolume> describe(const std::string& mountPoint, const DeviceProbe& probe);
    // The volumes mounted now, in mount-table order.
    static std::vector<MountedVolume> current(const DeviceProbe& probe);
    // Whether the volume's root folder holds a Time Machine backup.
    static bool isTimeMachineVolume(const std::string& rootFolder);

    // The brand from the names found for the device and its USB vendor id.
    static std::optional<Manufacturer> detectManufacturer(const std::vector<std::string>& names,
                                                          std::optional<int64_t> usbVendorId);
    // Solid state or spinning disk, guessed from the names when the device did not say.
    static DriveKind guessSolidState(const std::vector<std::string>& names, std::optional<Manufacturer> manufacturer,
                                     bool removable);
    // The drawing style suggested by the names (already joined with one space).
    static IconStyle detectIcon(const std::string& joinedNames, std::optional<Manufacturer> manufacturer,
                                const std::optional<std::string>& interconnect, std::optional<DriveKind> kind);
    // The standard style of a brand and kind; no kind counts as solid state.
    static IconStyle defaultIcon(std::optional<Manufacturer> manufacturer, std::optional<DriveKind> kind);

    friend bool operator==(const MountedVolume&, const MountedVolume&) = default;
};

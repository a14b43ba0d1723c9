#pragma once

#include "catalog/DriveKind.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A mount that counts as a volume: the mount point and the block device behind it.
struct VolumeMount {
    std::string mountPoint;
    std::string source; // as the mount table names it, e.g. /dev/sdb1 or /dev/mapper/luks-…
    std::string fsType; // the mounted type, e.g. ext4, vfat, fuseblk
    std::string kernelName; // sdb1, nvme0n1p1, mmcblk0p1, loop3, dm-0
    unsigned major = 0;
    unsigned minor = 0;

    friend bool operator==(const VolumeMount&, const VolumeMount&) = default;
};

struct VolumeSpace {
    int64_t capacity = 0;
    int64_t available = 0;
};

// What the file system says about itself. Empty texts are facts nobody could tell.
struct FileSystemIdentity {
    std::string uuid;
    std::string label;
    std::string type; // ext4, vfat, exfat, ntfs, crypto_LUKS…
    std::string version; // FAT32, 1.0…
};

// What the kernel knows about the disk that holds a volume.
struct BlockDeviceFacts {
    std::string diskName; // the whole disk: sdb, nvme0n1, mmcblk0, loop3
    bool removable = false; // the medium can leave the drive (card readers, some sticks)
    bool isLoop = false; // a disk image attached through a loop device
    bool isEncrypted = false; // the volume sits on dm-crypt
    std::string vendor; // SCSI vendor, without its padding
    std::string model; // SCSI, NVMe or memory-card model
    std::optional<std::string> interconnect; // "USB", "SATA", "PCI-Express", "Secure Digital", "Virtual Interface"
    std::optional<DriveKind> mediumKind; // only when the device itself tells
    std::optional<int64_t> usbVendorId;
    std::optional<std::string> usbManufacturer;
    std::optional<std::string> usbProduct;
};

// The kernel's view of mounted volumes and their devices: the mount table, sysfs, the udev database
// and the /dev/disk links, all read below a root folder ("/" on a running system; tests point it at
// a fixture tree). Space figures and superblock probing touch real devices, so they are virtual and
// only done on the real root; tests supply them by overriding.
//
// A probe holds nothing but its root and each call reads afresh, so its const calls may run on
// several threads at once; overrides must keep it that way.
class DeviceProbe {
public:
    explicit DeviceProbe(std::string root = "/");
    virtual ~DeviceProbe();
    DeviceProbe(const DeviceProbe&) = delete;
    DeviceProbe& operator=(const DeviceProbe&) = delete;

    // `path` (absolute, as the running system sees it) inside the root folder.
    std::string hostPath(std::string_view path) const;

    // Mounts that are volumes, one per device, in mount-table order.
    std::vector<VolumeMount> volumes() const;

    // Capacity and available space of a mounted file system; none when it cannot be read.
    virtual std::optional<VolumeSpace> space(const std::string& mountPoint) const;

    // UUID, label, type and version of the file system on a block device: the udev database,
    // else the /dev/disk links, else the superblock. Missing facts stay empty.
    FileSystemIdentity identity(const std::string& kernelName) const;
    // UUID and label of a mounted file system as the kernel holds them, asked of its root folder:
    // they stay known when the device no longer answers reads (a dying drive). Missing facts
    // (an older kernel, a file system that keeps no UUID) stay empty.
    virtual FileSystemIdentity mountedIdentity(const std::string& mountPoint) const;

    BlockDeviceFacts device(const std::string& kernelName) const;

protected:
    // Reads the superblock of /dev/<kernelName> directly.
    virtual FileSystemIdentity readSuperblock(const std::string& kernelName) const;

    bool isRealRoot() const { return m_root == "/"; }

private:
    std::string m_root;
};

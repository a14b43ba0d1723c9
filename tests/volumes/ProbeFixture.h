#pragma once

#include "platform/DeviceProbe.h"

#include <QTemporaryDir>

#include <map>
#include <string>

// A root folder laid out like a running system's /proc, /sys, /run/udev and /dev, built by tests.
class FixtureTree {
public:
    FixtureTree();
    std::string path() const;

    // Writes `content` to `relative` (below the root), creating folders.
    void write(const std::string& relative, const std::string& content) const;
    // Creates the symbolic link `relative` pointing at `target`.
    void link(const std::string& relative, const std::string& target) const;

    // A block device at /sys/devices/<devicePath> (ending in its kernel name), with its /sys/class/block
    // and /sys/dev/block links. A partition also gets its "partition" attribute.
    void blockDevice(const std::string& devicePath, unsigned major, unsigned minor, bool partition = false) const;
    // Attributes of a device folder below /sys/devices.
    void attributes(const std::string& devicePath, const std::map<std::string, std::string>& values) const;
    // The udev database record of a block device.
    void udev(unsigned major, unsigned minor, const std::map<std::string, std::string>& properties) const;

    // Appends a line to /proc/self/mountinfo.
    void mountinfo(const std::string& line);

private:
    QTemporaryDir m_dir;
    std::string m_mountinfo;
};

// A probe over a fixture tree; the facts that need real devices come from the test.
class FixtureProbe : public DeviceProbe {
public:
    explicit FixtureProbe(const FixtureTree& tree)
        : DeviceProbe(tree.path())
    {
    }

    std::map<std::string, VolumeSpace> spaces; // by mount point
    std::map<std::string, FileSystemIdentity> superblocks; // by kernel name

    std::optional<VolumeSpace> space(const std::string& mountPoint) const override
    {
        const auto it = spaces.find(mountPoint);
        return it == spaces.end() ? std::nullopt : std::optional(it->second);
    }

protected:
    FileSystemIdentity readSuperblock(const std::string& kernelName) const override
    {
        const auto it = superblocks.find(kernelName);
        return it == superblocks.end() ? FileSystemIdentity{} : it->second;
    }
};

// The SCSI block device characteristics page with a rotation rate.
std::string rotationRatePage(unsigned rate);

/*
 * Turns the kernel's mount table into a list of external volumes, one per block device, and
 * measures their space. volumes() finds the kernel name behind a mount through sysfs, leaves out
 * the root's device, and consults device() only for mounts outside the usual media folders. These
 * lookups go through hostPath(), so a fixture tree can stand in for the running system.
 */
#include "platform/DeviceProbe.h"

#include "platform/MountTable.h"
#include "platform/SysfsFile.h"

#include <sys/statvfs.h>

#include <filesystem>
#include <limits>
#include <set>

namespace {

// Where desktops and administrators mount external file systems.
bool isInMediaFolder(const std::string& mountPoint)
{
    return mountPoint.starts_with("/media/") || mountPoint.starts_with("/run/media/") || mountPoint.starts_with("/mnt/");
}

bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Saturates instead of overflowing: dividing the limit first shows whether the product fits, so 10
// blocks of 4096 give 40960 and an oversized product gives the int64_t maximum.
int64_t bytes(unsigned long long blocks, unsigned long long blockSize)
{
    constexpr auto max = static_cast<unsigned long long>(std::numeric_limits<int64_t>::max());
    if (blockSize != 0 && blocks > max / blockSize)
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(blocks * blockSize);
}

} // namespace

DeviceProbe::DeviceProbe(std::string root)
    : m_root(std::move(root))
{
    // hostPath() joins without adding a separator, so "/tmp/tree/" must become "/tmp/tree"; a lone
    // "/" stays and marks the real root.
    while (m_root.size() > 1 && m_root.back() == '/')
        m_root.pop_back();
    if (m_root.empty())
        m_root.push_back('/'); // empty: the real root
}

DeviceProbe::~DeviceProbe() = default;

std::string DeviceProbe::hostPath(std::string_view path) const
{
    if (isRealRoot())
        return std::string(path);
    return m_root + std::string(path);
}

std::vector<VolumeMount> DeviceProbe::volumes() const
{
    namespace fs = std::filesystem;
    const auto table = readMountTable(hostPath("/proc/self/mountinfo"));

    // The kernel name of the block device behind a mount; empty for anything that is not one.
    auto kernelNameOf = [this](const MountTableEntry& e) -> std::string {
        std::error_code ec;
        if (e.major != 0) { // major 0 is the kernel's anonymous devices (tmpfs, btrfs subvolumes…)
            const auto dir = fs::canonical(
                hostPath("/sys/dev/block/" + std::to_string(e.major) + ":" + std::to_string(e.minor)), ec);
            if (!ec)
                return dir.filename().string();
        }
        // A btrfs mount shows major 0, so its source leads to the device instead; /dev/mapper
        // links resolve to names such as dm-0.
        if (e.source.starts_with("/dev/")) {
            const auto resolved = fs::canonical(hostPath(e.source), ec);
            const std::string name = (ec ? fs::path(e.source) : resolved).filename().string();
            if (isPlainName(name) && fs::exists(hostPath("/sys/class/block/" + name), ec))
                return name;
        }
        return {};
    };

    std::string rootDevice;
    // A pass of its own, since the root may be listed after other mounts of its device; the last
    // "/" entry wins.
    for (const auto& e : table) {
        if (e.target == "/")
            rootDevice = kernelNameOf(e);
    }

    std::vector<VolumeMount> result;
    std::set<std::string> seen;
    for (const auto& e : table) {
        if (e.target == "/" || e.target.empty())
            continue;
        if (!e.root.empty() && e.root != "/") // a subfolder bound elsewhere
            continue;
        const std::string name = kernelNameOf(e);
        if (name.empty() || name == rootDevice || seen.contains(name))
            continue;
        if (!isInMediaFolder(e.target)) {
            const BlockDeviceFacts facts = device(name);
            if (!facts.removable && facts.interconnect != "USB")
                continue;
        }
        // Marked only once accepted, so a device first met at a refused mount point can still be
        // listed through a later one.
        seen.insert(name);
        result.push_back({e.target, e.source, e.fsType, name, e.major, e.minor});
    }
    return result;
}

std::optional<VolumeSpace> DeviceProbe::space(const std::string& mountPoint) const
{
    if (!isRealRoot())
        return std::nullopt;
    struct statvfs s {};
    if (statvfs(mountPoint.c_str(), &s) != 0)
        return std::nullopt;
    // f_bavail leaves out blocks reserved for privileged users; both counts are in units of
    // f_frsize.
    return VolumeSpace{bytes(s.f_blocks, s.f_frsize), bytes(s.f_bavail, s.f_frsize)};
}

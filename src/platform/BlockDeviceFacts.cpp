#include "platform/DeviceProbe.h"

#include "platform/SysfsFile.h"
#include "platform/UdevDatabase.h"

#include <charconv>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int maxStackDepth = 8; // device-mapper layers between a volume and its disk (LVM on LUKS…)

std::optional<std::string> attribute(const fs::path& dir, const char* name)
{
    return readAttribute((dir / name).string());
}

// The rotation rate of the SCSI block device characteristics page: 1 means a medium that does not
// rotate, 0x0401 to 0xFFFE is revolutions per minute; anything else says nothing.
std::optional<DriveKind> kindFromRotationRate(const fs::path& disk)
{
    const auto page = readBinaryAttribute((disk / "device" / "vpd_pgb1").string(), 64);
    if (!page || page->size() < 6)
        return std::nullopt;
    const unsigned rate = (static_cast<unsigned char>((*page)[4]) << 8) | static_cast<unsigned char>((*page)[5]);
    if (rate == 1)
        return DriveKind::ssd;
    if (rate >= 0x0401 && rate <= 0xFFFE)
        return DriveKind::hdd;
    return std::nullopt;
}

std::optional<DriveKind> mediumKind(const fs::path& disk)
{
    if (auto kind = kindFromRotationRate(disk))
        return kind;
    // The kernel sets rotational to 1 for every disk it knows nothing about (USB bridges that do not
    // pass the rotation rate), so only 0 is a statement.
    if (attribute(disk, "queue/rotational") == "0")
        return DriveKind::ssd;
    return std::nullopt;
}

} // namespace

BlockDeviceFacts DeviceProbe::device(const std::string& kernelName) const
{
    BlockDeviceFacts facts;
    if (kernelName.empty() || kernelName.find('/') != std::string::npos || kernelName.starts_with('.'))
        return facts;

    std::error_code ec;
    fs::path dir = fs::canonical(hostPath("/sys/class/block/" + kernelName), ec);
    if (ec)
        return facts;

    // Through the device-mapper layers down to the partition or disk that holds them.
    for (int depth = 0; depth < maxStackDepth; ++depth) {
        const auto udev = readUdevProperties(hostPath("/run/udev/data/b" + attribute(dir, "dev").value_or("")));
        const auto dmUuid = attribute(dir, "dm/uuid");
        if ((dmUuid && dmUuid->starts_with("CRYPT-"))
            || (udev.contains("DM_UUID") && udev.at("DM_UUID").starts_with("CRYPT-")))
            facts.isEncrypted = true;

        std::string lower;
        for (fs::directory_iterator it(dir / "slaves", ec), end; !ec && it != end; it.increment(ec)) {
            const std::string slave = it->path().filename().string();
            const std::string type = identity(slave).type;
            if (type == "crypto_LUKS" || type == "BitLocker")
                facts.isEncrypted = true;
            if (lower.empty() || slave < lower)
                lower = slave;
        }
        ec.clear();
        if (lower.empty())
            break;
        const fs::path next = fs::canonical(hostPath("/sys/class/block/" + lower), ec);
        if (ec)
            break;
        dir = next;
    }

    const fs::path disk = fs::exists(dir / "partition", ec) ? dir.parent_path() : dir;
    facts.diskName = disk.filename().string();
    facts.removable = attribute(disk, "removable") == "1";
    facts.vendor = trimmed(attribute(disk, "device/vendor").value_or(""));
    auto model = attribute(disk, "device/model"); // SCSI and NVMe
    if (!model)
        model = attribute(disk, "device/name"); // memory cards
    facts.model = trimmed(model.value_or(""));

    // The USB device the disk hangs off, if any: the nearest ancestor with a vendor id.
    const fs::path devices = fs::path(hostPath("/sys/devices")).lexically_normal();
    fs::path usb;
    for (fs::path p = disk.parent_path(); p.string().size() > devices.string().size() && p != p.parent_path();
         p = p.parent_path()) {
        if (fs::exists(p / "idVendor", ec)) {
            usb = p;
            break;
        }
    }

    if (facts.diskName.starts_with("loop")) {
        facts.isLoop = true;
        facts.interconnect = "Virtual Interface";
    } else if (!usb.empty()) {
        facts.interconnect = "USB";
    } else if (facts.diskName.starts_with("nvme")) {
        facts.interconnect = "PCI-Express";
    } else if (facts.diskName.starts_with("mmcblk")) {
        facts.interconnect = "Secure Digital";
    } else if (disk.string().find("/ata", devices.string().size()) != std::string::npos) {
        facts.interconnect = "SATA";
    }

    if (!usb.empty()) {
        if (const auto id = attribute(usb, "idVendor")) {
            int64_t value = 0;
            const auto [end, error] = std::from_chars(id->data(), id->data() + id->size(), value, 16);
            if (error == std::errc() && end == id->data() + id->size())
                facts.usbVendorId = value;
        }
        facts.usbManufacturer = attribute(usb, "manufacturer");
        facts.usbProduct = attribute(usb, "product");
    }

    // A loop device has no medium of its own; its rotational flag only mirrors the kernel's default.
    if (!facts.isLoop)
        facts.mediumKind = mediumKind(disk);
    return facts;
}

#include "platform/DeviceProbe.h"

#include "platform/SysfsFile.h"
#include "platform/UdevDatabase.h"

#include <blkid.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace {

// The name of the link in `folder` that points at the device, decoded; empty when there is none.
std::string linkNaming(const std::string& folder, const std::string& kernelName)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkError;
        const auto target = fs::read_symlink(it->path(), linkError);
        if (!linkError && target.filename() == kernelName)
            return decodeUdevText(it->path().filename().string());
    }
    return {};
}

void fillMissing(std::string& fact, const std::string& fromNextSource)
{
    if (fact.empty())
        fact = fromNextSource;
}

// The kernel's answer to FS_IOC_GETFSUUID (Linux 6.5 on), which older headers lack, and the
// label request of <linux/fs.h>, whose macros clash with <sys/mount.h> in one unity batch.
struct KernelFsUuid {
    uint8_t length;
    uint8_t bytes[16];
};
constexpr unsigned long getFsUuid = _IOR(0x15, 0, KernelFsUuid);
constexpr size_t labelMax = 256;
constexpr unsigned long getFsLabel = _IOR(0x94, 49, char[labelMax]);

// As blkid writes it: 8-4-4-4-12 lower-case hex digits for the usual 16 bytes.
std::string uuidText(const uint8_t* bytes, size_t length)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        if (length == 16 && (i == 4 || i == 6 || i == 8 || i == 10))
            text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xf];
    }
    return text;
}

} // namespace

FileSystemIdentity DeviceProbe::identity(const std::string& kernelName) const
{
    FileSystemIdentity id;
    if (kernelName.empty() || kernelName.find('/') != std::string::npos || kernelName.starts_with('.'))
        return id;

    if (const auto devno = readAttribute(hostPath("/sys/class/block/" + kernelName + "/dev"))) {
        auto udev = readUdevProperties(hostPath("/run/udev/data/b" + *devno));
        id.uuid = udev["ID_FS_UUID"];
        id.label = decodeUdevText(udev["ID_FS_LABEL_ENC"]);
        fillMissing(id.label, udev["ID_FS_LABEL"]);
        id.type = udev["ID_FS_TYPE"];
        id.version = udev["ID_FS_VERSION"];
    }

    fillMissing(id.uuid, linkNaming(hostPath("/dev/disk/by-uuid"), kernelName));
    fillMissing(id.label, linkNaming(hostPath("/dev/disk/by-label"), kernelName));

    if (id.uuid.empty() || id.label.empty() || id.type.empty()) {
        const FileSystemIdentity superblock = readSuperblock(kernelName);
        fillMissing(id.uuid, superblock.uuid);
        fillMissing(id.label, superblock.label);
        fillMissing(id.type, superblock.type);
        fillMissing(id.version, superblock.version);
    }
    return id;
}

FileSystemIdentity DeviceProbe::mountedIdentity(const std::string& mountPoint) const
{
    FileSystemIdentity id;
    if (!isRealRoot())
        return id;
    // Opening a folder reads its inode, which the mount holds; nothing is read from the device.
    const int fd = ::open(mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return id;
    KernelFsUuid uuid{};
    if (::ioctl(fd, getFsUuid, &uuid) == 0 && uuid.length > 0 && uuid.length <= sizeof uuid.bytes)
        id.uuid = uuidText(uuid.bytes, uuid.length);
    char label[labelMax] = {};
    if (::ioctl(fd, getFsLabel, label) == 0)
        id.label.assign(label, ::strnlen(label, sizeof label));
    ::close(fd);
    return id;
}

FileSystemIdentity DeviceProbe::readSuperblock(const std::string& kernelName) const
{
    FileSystemIdentity id;
    if (!isRealRoot())
        return id;
    // sysfs writes the slash of nested device names (cciss/c0d0) as '!'.
    std::string devicePath = "/dev/" + kernelName;
    std::replace(devicePath.begin() + 5, devicePath.end(), '!', '/');

    blkid_probe probe = blkid_new_probe_from_filename(devicePath.c_str());
    if (!probe)
        return id; // typically no permission to read the device: the facts stay empty
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(probe,
                                      BLKID_SUBLKS_UUID | BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE | BLKID_SUBLKS_VERSION);
    if (blkid_do_safeprobe(probe) == 0) {
        auto value = [&](const char* name) -> std::string {
            const char* data = nullptr;
            size_t length = 0;
            if (blkid_probe_lookup_value(probe, name, &data, &length) != 0 || !data)
                return {};
            return std::string(data, ::strnlen(data, length)); // length counts the terminating zero
        };
        id.uuid = value("UUID");
        id.label = value("LABEL");
        id.type = value("TYPE");
        id.version = value("VERSION");
    }
    blkid_free_probe(probe);
    return id;
}

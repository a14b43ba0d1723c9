/*
 * Describes mounted volumes by combining the mount list, size, file system identity and device
 * facts that a DeviceProbe gives. Looking up one mount and listing them all both go through
 * describeMount(), which yields nothing when the size cannot be read. There the order matters: the
 * identity gives the name, the name and capacity give the fallback uuid, the device names give the
 * brand, and the brand helps to choose the kind and the icon.
 */
#include "volumes/MountedVolume.h"

#include "platform/DeviceProbe.h"
#include "platform/FileSystemNames.h"
#include "platform/FolderReading.h"
#include "platform/SysfsFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool containsIgnoringCase(std::string_view text, std::string_view part)
{
    // std::tolower is undefined for negative values other than EOF, so bytes above 127, as in
    // UTF-8 names, must pass through unsigned char first.
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&](char a, char b) { return lower(a) == lower(b); })
        != text.end();
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names) {
        if (&name != &names.front())
            text += ' ';
        text += name;
    }
    return text;
}

std::string lastComponent(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The device error met listing the volume's root folder; 0 when it lists, or when it is refused
// for another reason (a permission), which a scan reports in its own words.
int rootDeviceError(const std::string& root)
{
    const int fd = FolderReading::openFolder(AT_FDCWD, root.c_str(), 0);
    if (fd < 0)
        return FolderReading::isDeviceError(errno) ? errno : 0;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        // Saved first because close() may overwrite errno. The descriptor is closed by hand only
        // here; once fdopendir() succeeds, the stream owns it and closedir() releases it.
        const int error = errno;
        ::close(fd);
        return FolderReading::isDeviceError(error) ? error : 0;
    }
    // readdir() returns null both at the end and on failure, and only errno tells them apart, so
    // it must be zero beforehand. One entry is enough to prove that the folder lists.
    errno = 0;
    const int error = ::readdir(dir) ? 0 : errno;
    ::closedir(dir);
    return FolderReading::isDeviceError(error) ? error : 0;
}

std::optional<MountedVolume> describeMount(const VolumeMount& mount, const DeviceProbe& probe)
{
    const auto space = probe.space(mount.mountPoint);
    if (!space)
        return std::nullopt;
    FileSystemIdentity identity = probe.identity(mount.kernelName);
    if (identity.uuid.empty()) {
        // A device that no longer answers (a dying drive) still has its identity in the kernel,
        // so it stays the drive it was rather than a stranger.
        const FileSystemIdentity held = probe.mountedIdentity(mount.mountPoint);
        identity.uuid = held.uuid;
        if (identity.label.empty())
            identity.label = held.label;
    }
    const BlockDeviceFacts facts = probe.device(mount.kernelName);

    MountedVolume v;
    v.url = mount.mountPoint;
    v.name = identity.label.empty() ? lastComponent(mount.mountPoint) : identity.label;
    v.capacity = space->capacity;
    // Needs the name and capacity set above. A volume "DATA" with capacity 1000 and no UUID
    // becomes "name:DATA:1000", so relabelling such a volume changes its id.
    v.uuid = identity.uuid.empty() ? "name:" + v.name + ":" + std::to_string(v.capacity) : identity.uuid;
    v.bsdName = mount.kernelName;

    // A kind the device states itself; a PCI Express or NVMe link is always solid state.
    std::optional<DriveKind> reportedKind = facts.mediumKind;
    v.interconnect = facts.interconnect;
    // The link is consulted only when the device stated no kind, so a stated hdd stays hdd
    // whatever its link.
    if (!reportedKind && v.interconnect
        && (containsIgnoringCase(*v.interconnect, "PCI") || containsIgnoringCase(*v.interconnect, "NVM")))
        reportedKind = DriveKind::ssd;

    // An absent interconnect compares unequal to the text, so it does not make the volume an
    // image.
    v.isDiskImage = facts.isLoop || v.interconnect == "Virtual Interface";

    // Every name the device goes by, the disk's own before its USB bridge's.
    std::vector<std::string> names;
    if (!facts.vendor.empty())
        names.push_back(facts.vendor);
    if (!facts.model.empty())
        names.push_back(facts.model);
    if (facts.usbManufacturer)
        names.push_back(*facts.usbManufacturer);
    if (facts.usbProduct)
        names.push_back(*facts.usbProduct);

    v.vendor = facts.vendor;
    std::string model = facts.model;
    // With the model missing, the last name is the USB product if there is one, else the USB
    // manufacturer, else the vendor.
    if (model.empty() && !names.empty())
        model = trimmed(names.back());

    const auto manufacturer = MountedVolume::detectManufacturer(names, facts.usbVendorId);

    v.detectedKind = reportedKind;
    // A disk image is not guessed at: its kind stays empty unless the device facts or the link
    // gave one.
    if (!reportedKind && !v.isDiskImage)
        v.detectedKind = MountedVolume::guessSolidState(names, manufacturer, facts.removable);

    v.available = space->available;
    // The mount list supplies the type when the identity has none. The identity held by the kernel
    // lent only its uuid and label above.
    v.filesystem = fileSystemDescription(identity.type.empty() ? mount.fsType : identity.type, identity.version);
    v.isTimeMachine = MountedVolume::isTimeMachineVolume(probe.hostPath(mount.mountPoint));
    v.rootError = rootDeviceError(probe.hostPath(mount.mountPoint));
    v.isEncrypted = facts.isEncrypted;
    // True also when the kind was derived from the link, false when it was guessed from names or
    // left empty.
    v.kindReported = reportedKind.has_value();

    if (v.isDiskImage) {
        v.model.clear();
        v.manufacturer.reset();
        v.suggestedIcon = IconStyle::auto_;
    } else {
        v.model = model;
        v.manufacturer = manufacturer;
        v.suggestedIcon = MountedVolume::detectIcon(joined(names), manufacturer, v.interconnect, v.detectedKind);
    }
    return v;
}

} // namespace

std::optional<MountedVolume> MountedVolume::describe(const std::string& mountPoint, const DeviceProbe& probe)
{
    std::string wanted = mountPoint;
    // Lets "/media/x/" match a mount listed as "/media/x". The size check keeps "/" from becoming
    // empty.
    while (wanted.size() > 1 && wanted.back() == '/')
        wanted.pop_back();
    for (const VolumeMount& mount : probe.volumes()) {
        if (mount.mountPoint == wanted)
            return describeMount(mount, probe);
    }
    return std::nullopt;
}

std::vector<MountedVolume> MountedVolume::current(const DeviceProbe& probe)
{
    std::vector<MountedVolume> result;
    for (const VolumeMount& mount : probe.volumes()) {
        if (auto volume = describeMount(mount, probe))
            result.push_back(std::move(*volume));
    }
    return result;
}

bool MountedVolume::isTimeMachineVolume(const std::string& rootFolder)
{
    const fs::path root(rootFolder);
    std::error_code ec;
    // Items on the drive are looked at, never followed: a link is an item like any other.
    for (const char* marker : {"Backups.backupdb", "backup_manifest.plist"}) {
        if (fs::exists(fs::symlink_status(root / marker, ec)))
            return true;
    }
    // Constructing the iterator resets ec, so a marker not found above does not end the loop
    // early. A root that cannot be listed gives false instead of an exception.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const char* suffix : {".backup", ".inprogress", ".previous"}) {
            if (name.ends_with(suffix))
                return true;
        }
    }
    return false;
}

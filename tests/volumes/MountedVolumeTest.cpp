/*
 * Checks which mounts count as volumes and what is told about each, using a simulated machine
 * instead of real hardware. Machine writes device attributes, udev records, links and mount lines
 * into a fixture tree, and its probe adds the superblocks and sizes that a tree cannot hold. Tests
 * then ask the probe for its volumes, or MountedVolume for descriptions, and compare them with
 * fixed tables. The order of the mount lines matters, because the expected lists follow it and a
 * device mounted more than once is represented by one of its mounts.
 */
#include "ProbeFixture.h"

#include "volumes/MountedVolume.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Device folders are given relative to /sys/devices; disks below this prefix are expected to
// report USB as their interconnect.
const std::string usb2 = "pci0000:00/0000:00:14.0/usb2/";

// A disk behind a USB device, with one partition; gives the disk's folder below /sys/devices.
std::string usbDisk(const FixtureTree& tree, const std::string& port, const std::string& host, const std::string& disk,
                    unsigned minor, const std::map<std::string, std::string>& usbAttributes)
{
    // The attributes of the USB device sit several folders above the disk, so code under test has
    // to climb from the block device to find them.
    const std::string usb = usb2 + port;
    tree.attributes(usb, usbAttributes);
    // The SCSI numbers come from the host name with its first four letters cut off: "host4" gives
    // "target4:0:0/4:0:0:0", and "host10" gives "target10:0:0/10:0:0:0".
    const std::string path = usb + "/" + port + ":1.0/" + host + "/target" + host.substr(4) + ":0:0/" + host.substr(4)
        + ":0:0:0/block/" + disk;
    tree.blockDevice(path, 8, minor);
    // The partition takes the next minor number: sdb at 8:16 gets sdb1 at 8:17. Mount lines and
    // udev records must use that number to refer to it.
    tree.blockDevice(path + "/" + disk + "1", 8, minor + 1, true);
    return path;
}

// A machine with many kinds of mounts; what is not a volume must be left out.
struct Machine {
    // Members are initialised in the order they are declared, so the tree has to come before the
    // probe that is built from it.
    FixtureTree tree;
    FixtureProbe probe{tree};

    Machine()
    {
        // Root file system on a virtio disk.
        tree.blockDevice("pci0000:00/0000:00:04.0/virtio1/block/vda", 254, 0);
        // The third field, 254:0, ties the mount to its block device; the fourth is the folder of
        // the file system that is mounted, "/" when it is the whole of it.
        tree.mountinfo("28 1 254:0 / / rw,relatime - ext4 /dev/vda rw");

        // USB SSD that reports a rotation rate of 1 (solid state), identity from udev.
        const auto t7 = usbDisk(tree, "2-1", "host4", "sdb", 16,
                                {{"idVendor", "04e8\n"}, {"manufacturer", "Samsung\n"}, {"product", "PSSD T7\n"}});
        // queue/rotational claims a spinning disk, but the rate page says 1, and the expected kind
        // is ssd: the page outweighs the flag. The padding blanks must be trimmed from vendor and
        // model.
        tree.attributes(t7, {{"removable", "0\n"}, {"device/vendor", "Samsung \n"}, {"device/model", "PSSD T7         \n"},
                             {"queue/rotational", "1\n"}, {"device/vpd_pgb1", rotationRatePage(1)}});
        // The two labels differ on purpose. The name "T7 Shield" can only come from the encoded
        // label, whose \x20 is a blank; the plain one has an underscore instead.
        tree.udev(8, 17, {{"ID_FS_UUID", "1234-ABCD"}, {"ID_FS_LABEL_ENC", "T7\\x20Shield"}, {"ID_FS_LABEL", "T7_Shield"},
                          {"ID_FS_TYPE", "exfat"}, {"ID_FS_VERSION", "1.0"}});
        // Mount lines write a blank as octal \040, so the path must be decoded to "/media/u/T7
        // Shield" before it matches anything.
        tree.mountinfo("40 28 8:17 / /media/u/T7\\040Shield rw,nosuid - exfat /dev/sdb1 rw");

        // USB hard disk whose bridge passes the rotation rate; no udev: links, then the superblock.
        const auto wd = usbDisk(tree, "2-2", "host5", "sdc", 32,
                                {{"idVendor", "1058\n"}, {"manufacturer", "Western Digital\n"}, {"product", "Elements 25A3\n"}});
        tree.attributes(wd, {{"removable", "0\n"}, {"device/vendor", "WD      \n"}, {"device/model", "Elements 25A3   \n"},
                             {"queue/rotational", "1\n"}, {"device/vpd_pgb1", rotationRatePage(5400)}});
        // With no udev record, UUID and label are taken from the names of the links that point to
        // sdc1, and the label has to be decoded in the same way.
        tree.link("dev/disk/by-uuid/0A1B2C3D4E5F6071", "../../sdc1");
        tree.link("dev/disk/by-label/WD\\x20Elements", "../../sdc1");
        // Only the type counts here. The words "ignored" would show up in the result if the
        // superblock overrode the links, while "ntfs" is needed because the mount line says just
        // fuseblk.
        probe.superblocks["sdc1"] = {"ignored", "ignored", "ntfs", ""};
        tree.mountinfo("41 28 8:33 / /media/u/WD\\040Elements rw - fuseblk /dev/sdc1 rw");

        // USB hard disk behind a bridge that hides the rotation rate, mounted outside the media folders.
        const auto bridge = usbDisk(tree, "2-3", "host6", "sdg", 96,
                                    {{"idVendor", "152d\n"}, {"manufacturer", "JMicron\n"}, {"product", "USB to ATA/ATAPI Bridge\n"}});
        // There is no rate page, and a rotational flag of 1 from a USB bridge proves nothing, so
        // no kind is reported and it has to be guessed from the names.
        tree.attributes(bridge, {{"removable", "0\n"}, {"device/vendor", "ST2000LM\n"}, {"device/model", "007-2E3162\n"},
                                 {"queue/rotational", "1\n"}});
        probe.superblocks["sdg1"] = {"5b2c7c0e-1111-4a5b-9c3d-222233334444", "archive", "ext4", "1.0"};
        tree.mountinfo("42 28 8:97 / /srv/archive rw - ext4 /dev/sdg1 rw");

        // USB card reader; a subfolder of its card is bound elsewhere first.
        const auto reader = usbDisk(tree, "2-7", "host7", "sdd", 48,
                                    {{"idVendor", "0bda\n"}, {"manufacturer", "Generic\n"}, {"product", "USB3.0 Card Reader\n"}});
        tree.attributes(reader, {{"removable", "1\n"}, {"device/vendor", "Generic-\n"}, {"device/model", "SD/MMC          \n"},
                                 {"queue/rotational", "1\n"}});
        tree.udev(8, 49, {{"ID_FS_UUID", "3A3B-1C2D"}, {"ID_FS_LABEL_ENC", "EOS_DIGITAL"}, {"ID_FS_TYPE", "vfat"},
                          {"ID_FS_VERSION", "FAT32"}});
        // The mounted folder is /DCIM, not the root of the file system. This line comes before the
        // card's real mount, so taking the first mount of a device without looking at that field
        // would give the wrong folder.
        tree.mountinfo("43 28 8:49 /DCIM /media/u/Photos rw - vfat /dev/sdd1 rw");
        tree.mountinfo("44 28 8:49 / /media/u/EOS_DIGITAL rw - vfat /dev/sdd1 rw");

        // NVMe disk in a USB enclosure: the bridge says nothing of rotation, the kernel knows it is not rotational.
        const auto enclosure = usbDisk(tree, "2-4", "host8", "sde", 64,
                                       {{"idVendor", "0bda\n"}, {"manufacturer", "Realtek\n"}, {"product", "RTL9210B-CG\n"}});
        // Unlike a 1, a rotational flag of 0 is taken at its word, so this disk is reported as
        // ssd.
        tree.attributes(enclosure, {{"removable", "0\n"}, {"device/vendor", "Realtek \n"},
                                    {"device/model", "RTL9210B-CG     \n"}, {"queue/rotational", "0\n"}});
        tree.udev(8, 65, {{"ID_FS_UUID", "c0ffee00-0000-4000-8000-000000000001"}, {"ID_FS_LABEL_ENC", "Fast"},
                          {"ID_FS_TYPE", "btrfs"}});
        tree.mountinfo("45 28 8:65 / /media/u/Fast rw - btrfs /dev/sde1 rw");

        // Internal NVMe disk: its /home is not a volume, a partition under /mnt is.
        const std::string nvme = "pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1";
        tree.blockDevice(nvme, 259, 0);
        tree.blockDevice(nvme + "/nvme0n1p2", 259, 2, true);
        tree.blockDevice(nvme + "/nvme0n1p3", 259, 3, true);
        // The flag is 1 here and ssd is still expected: for NVMe the kind must not depend on it.
        tree.attributes(nvme, {{"removable", "0\n"}, {"device/model", "Samsung SSD 980 PRO 1TB                 \n"},
                               {"queue/rotational", "1\n"}});
        tree.udev(259, 3, {{"ID_FS_UUID", "aaaa-3"}, {"ID_FS_LABEL_ENC", "scratch"}, {"ID_FS_TYPE", "xfs"}});
        tree.mountinfo("46 28 259:2 / /home rw - ext4 /dev/nvme0n1p2 rw");
        tree.mountinfo("47 28 259:3 / /mnt/scratch rw - xfs /dev/nvme0n1p3 rw");

        // Internal SATA disk: /boot and /srv/data are not volumes, /mnt/old is.
        const std::string sata = "pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/block/sda";
        tree.blockDevice(sata, 8, 0);
        tree.blockDevice(sata + "/sda1", 8, 1, true);
        tree.blockDevice(sata + "/sda2", 8, 2, true);
        tree.blockDevice(sata + "/sda3", 8, 3, true);
        tree.attributes(sata, {{"removable", "0\n"}, {"device/vendor", "ATA     \n"}, {"device/model", "ST1000DM003-1CH1\n"},
                               {"queue/rotational", "1\n"}, {"device/vpd_pgb1", rotationRatePage(7200)}});
        // The label is empty, so the name falls back to the last part of the mount point, "old".
        probe.superblocks["sda1"] = {"old-uuid", "", "ext4", "1.0"};
        tree.mountinfo("48 28 8:2 / /boot rw - ext4 /dev/sda2 rw");
        // /srv/archive counts as a volume and /srv/data does not, although both lie outside the
        // media folders: the first is on a USB disk, the second on an internal one.
        tree.mountinfo("49 28 8:3 / /srv/data rw - ext4 /dev/sda3 rw");
        tree.mountinfo("50 28 8:1 / /mnt/old rw - ext4 /dev/sda1 rw");

        // Built-in SD card slot.
        const std::string mmc = "platform/fe320000.mmc/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0";
        tree.blockDevice(mmc, 179, 0);
        tree.blockDevice(mmc + "/mmcblk0p1", 179, 1, true);
        // The card has no vendor or model file, only device/name, which becomes the model "SD64G".
        tree.attributes(mmc, {{"removable", "0\n"}, {"device/name", "SD64G\n"}, {"queue/rotational", "0\n"}});
        tree.udev(179, 1, {{"ID_FS_UUID", "6F5E-4D3C"}, {"ID_FS_LABEL_ENC", "CARD"}, {"ID_FS_TYPE", "exfat"}});
        tree.mountinfo("51 28 179:1 / /media/u/CARD rw - exfat /dev/mmcblk0p1 rw");

        // A disk image on a loop device.
        tree.blockDevice("virtual/block/loop3", 7, 3);
        // The flag of 0 must not turn a disk image into an ssd; for loop3 no kind is expected at
        // all.
        tree.attributes("virtual/block/loop3", {{"removable", "0\n"}, {"queue/rotational", "0\n"}});
        tree.udev(7, 3, {{"ID_FS_UUID", "1ma9e-0000"}, {"ID_FS_LABEL_ENC", "Installer"}, {"ID_FS_TYPE", "ext4"}});
        tree.mountinfo("52 28 7:3 / /media/u/Installer ro - ext4 /dev/loop3 ro");

        // Two dm-crypt volumes on one USB disk: one says so in its dm uuid, the other through its parent's type.
        const auto crypt = usbDisk(tree, "2-5", "host9", "sdf", 80,
                                   {{"idVendor", "0781\n"}, {"manufacturer", "SanDisk\n"}, {"product", "Extreme SSD\n"}});
        tree.blockDevice(crypt + "/sdf2", 8, 82, true);
        tree.attributes(crypt, {{"removable", "0\n"}, {"device/vendor", "SanDisk \n"}, {"device/model", "Extreme SSD\n"},
                                {"queue/rotational", "0\n"}});
        tree.blockDevice("virtual/block/dm-0", 253, 0);
        // The CRYPT- prefix marks this volume as encrypted. Its parent sdf1 has no udev record, so
        // nothing else says so.
        tree.attributes("virtual/block/dm-0", {{"dm/uuid", "CRYPT-LUKS2-0123456789abcdef-luks-1\n"}});
        // The slaves link leads from the virtual device to the partition beneath it, the only way
        // to reach the USB disk's vendor, model and interconnect.
        tree.link("sys/devices/virtual/block/dm-0/slaves/sdf1", tree.path() + "/sys/devices/" + crypt + "/sdf1");
        tree.udev(253, 0, {{"ID_FS_UUID", "inner-0"}, {"ID_FS_LABEL_ENC", "Secret"}, {"ID_FS_TYPE", "ext4"}});
        tree.mountinfo("53 28 253:0 / /media/u/Secret rw - ext4 /dev/mapper/luks-1 rw");
        tree.blockDevice("virtual/block/dm-1", 253, 1);
        tree.link("sys/devices/virtual/block/dm-1/slaves/sdf2", tree.path() + "/sys/devices/" + crypt + "/sdf2");
        // dm-1 has no dm/uuid, so the type crypto_LUKS on its parent sdf2 has to reveal the
        // encryption. The UUID expected for the volume is the inner one, not "outer-1".
        tree.udev(8, 82, {{"ID_FS_UUID", "outer-1"}, {"ID_FS_TYPE", "crypto_LUKS"}});
        tree.udev(253, 1, {{"ID_FS_UUID", "inner-1"}, {"ID_FS_LABEL_ENC", "Vault"}, {"ID_FS_TYPE", "ext4"}});
        tree.mountinfo("54 28 253:1 / /media/u/Vault rw - ext4 /dev/mapper/vault rw");

        // A USB stick whose file system tells neither UUID nor label.
        const auto stick = usbDisk(tree, "2-6", "host10", "sdh", 112,
                                   {{"idVendor", "abcd\n"}, {"manufacturer", "\n"}, {"product", "Flash Disk\n"}});
        // Nothing gives a UUID or label for sdh1, so the name comes from the mount point and the
        // id is put together from name and capacity.
        tree.attributes(stick, {{"removable", "1\n"}, {"queue/rotational", "1\n"}});
        tree.mountinfo("55 28 8:113 / /media/u/UNTITLED rw - vfat /dev/sdh1 rw");

        // The SSD once more, and a memory file system in the media folder.
        tree.mountinfo("56 28 8:17 / /run/media/u/T7 rw - exfat /dev/sdb1 rw");
        // Device 0:50 has no block device behind it, so the mount is left out in spite of its
        // media folder.
        tree.mountinfo("57 28 0:50 / /media/u/ram rw - tmpfs tmpfs rw");

        // Mounts that are not volumes get a size too. Otherwise they might be missing from the
        // results merely because their size could not be read, and the tests would pass for the
        // wrong reason.
        for (const char* mountPoint : {"/media/u/T7 Shield", "/media/u/WD Elements", "/srv/archive", "/media/u/EOS_DIGITAL",
                                       "/media/u/Fast", "/mnt/scratch", "/mnt/old", "/media/u/CARD", "/media/u/Installer",
                                       "/media/u/Secret", "/media/u/Vault", "/run/media/u/T7", "/media/u/ram",
                                       "/media/u/Photos", "/home", "/boot", "/srv/data", "/"})
            probe.spaces[mountPoint] = {2'000'000'000'000, 500'000'000'000};
        // The smaller capacity ends up in the fallback id, "name:UNTITLED:1000000".
        probe.spaces["/media/u/UNTITLED"] = {1'000'000, 250'000};
    }
};

// Compares paths and kernel names separately but in the same order, that of the mount lines. sdb1
// appears once although it is mounted twice, and sdd1 appears with its whole card rather than with
// the bound folder.
TEST(DeviceProbe, PicksTheMountsThatAreVolumes)
{
    Machine machine;
    std::vector<std::string> mountPoints;
    std::vector<std::string> devices;
    for (const VolumeMount& mount : machine.probe.volumes()) {
        mountPoints.push_back(mount.mountPoint);
        devices.push_back(mount.kernelName);
    }
    EXPECT_EQ(mountPoints,
              (std::vector<std::string>{"/media/u/T7 Shield", "/media/u/WD Elements", "/srv/archive", "/media/u/EOS_DIGITAL",
                                        "/media/u/Fast", "/mnt/scratch", "/mnt/old", "/media/u/CARD", "/media/u/Installer",
                                        "/media/u/Secret", "/media/u/Vault", "/media/u/UNTITLED"}));
    EXPECT_EQ(devices, (std::vector<std::string>{"sdb1", "sdc1", "sdg1", "sdd1", "sde1", "nvme0n1p3", "sda1",
                                                 "mmcblk0p1", "loop3", "dm-0", "dm-1", "sdh1"}));
}

// Asking for a path directly must apply the same choice as listing. The paths include a bound
// subfolder, the second mount of the SSD, a path that is not mounted, and a folder that merely
// contains mounts.
TEST(MountedVolume, NoDescriptionForMountsThatAreNotVolumes)
{
    Machine machine;
    for (const char* mountPoint : {"/", "/home", "/boot", "/srv/data", "/media/u/Photos", "/run/media/u/T7",
                                   "/media/u/ram", "/media/u/nothing", "/media/u"})
        EXPECT_FALSE(MountedVolume::describe(mountPoint, machine.probe)) << mountPoint;
}

TEST(MountedVolume, NoDescriptionWhenTheSizeCannotBeRead)
{
    Machine machine;
    // Removing the size makes this one volume unreadable. The other eleven of the twelve must
    // still be listed.
    machine.probe.spaces.erase("/media/u/Fast");
    EXPECT_FALSE(MountedVolume::describe("/media/u/Fast", machine.probe));
    EXPECT_EQ(MountedVolume::current(machine.probe).size(), 11u);
}

// One row of expected facts. An empty reportedKind means the device states none, so the test works
// out the guess itself. `names` holds what the device calls itself, in the order vendor, model,
// USB manufacturer, USB product, and is the input for the brand, kind and icon rules.
struct Expected {
    std::string mountPoint;
    std::string uuid;
    std::string name;
    std::string filesystem;
    std::string bsdName;
    std::optional<std::string> interconnect;
    std::optional<DriveKind> reportedKind;
    bool isDiskImage = false;
    bool isEncrypted = false;
    bool removable = false;
    std::string vendor;
    std::string model;
    std::vector<std::string> names;
    std::optional<int64_t> usbVendorId;
};

TEST(MountedVolume, DescribesEachKindOfDevice)
{
    using K = DriveKind;
    // Rows are compared with the current volumes by index, so they must stay in the order of
    // Machine's mount lines.
    const Expected table[] = {
        {"/media/u/T7 Shield", "1234-ABCD", "T7 Shield", "exFAT", "sdb1", "USB", K::ssd, false, false, false, "Samsung",
         "PSSD T7", {"Samsung", "PSSD T7", "Samsung", "PSSD T7"}, 0x04e8},
        {"/media/u/WD Elements", "0A1B2C3D4E5F6071", "WD Elements", "NTFS", "sdc1", "USB", K::hdd, false, false, false,
         "WD", "Elements 25A3", {"WD", "Elements 25A3", "Western Digital", "Elements 25A3"}, 0x1058},
        {"/srv/archive", "5b2c7c0e-1111-4a5b-9c3d-222233334444", "archive", "ext4", "sdg1", "USB", std::nullopt, false,
         false, false, "ST2000LM", "007-2E3162", {"ST2000LM", "007-2E3162", "JMicron", "USB to ATA/ATAPI Bridge"}, 0x152d},
        {"/media/u/EOS_DIGITAL", "3A3B-1C2D", "EOS_DIGITAL", "FAT32", "sdd1", "USB", std::nullopt, false, false, true,
         "Generic-", "SD/MMC", {"Generic-", "SD/MMC", "Generic", "USB3.0 Card Reader"}, 0x0bda},
        {"/media/u/Fast", "c0ffee00-0000-4000-8000-000000000001", "Fast", "Btrfs", "sde1", "USB", K::ssd, false, false,
         false, "Realtek", "RTL9210B-CG", {"Realtek", "RTL9210B-CG", "Realtek", "RTL9210B-CG"}, 0x0bda},
        {"/mnt/scratch", "aaaa-3", "scratch", "XFS", "nvme0n1p3", "PCI-Express", K::ssd, false, false, false, "",
         "Samsung SSD 980 PRO 1TB", {"Samsung SSD 980 PRO 1TB"}, std::nullopt},
        {"/mnt/old", "old-uuid", "old", "ext4", "sda1", "SATA", K::hdd, false, false, false, "ATA", "ST1000DM003-1CH1",
         {"ATA", "ST1000DM003-1CH1"}, std::nullopt},
        {"/media/u/CARD", "6F5E-4D3C", "CARD", "exFAT", "mmcblk0p1", "Secure Digital", K::ssd, false, false, false, "",
         "SD64G", {"SD64G"}, std::nullopt},
        {"/media/u/Installer", "1ma9e-0000", "Installer", "ext4", "loop3", "Virtual Interface", std::nullopt, true, false,
         false, "", "", {}, std::nullopt},
        {"/media/u/Secret", "inner-0", "Secret", "ext4", "dm-0", "USB", K::ssd, false, true, false, "SanDisk",
         "Extreme SSD", {"SanDisk", "Extreme SSD", "SanDisk", "Extreme SSD"}, 0x0781},
        {"/media/u/Vault", "inner-1", "Vault", "ext4", "dm-1", "USB", K::ssd, false, true, false, "SanDisk", "Extreme SSD",
         {"SanDisk", "Extreme SSD", "SanDisk", "Extreme SSD"}, 0x0781},
        {"/media/u/UNTITLED", "name:UNTITLED:1000000", "UNTITLED", "FAT", "sdh1", "USB", std::nullopt, false, false, true,
         "", "Flash Disk", {"", "Flash Disk"}, 0xabcd},
    };

    Machine machine;
    const auto current = MountedVolume::current(machine.probe);
    // Stops before the loop, which would read past the end of `current` if volumes were missing.
    ASSERT_EQ(current.size(), std::size(table));
    for (std::size_t i = 0; i < std::size(table); ++i) {
        const Expected& e = table[i];
        SCOPED_TRACE(e.mountPoint);
        const auto v = MountedVolume::describe(e.mountPoint, machine.probe);
        ASSERT_TRUE(v);
        // Describing one path and listing all volumes must give equal results.
        EXPECT_EQ(*v, current[i]);
        EXPECT_EQ(v->url, e.mountPoint);
        EXPECT_EQ(v->uuid, e.uuid);
        EXPECT_EQ(v->id(), e.uuid);
        EXPECT_EQ(v->name, e.name);
        // The "name:" prefix picks out the stick, the only volume with its own small size; the
        // other rows share the large one.
        EXPECT_EQ(v->capacity, e.uuid.starts_with("name:") ? 1'000'000 : 2'000'000'000'000);
        EXPECT_EQ(v->available, e.uuid.starts_with("name:") ? 250'000 : 500'000'000'000);
        EXPECT_EQ(v->filesystem, e.filesystem);
        EXPECT_EQ(v->bsdName, e.bsdName);
        EXPECT_EQ(v->interconnect, e.interconnect);
        EXPECT_EQ(v->isDiskImage, e.isDiskImage);
        EXPECT_EQ(v->isEncrypted, e.isEncrypted);
        EXPECT_FALSE(v->isTimeMachine);
        EXPECT_EQ(v->vendor, e.vendor);
        EXPECT_EQ(v->kindReported, e.reportedKind.has_value());
        // A disk image has no hardware to name or judge, so brand, model, kind and icon stay unset
        // and the rules below do not apply.
        if (e.isDiskImage) {
            EXPECT_EQ(v->detectedKind, e.reportedKind);
            EXPECT_EQ(v->model, "");
            EXPECT_EQ(v->manufacturer, std::nullopt);
            EXPECT_EQ(v->suggestedIcon, IconStyle::auto_);
            continue;
        }
        // The brand, guess and icon rules have their own tests; here they must get the device's names.
        const auto manufacturer = MountedVolume::detectManufacturer(e.names, e.usbVendorId);
        // A stated kind wins; the guess is used only without one and also takes into account
        // whether the medium is removable.
        const DriveKind kind = e.reportedKind ? *e.reportedKind
                                              : MountedVolume::guessSolidState(e.names, manufacturer, e.removable);
        // The icon rule gets the names joined by blanks, empty ones included: {"", "Flash Disk"}
        // becomes " Flash Disk" with a leading blank.
        std::string joined;
        for (std::size_t n = 0; n < e.names.size(); ++n)
            joined += (n == 0 ? "" : " ") + e.names[n];
        EXPECT_EQ(v->model, e.model);
        EXPECT_EQ(v->manufacturer, manufacturer);
        EXPECT_EQ(v->detectedKind, kind);
        EXPECT_EQ(v->suggestedIcon, MountedVolume::detectIcon(joined, manufacturer, v->interconnect, kind));
    }
}

// The fallback id cannot tell two such sticks apart, so id() alone must not be taken as unique
// among mounted volumes.
TEST(MountedVolume, TwoVolumesWithoutUuidOfTheSameNameAndSizeShareAnId)
{
    Machine machine;
    // The disk gets minor 128 and its partition 129, the number used in the mount line. As with
    // the first stick, no source gives a UUID or label.
    usbDisk(machine.tree, "2-8", "host11", "sdi", 128, {{"idVendor", "abcd\n"}});
    machine.tree.mountinfo("58 28 8:129 / /media/v/UNTITLED rw - vfat /dev/sdi1 rw");
    // The capacity is the same and only the free space differs, which shows that free space does
    // not enter the id.
    machine.probe.spaces["/media/v/UNTITLED"] = {1'000'000, 1};
    const auto a = MountedVolume::describe("/media/u/UNTITLED", machine.probe);
    const auto b = MountedVolume::describe("/media/v/UNTITLED", machine.probe);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->id(), b->id());
    EXPECT_NE(*a, *b);
}

// Goes by the names at the top of the volume alone: the markers are written here as empty files
// and still count.
TEST(MountedVolume, TimeMachineBackupsAreRecognisedByTheirRootItems)
{
    struct Case {
        std::vector<std::string> items;
        bool expected;
    };
    // In the mixed row nothing may match: "Mac.BACKUP" differs in case from the ".backup" ending,
    // and "backup" has no dot before it.
    const Case cases[] = {
        {{"Backups.backupdb"}, true},
        {{"backup_manifest.plist"}, true},
        {{"2024-05-01-101010.inprogress"}, true},
        {{"2024-04-30-090000.previous"}, true},
        {{"Mac.backup"}, true},
        {{"Mac.BACKUP", "notes.txt", "backup"}, false},
        {{}, false},
    };
    // A new tree for each case keeps one case's items from being found in the next.
    for (const Case& c : cases) {
        FixtureTree tree;
        // A name without a dot becomes a folder by writing a file "x" into it; the others become
        // empty files.
        for (const auto& item : c.items)
            tree.write("volume/" + item + (item.find('.') == std::string::npos ? "/x" : ""), "");
        // The row without items writes nothing, so the folder has to be made here for it to be an
        // empty volume rather than a missing one.
        std::filesystem::create_directories(tree.path() + "/volume");
        EXPECT_EQ(MountedVolume::isTimeMachineVolume(tree.path() + "/volume"), c.expected)
            << (c.items.empty() ? "(empty)" : c.items.front());
    }
    // A folder that cannot be listed counts as having no marker.
    EXPECT_FALSE(MountedVolume::isTimeMachineVolume("/nonexistent/volume"));
}

TEST(MountedVolume, ATimeMachineMarkerOnAMountedVolume)
{
    Machine machine;
    // The marker lies below the fixture's own folder while describe gets the plain mount point, so
    // it is found only if the probe looks the path up inside the tree.
    machine.tree.write("media/u/EOS_DIGITAL/Backups.backupdb/Mac/x", "");
    const auto v = MountedVolume::describe("/media/u/EOS_DIGITAL", machine.probe);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->isTimeMachine);
}

} // namespace

namespace {

// States brands and kinds outright. The table test above computes them with the same functions
// that MountedVolume offers, so it would not notice a wrong rule.
TEST(MountedVolume, BrandsAndKindsOfTheFixtureDevices)
{
    Machine machine;
    struct Case {
        const char* mountPoint;
        std::optional<Manufacturer> manufacturer;
        std::optional<DriveKind> kind;
    };
    // The encrypted volume gets its brand from the USB disk beneath it. The disk image has neither
    // brand nor kind, and the card has a guessed kind but no brand.
    const Case cases[] = {
        {"/media/u/T7 Shield", Manufacturer::samsung, DriveKind::ssd},
        {"/media/u/WD Elements", Manufacturer::westernDigital, DriveKind::hdd},
        {"/media/u/Secret", Manufacturer::sandisk, DriveKind::ssd},
        {"/media/u/EOS_DIGITAL", std::nullopt, DriveKind::ssd}, // a removable medium without a stated kind
        {"/media/u/Installer", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = MountedVolume::describe(c.mountPoint, machine.probe);
        // Stops the test when a volume is not described, before the optional is dereferenced.
        ASSERT_TRUE(v) << c.mountPoint;
        EXPECT_EQ(v->manufacturer, c.manufacturer) << c.mountPoint;
        EXPECT_EQ(v->detectedKind, c.kind) << c.mountPoint;
    }
}

} // namespace

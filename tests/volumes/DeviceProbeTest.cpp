/*
 * Checks what is learned about disks and partitions from a made-up tree of sysfs, udev and /dev
 * entries, so that no real hardware is needed. A test writes entries into a FixtureTree and then
 * asks the FixtureProbe built on it for a device's identity, its hardware facts or the mounted
 * volumes. Entries can be added between two questions to the same probe, and the next answer
 * reflects them. The last tests call the file system naming and the udev text decoding directly,
 * without a tree.
 */
#include "ProbeFixture.h"

#include "platform/FileSystemNames.h"
#include "platform/UdevDatabase.h"

#include <gtest/gtest.h>

namespace {

// The USB device 2-1 is an ancestor of the disk, and its attributes are written there, so the
// probe has to climb this path to find the vendor id.
const std::string disk = "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host4/target4:0:0/4:0:0:0/block/sdb";

// A USB disk sdb (8:16) with one partition sdb1 (8:17); udev and mountinfo entries refer to the
// partition by that number pair. The tree is declared before the probe because members are built
// in that order and the probe needs it.
struct OneDisk {
    FixtureTree tree;
    FixtureProbe probe{tree};
    OneDisk()
    {
        tree.attributes("pci0000:00/0000:00:14.0/usb2/2-1", {{"idVendor", "04e8\n"}});
        tree.blockDevice(disk, 8, 16);
        tree.blockDevice(disk + "/sdb1", 8, 17, true);
    }
};

// Sources are added from the weakest to the strongest: superblock, by-label link, udev. After each
// step the stronger source wins for the facts it has, and the others keep their earlier answer.
TEST(DeviceProbe, EachIdentityFactFallsToTheNextSource)
{
    OneDisk d;
    d.probe.superblocks["sdb1"] = {"sb-uuid", "sb label", "exfat", "1.0"};
    EXPECT_EQ(d.probe.identity("sdb1").uuid, "sb-uuid");
    EXPECT_EQ(d.probe.identity("sdb1").label, "sb label");

    d.tree.link("dev/disk/by-label/Link\\x20Label", "../../sdb1");
    // A decoy for another partition: a link counts by the device it points to, so "Other" must not
    // become the label of sdb1.
    d.tree.link("dev/disk/by-label/Other", "../../sdc1");
    auto id = d.probe.identity("sdb1");
    EXPECT_EQ(id.label, "Link Label");
    EXPECT_EQ(id.uuid, "sb-uuid");
    EXPECT_EQ(id.type, "exfat");

    // This entry has no label, so the one from the link stays although udev now gives the uuid,
    // the type and the version.
    d.tree.udev(8, 17, {{"ID_FS_UUID", "udev-uuid"}, {"ID_FS_TYPE", "vfat"}, {"ID_FS_VERSION", "FAT32"}});
    id = d.probe.identity("sdb1");
    EXPECT_EQ(id.uuid, "udev-uuid");
    EXPECT_EQ(id.label, "Link Label");
    EXPECT_EQ(id.type, "vfat");
    EXPECT_EQ(id.version, "FAT32");

    // A label with bytes udev escapes comes back as those bytes, whatever the plain label says.
    d.tree.udev(8, 17, {{"ID_FS_UUID", "udev-uuid"}, {"ID_FS_LABEL_ENC", "Fotos\\x2f2024\\xc3\\xa9 \\x5c"},
                        {"ID_FS_LABEL", "Fotos_2024__"}});
    // \x2f becomes a slash, \xc3\xa9 the two UTF-8 bytes of one letter and \x5c a backslash. The
    // udev label now also wins over the link.
    EXPECT_EQ(d.probe.identity("sdb1").label, "Fotos/2024\xc3\xa9 \\");
}

// Names that are paths give empty facts just like an unknown device, even "../sdb1", although sdb1
// is in the tree.
TEST(DeviceProbe, UnknownDevicesGiveNoFacts)
{
    OneDisk d;
    for (const char* name : {"sdz1", "", "..", "../sdb1", "."}) {
        EXPECT_EQ(d.probe.identity(name).uuid, "") << name;
        EXPECT_EQ(d.probe.device(name).diskName, "") << name;
        EXPECT_FALSE(d.probe.device(name).interconnect) << name;
    }
}

TEST(DeviceProbe, MediumKindFromRotationRateThenRotationalFlag)
{
    struct Case {
        std::optional<unsigned> rate; // none: no characteristics page
        const char* rotational;
        std::optional<DriveKind> expected;
    };
    // A flag of 0 is enough for ssd, but 1 alone proves nothing because it is also the kernel's
    // default. That is why hdd is expected only where a page gives a rate from 0x0401 to 0xFFFE.
    const Case cases[] = {
        {1, "1\n", DriveKind::ssd},         // the page wins over the kernel's default
        {5400, "0\n", DriveKind::hdd},      // and over the flag
        {0x0401, "1\n", DriveKind::hdd},    // the lowest rate
        {0xFFFE, "1\n", DriveKind::hdd},    // the highest rate
        {0, "0\n", DriveKind::ssd},         // rate not reported: the flag decides
        {0xFFFF, "1\n", std::nullopt},      // reserved rate, default flag
        {0x0400, "1\n", std::nullopt},      // reserved rate
        {std::nullopt, "1\n", std::nullopt}, // a bridge that tells nothing
        {std::nullopt, "0\n", DriveKind::ssd},
        {std::nullopt, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new tree for each case, since a page or flag written for one would still be there for
        // the next.
        OneDisk d;
        if (c.rate)
            d.tree.write("sys/devices/" + disk + "/device/vpd_pgb1", rotationRatePage(*c.rate));
        if (c.rotational)
            d.tree.write("sys/devices/" + disk + "/queue/rotational", c.rotational);
        // The question is about the partition while the files were written for the disk, so the
        // probe must go from sdb1 to sdb.
        EXPECT_EQ(d.probe.device("sdb1").mediumKind, c.expected)
            << (c.rate ? std::to_string(*c.rate) : "no page") << " / " << (c.rotational ? c.rotational : "none");
    }
}

TEST(DeviceProbe, ShortCharacteristicsPageIsIgnored)
{
    OneDisk d;
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end. Three bytes stop short of the rotation rate, so the flag is left to decide, and 1
    // leaves the kind unknown.
    d.tree.write("sys/devices/" + disk + "/device/vpd_pgb1", std::string("\0\xb1\0", 3));
    d.tree.write("sys/devices/" + disk + "/queue/rotational", "1\n");
    EXPECT_EQ(d.probe.device("sdb1").mediumKind, std::nullopt);
}

TEST(DeviceProbe, SysfsValuesLoseTheirNewline)
{
    OneDisk d;
    // Only the newline goes from the USB texts, so " Drive 9 " keeps its spaces, whereas the
    // padding after the vendor "ACME" is dropped too.
    d.tree.attributes("pci0000:00/0000:00:14.0/usb2/2-1", {{"manufacturer", "Acme\n"}, {"product", " Drive 9 \n"}});
    d.tree.attributes(disk, {{"removable", "1\n"}, {"device/vendor", "ACME    \n"}, {"device/model", "X9\n"}});
    const auto facts = d.probe.device("sdb1");
    EXPECT_EQ(facts.diskName, "sdb");
    EXPECT_TRUE(facts.removable);
    EXPECT_EQ(facts.vendor, "ACME");
    EXPECT_EQ(facts.model, "X9");
    EXPECT_EQ(facts.usbManufacturer, "Acme");
    EXPECT_EQ(facts.usbProduct, " Drive 9 ");
    EXPECT_EQ(facts.usbVendorId, 0x04e8);
    EXPECT_EQ(facts.interconnect, "USB");
}

TEST(DeviceProbe, AMalformedUsbVendorIdIsNoId)
{
    // OneDisk is not used here because it already writes a valid vendor id. The malformed one
    // costs just the id: the disk is still seen as USB.
    FixtureTree tree;
    FixtureProbe probe(tree);
    tree.attributes("pci0000:00/0000:00:14.0/usb2/2-1", {{"idVendor", "zz12\n"}});
    tree.blockDevice(disk, 8, 16);
    EXPECT_EQ(probe.device("sdb").usbVendorId, std::nullopt);
    EXPECT_EQ(probe.device("sdb").interconnect, "USB");
}

TEST(DeviceProbe, NoMountTableMeansNoVolumes)
{
    FixtureTree tree;
    FixtureProbe probe(tree);
    EXPECT_TRUE(probe.volumes().empty());
}

TEST(DeviceProbe, MountPointsWithEscapedCharacters)
{
    OneDisk d;
    // mountinfo writes special characters as a backslash and three octal digits: \011 is 9, a tab,
    // and \134 is 92, a backslash.
    d.tree.mountinfo("40 1 8:17 / /media/u/Tab\\011and\\134slash rw - exfat /dev/sdb1 rw");
    const auto volumes = d.probe.volumes();
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].mountPoint, "/media/u/Tab\tand\\slash");
    EXPECT_EQ(volumes[0].source, "/dev/sdb1");
    EXPECT_EQ(volumes[0].fsType, "exfat");
}

TEST(FileSystemNames, FixedNamesByTypeAndVersion)
{
    struct Case {
        const char* type;
        const char* version;
        const char* expected;
    };
    // The version matters for vfat, which is plain "FAT" without one, but not for exfat or ext4. A
    // type with no special spelling, such as nilfs2, comes back as it is.
    const Case cases[] = {
        {"vfat", "FAT32", "FAT32"}, {"vfat", "FAT16", "FAT16"}, {"vfat", "", "FAT"},     {"exfat", "1.0", "exFAT"},
        {"ntfs", "", "NTFS"},       {"ntfs3", "", "NTFS"},      {"ext4", "1.0", "ext4"}, {"btrfs", "", "Btrfs"},
        {"hfsplus", "", "Mac OS Extended"}, {"apfs", "", "APFS"}, {"xfs", "", "XFS"},   {"nilfs2", "", "nilfs2"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileSystemDescription(c.type, c.version), c.expected) << c.type << "/" << c.version;
}

TEST(UdevDatabase, DecodesEscapedBytesOnly)
{
    EXPECT_EQ(decodeUdevText("My\\x20Disk"), "My Disk");
    EXPECT_EQ(decodeUdevText("\\x2F\\x2e"), "/.");
    // An escape needs two hex digits, in either case. "\xZZ" has none and "\x2" ends too early, so
    // both stay in the text unchanged.
    EXPECT_EQ(decodeUdevText("bad\\xZZ end\\x2"), "bad\\xZZ end\\x2");
    EXPECT_EQ(decodeUdevText(""), "");
}

} // namespace

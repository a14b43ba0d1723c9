/*
 * Turns a file system's type into a display name through a fixed table, with FAT told apart by its
 * version.
 */
#include "platform/FileSystemNames.h"

#include <array>
#include <utility>

std::string fileSystemDescription(std::string_view type, std::string_view version)
{
    if (type == "vfat" || type == "msdos") {
        // The version is compared exactly; with none of these three the name is plain "FAT".
        if (version == "FAT32" || version == "FAT16" || version == "FAT12")
            return std::string(version);
        return "FAT";
    }
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> names{{
        {"exfat", "exFAT"},
        {"ntfs", "NTFS"},
        {"ntfs3", "NTFS"},
        {"ext2", "ext2"},
        {"ext3", "ext3"},
        {"ext4", "ext4"},
        {"btrfs", "Btrfs"},
        {"xfs", "XFS"},
        {"f2fs", "F2FS"},
        {"hfsplus", "Mac OS Extended"},
        {"hfs", "Mac OS Standard"},
        {"apfs", "APFS"},
        {"iso9660", "ISO 9660"},
        {"udf", "UDF"},
        {"zfs", "ZFS"},
        {"squashfs", "SquashFS"},
    }};
    for (const auto& [key, name] : names) {
        if (key == type)
            return std::string(name);
    }
    // A type outside the table comes back unchanged rather than as an error.
    return std::string(type);
}

#pragma once

#include <string>
#include <vector>

// One line of the kernel's mount table.
struct MountTableEntry {
    std::string target; // the mount point
    std::string source;
    std::string fsType;
    std::string root; // the folder of the file system that is mounted; "/" unless a subfolder was bound
    unsigned major = 0;
    unsigned minor = 0;
};

// Parses a mountinfo file; an unreadable file gives an empty table.
std::vector<MountTableEntry> readMountTable(const std::string& mountinfoPath);

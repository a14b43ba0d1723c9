#pragma once

#include "volumes/MountedVolume.h"

#include <string>

// A generated tree described as the one drive the scan benchmarks add.
inline MountedVolume benchVolume(const std::string& tree)
{
    MountedVolume volume;
    volume.url = tree;
    volume.uuid = "bench";
    volume.name = "Bench";
    volume.filesystem = "ext4";
    return volume;
}

#pragma once

#include "volumes/MountedVolume.h"

#include <optional>
#include <string>

// A generated tree described as the one drive the scan benchmarks add; without a kind it counts
// as solid state, as a volume that tells nothing does.
inline MountedVolume benchVolume(const std::string& tree, std::optional<DriveKind> kind = std::nullopt)
{
    MountedVolume volume;
    volume.detectedKind = kind;
    volume.url = tree;
    volume.uuid = "bench";
    volume.name = "Bench";
    volume.filesystem = "ext4";
    return volume;
}

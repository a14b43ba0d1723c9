#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

// Which drive's names are read first when several wait: the ones people search, that is the
// drives connected now, then the most recently scanned. Ties keep the drives' id order.
struct NameLoadCandidate {
    int64_t driveId = 0;
    // Seconds since 1970; absent for a drive never scanned.
    std::optional<double> lastScanAt;
};

std::vector<int64_t> nameLoadOrder(std::vector<NameLoadCandidate> candidates, const std::set<int64_t>& connected);

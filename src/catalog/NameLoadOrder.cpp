/*
 * Sorts the candidates by a three-part key and returns only their drive ids.
 */
#include "catalog/NameLoadOrder.h"

#include <algorithm>
#include <tuple>

std::vector<int64_t> nameLoadOrder(std::vector<NameLoadCandidate> candidates, const std::set<int64_t>& connected)
{
    const auto key = [&](const NameLoadCandidate& c) {
        // False sorts before true, so connected drives lead; negating the time puts later scans
        // first, and a drive never scanned gets 1e300, after them.
        return std::make_tuple(!connected.contains(c.driveId), -c.lastScanAt.value_or(-1e300), c.driveId);
    };
    std::sort(candidates.begin(), candidates.end(),
              [&](const NameLoadCandidate& a, const NameLoadCandidate& b) { return key(a) < key(b); });
    std::vector<int64_t> order;
    order.reserve(candidates.size());
    for (const NameLoadCandidate& c : candidates)
        order.push_back(c.driveId);
    return order;
}

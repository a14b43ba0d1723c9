#pragma once

#include "catalog/ContentHash.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ContentHash {

// Marks a row without a parent row among the drive's rows (a root row).
inline constexpr uint32_t noParentRow = UINT32_MAX;

// Every folder row's content signature, 0 for the other rows and for rows that no root reaches
// (a parent cycle, or the children of a file, in a damaged catalog). `parent` gives each row's
// parent row or noParentRow; `isDir(row)` and `size(row)` the row's type and size.
//
// A scanned drive writes every folder before what it holds, so one pass from the last row to
// the first finishes each row after all its children and adds it to its parent. Any other
// shape goes bottom-up from the roots with an explicit stack, so any depth of folders is fine:
// a folder is expanded once (its children pushed above it) and finished when it comes up
// again, after them. Both give the same values.
template <typename IsDir, typename Size>
std::vector<uint64_t> signatures(const std::vector<uint32_t>& parent, const std::vector<uint64_t>& nameHashes,
                                 const IsDir& isDir, const Size& size)
{
    const std::size_t n = parent.size();
    std::vector<uint64_t> signature(n, 0);

    bool parentsFirst = true;
    for (std::size_t row = 0; row < n && parentsFirst; ++row)
        parentsFirst = parent[row] == noParentRow || (parent[row] < row && isDir(parent[row]));
    if (parentsFirst) {
        // A folder's signature holds the sum of its children's node hashes until it is finished.
        std::vector<uint32_t> children(n, 0);
        for (std::size_t row = n; row-- > 0;) {
            uint64_t node;
            if (isDir(row)) {
                signature[row] = folderSignature(signature[row], children[row]);
                node = folderNode(nameHashes[row], signature[row]);
            } else {
                node = fileNode(nameHashes[row], size(row));
            }
            if (parent[row] != noParentRow) {
                signature[parent[row]] += node;
                ++children[parent[row]];
            }
        }
        return signature;
    }

    // Children of row p: childList[childOffsets[p] .. childOffsets[p + 1]), in ascending row order.
    std::vector<uint32_t> childOffsets(n + 1, 0);
    for (std::size_t row = 0; row < n; ++row) {
        if (parent[row] != noParentRow)
            ++childOffsets[parent[row] + 1];
    }
    for (std::size_t p = 0; p < n; ++p)
        childOffsets[p + 1] += childOffsets[p];
    std::vector<uint32_t> childList(childOffsets[n]);
    {
        std::vector<uint32_t> cursor(childOffsets.begin(), childOffsets.end() - 1);
        for (std::size_t row = 0; row < n; ++row) {
            if (parent[row] != noParentRow)
                childList[cursor[parent[row]]++] = uint32_t(row);
        }
    }
    std::vector<uint64_t> node(n, 0);
    struct Step {
        uint32_t row;
        bool expanded;
    };
    std::vector<Step> stack;
    for (std::size_t row = 0; row < n; ++row) {
        if (parent[row] == noParentRow)
            stack.push_back({uint32_t(row), false});
    }
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        const uint32_t row = step.row;
        if (isDir(row) && !step.expanded) {
            stack.push_back({row, true});
            for (uint32_t c = childOffsets[row]; c < childOffsets[row + 1]; ++c)
                stack.push_back({childList[c], false});
            continue;
        }
        if (isDir(row)) {
            uint64_t sum = 0;
            for (uint32_t c = childOffsets[row]; c < childOffsets[row + 1]; ++c)
                sum += node[childList[c]];
            signature[row] = folderSignature(sum, childOffsets[row + 1] - childOffsets[row]);
            node[row] = folderNode(nameHashes[row], signature[row]);
        } else {
            node[row] = fileNode(nameHashes[row], size(row));
        }
    }
    return signature;
}

} // namespace ContentHash

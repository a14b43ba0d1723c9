#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The path below a volume root of a folder, from each folder's parent and name: the root's path
// is empty, a folder A below it has "A", a folder B in A has "A/B". A folder the lookup does not
// know ends the chain as the root does. Walked upwards in a loop: a chain may be deeper than any
// stack, and a damaged catalog may hold a parent cycle, which ends at the first folder met twice.
// Nothing is kept between calls, so a listing of a hundred thousand folders holds no second set
// of their paths, and a folder's path never depends on which were asked for before.
struct FolderEntry {
    std::optional<int64_t> parentId;
    std::string_view name;
};
// The folder with this id; absent when there is none (or the id is no folder's). The name must
// stay valid for the whole call.
using FolderLookup = std::function<std::optional<FolderEntry>(int64_t id)>;

std::string folderPath(int64_t folderId, const FolderLookup& lookup);

/*
 * Builds a folder's path by following parent ids upwards through the caller's lookup, then joining
 * the collected names in reverse.
 */
#include "catalog/FolderPaths.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

std::string folderPath(int64_t folderId, const FolderLookup& lookup)
{
    // Chains are a few folders deep: a short list answers "met before?" until one is not.
    constexpr std::size_t listed = 64;
    std::vector<int64_t> met;
    std::unordered_set<int64_t> metMany;
    std::vector<std::string_view> names;
    for (int64_t id = folderId;;) {
        const bool seen = met.size() < listed ? std::find(met.begin(), met.end(), id) != met.end()
                                              : !metMany.insert(id).second;
        if (seen)
            break;
        if (met.size() < listed) {
            met.push_back(id);
            // From here on only the set is asked, so it takes over all ids met so far; otherwise a
            // cycle back to one of them would be noticed later.
            if (met.size() == listed)
                metMany.insert(met.begin(), met.end());
        }
        const std::optional<FolderEntry> folder = lookup(id);
        if (!folder || !folder->parentId)
            break;
        names.push_back(folder->name);
        id = *folder->parentId;
    }
    std::string path;
    // Names were collected from the folder upwards: "B", "A" becomes "A/B".
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!path.empty())
            path += '/';
        path += *name;
    }
    return path;
}

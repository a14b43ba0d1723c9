#include "thumbnails/ThumbnailPlan.h"

#include "thumbnails/PathComponents.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace ThumbnailPlan {

std::optional<std::string> orphanKey(int64_t size, double mtime)
{
    const double seconds = std::trunc(mtime);
    // 2^63 is exactly representable; anything at or beyond it (or a NaN) has no int64 form.
    constexpr double limit = 9223372036854775808.0;
    if (!(seconds >= -limit && seconds < limit))
        return std::nullopt;
    return std::to_string(size) + '|' + std::to_string(static_cast<int64_t>(seconds));
}

Result make(const std::map<std::string, StoredThumbnail>& stored, const std::vector<MediaFile>& files, int px)
{
    Result result;
    std::set<std::string> seen;
    std::vector<const MediaFile*> newFiles;

    for (const MediaFile& file : files) {
        const auto row = stored.find(file.path);
        if (row == stored.end()) {
            newFiles.push_back(&file);
            continue;
        }
        seen.insert(file.path);
        const StoredThumbnail& s = row->second;
        if (s.size == file.size && std::abs(s.mtime - file.mtime) < 1.0 && s.px == px)
            ++result.upToDate;
        else
            result.work.push_back(file);
    }

    // The map is visited in path order, so among candidates of one key the first is the same on
    // every run.
    std::unordered_map<std::string, std::vector<std::string>> orphans;
    for (const auto& [path, row] : stored) {
        if (seen.contains(path))
            continue;
        if (auto key = orphanKey(row.size, row.mtime))
            orphans[*key].push_back(path);
    }

    for (const MediaFile* file : newFiles) {
        const auto key = orphanKey(file->size, file->mtime);
        const auto candidates = key ? orphans.find(*key) : orphans.end();
        if (candidates == orphans.end() || candidates->second.empty()) {
            result.work.push_back(*file);
            continue;
        }
        std::vector<std::string>& paths = candidates->second;
        auto chosen = std::find_if(paths.begin(), paths.end(),
                                   [&](const std::string& path) { return lastPathComponent(path) == file->name; });
        if (chosen == paths.end())
            chosen = paths.begin();
        const std::string from = std::move(*chosen);
        paths.erase(chosen);
        seen.insert(from);
        if (stored.at(from).px != px)
            result.work.push_back(*file);
        else
            ++result.upToDate;
        result.moves.push_back({from, file->path});
    }

    for (const auto& [path, row] : stored) {
        if (!seen.contains(path))
            result.deletes.push_back(path);
    }
    // std::string orders by unsigned bytes, whatever the names' encoding.
    std::sort(result.deletes.begin(), result.deletes.end());
    return result;
}

} // namespace ThumbnailPlan

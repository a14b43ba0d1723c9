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

Result make(const std::map<std::string, StoredThumbnail>& stored, const MediaFiles& files, int px)
{
    Result result;
    std::set<std::string> seen;
    // A bit per file rather than a list of the new ones: on a drive's first run every file is new.
    std::vector<bool> isNew(files.size());
    // Room for every file, taken once: only what is written becomes resident.
    result.work.reserve(files.size());

    std::string path;
    for (std::size_t i = 0; i < files.size(); ++i) {
        files.pathAt(i, path);
        const auto row = stored.find(path);
        if (row == stored.end()) {
            isNew[i] = true;
            continue;
        }
        seen.insert(path);
        const StoredThumbnail& s = row->second;
        if (s.size == files.sizeAt(i) && std::abs(s.mtime - files.mtimeAt(i)) < 1.0 && s.px == px)
            ++result.upToDate;
        else
            result.work.push_back(uint32_t(i));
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

    for (uint32_t file = 0; file < isNew.size(); ++file) {
        if (!isNew[file])
            continue;
        const auto key = orphanKey(files.sizeAt(file), files.mtimeAt(file));
        const auto candidates = key ? orphans.find(*key) : orphans.end();
        if (candidates == orphans.end() || candidates->second.empty()) {
            result.work.push_back(file);
            continue;
        }
        std::vector<std::string>& paths = candidates->second;
        auto chosen = std::find_if(paths.begin(), paths.end(), [&](const std::string& orphan) {
            return lastPathComponent(orphan) == files.nameAt(file);
        });
        if (chosen == paths.end())
            chosen = paths.begin();
        const std::string from = std::move(*chosen);
        paths.erase(chosen);
        seen.insert(from);
        if (stored.at(from).px != px)
            result.work.push_back(file);
        else
            ++result.upToDate;
        result.moves.push_back({from, files.pathAt(file)});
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

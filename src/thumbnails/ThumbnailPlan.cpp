#include "thumbnails/ThumbnailPlan.h"

#include "thumbnails/PathComponents.h"
#include "thumbnails/ThumbnailStore.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <unordered_map>

namespace ThumbnailPlan {

namespace {

std::optional<int64_t> wholeSeconds(double mtime)
{
    const double seconds = std::trunc(mtime);
    // 2^63 is exactly representable; anything at or beyond it (or a NaN) has no int64 form.
    constexpr double limit = 9223372036854775808.0;
    if (!(seconds >= -limit && seconds < limit))
        return std::nullopt;
    return static_cast<int64_t>(seconds);
}

// The orphan key as numbers: the text form is the same pair written out.
struct SizeAndSecond {
    int64_t size = 0;
    int64_t seconds = 0;

    friend bool operator==(const SizeAndSecond&, const SizeAndSecond&) = default;
};

struct SizeAndSecondHash {
    std::size_t operator()(const SizeAndSecond& key) const
    {
        return std::hash<int64_t>{}(key.size) * 0x9E3779B97F4A7C15ULL ^ std::hash<int64_t>{}(key.seconds);
    }
};

std::optional<SizeAndSecond> sizeAndSecond(int64_t size, double mtime)
{
    const auto seconds = wholeSeconds(mtime);
    if (!seconds)
        return std::nullopt;
    return SizeAndSecond{size, *seconds};
}

uint64_t pathHash(std::string_view path)
{
    return std::hash<std::string_view>{}(path);
}

} // namespace

std::optional<std::string> orphanKey(int64_t size, double mtime)
{
    const auto seconds = wholeSeconds(mtime);
    if (!seconds)
        return std::nullopt;
    return std::to_string(size) + '|' + std::to_string(*seconds);
}

Planner::Planner(const MediaFiles& files, int px) : m_files(files), m_px(px)
{
    // A file's position plus one must fit in a slot, and `none` stays free.
    if (files.size() >= none)
        throw std::length_error("too many media files for a thumbnail plan");
}

void Planner::indexFiles()
{
    m_indexed = true;
    const uint64_t count = m_files.size();
    m_states.assign((count + 3) / 4, 0);
    if (count == 0)
        return;
    // Nearly nine tenths full: the index is the plan's largest part, and the bits of the hash
    // each slot keeps make a probe cheap, so longer probes cost less than room. A slot stays free.
    m_slots.assign(std::min<uint64_t>(count + count / 8 + 1, UINT32_MAX), 0);
    m_fileBits = std::bit_width(count);
    for (uint32_t i = 0; i < count; ++i) {
        m_files.pathAt(i, m_path);
        index(i, pathHash(m_path));
    }
    std::sort(m_samePath.begin(), m_samePath.end());
}

uint32_t Planner::slotOf(uint64_t hash) const
{
    // The high bits of a multiplicative mix (every bit of the hash reaches them), scaled to the
    // number of slots.
    const uint64_t mixed = (hash * 0x9E3779B97F4A7C15ULL) >> 32;
    return uint32_t((mixed * m_slots.size()) >> 32);
}

Planner::State Planner::stateOf(uint32_t file) const
{
    return State((m_states[file / 4] >> (file % 4 * 2)) & 3);
}

void Planner::setState(uint32_t file, State state)
{
    uint8_t& four = m_states[file / 4];
    four = uint8_t((four & ~(3 << (file % 4 * 2))) | (int(state) << (file % 4 * 2)));
}

uint32_t Planner::tagOf(uint64_t hash) const
{
    const int tagBits = 32 - m_fileBits;
    if (tagBits == 0)
        return 0;
    return uint32_t((uint64_t(uint32_t(hash)) & ((uint64_t(1) << tagBits) - 1)) << m_fileBits);
}

void Planner::index(uint32_t file, uint64_t hash)
{
    const uint32_t fileMask = uint32_t((uint64_t(1) << m_fileBits) - 1);
    const uint32_t tag = tagOf(hash);
    for (uint32_t slot = slotOf(hash);; slot = slot + 1 == m_slots.size() ? 0 : slot + 1) {
        const uint32_t held = m_slots[slot];
        if (held == 0) {
            m_slots[slot] = tag | (file + 1);
            return;
        }
        if ((held & ~fileMask) != tag)
            continue;
        // Only the first file of a path takes a slot.
        const uint32_t first = (held & fileMask) - 1;
        m_files.pathAt(first, m_otherPath);
        if (m_otherPath != m_path)
            continue;
        m_samePath.emplace_back(first, file);
        return;
    }
}

uint32_t Planner::find(std::string_view path, uint64_t hash)
{
    if (m_slots.empty())
        return none;
    const uint32_t fileMask = uint32_t((uint64_t(1) << m_fileBits) - 1);
    const uint32_t tag = tagOf(hash);
    for (uint32_t slot = slotOf(hash);; slot = slot + 1 == m_slots.size() ? 0 : slot + 1) {
        const uint32_t held = m_slots[slot];
        if (held == 0)
            return none;
        if ((held & ~fileMask) != tag)
            continue;
        const uint32_t file = (held & fileMask) - 1;
        m_files.pathAt(file, m_path);
        if (m_path == path)
            return file;
    }
}

void Planner::add(std::string_view path, int64_t size, double mtime, int px)
{
    // Not before the first row: a drive's first run has an empty store, and nothing to look up.
    if (!m_indexed)
        indexFiles();
    const uint32_t file = find(path, pathHash(path));
    if (file == none) {
        m_orphans.push_back({std::string(path), size, mtime, px});
        return;
    }
    if (stateOf(file) != State::fresh)
        return;
    const auto compare = [&](uint32_t listed) {
        const bool upToDate =
            size == m_files.sizeAt(listed) && std::abs(mtime - m_files.mtimeAt(listed)) < 1.0 && px == m_px;
        setState(listed, upToDate ? State::upToDate : State::stale);
        if (upToDate)
            ++m_upToDate;
    };
    compare(file);
    if (m_samePath.empty())
        return;
    for (auto same = std::lower_bound(m_samePath.begin(), m_samePath.end(), std::pair(file, uint32_t(0)));
         same != m_samePath.end() && same->first == file; ++same)
        compare(same->second);
}

Result Planner::finish()
{
    Result result;
    result.upToDate = m_upToDate;
    std::vector<uint32_t>().swap(m_slots);
    std::vector<std::pair<uint32_t, uint32_t>>().swap(m_samePath);
    if (!m_indexed)
        m_states.assign((m_files.size() + 3) / 4, 0);
    const auto count = uint32_t(m_files.size());
    // Room for every file, taken once: only what is written becomes resident.
    result.work.reserve(count);
    for (uint32_t file = 0; file < count; ++file) {
        if (stateOf(file) == State::stale)
            result.work.push_back(file);
    }

    // In byte order, so that among candidates of one key the first is the same on every run;
    // stable, so that of a repeated path the first row stays.
    std::stable_sort(m_orphans.begin(), m_orphans.end(),
                     [](const Orphan& a, const Orphan& b) { return a.path < b.path; });
    m_orphans.erase(std::unique(m_orphans.begin(), m_orphans.end(),
                                [](const Orphan& a, const Orphan& b) { return a.path == b.path; }),
                    m_orphans.end());
    std::unordered_map<SizeAndSecond, std::vector<uint32_t>, SizeAndSecondHash> candidates;
    for (uint32_t orphan = 0; orphan < m_orphans.size(); ++orphan) {
        if (const auto key = sizeAndSecond(m_orphans[orphan].size, m_orphans[orphan].mtime))
            candidates[*key].push_back(orphan);
    }

    std::vector<bool> moved(m_orphans.size());
    for (uint32_t file = 0; file < count; ++file) {
        if (stateOf(file) != State::fresh)
            continue;
        const auto key = candidates.empty() ? std::nullopt : sizeAndSecond(m_files.sizeAt(file), m_files.mtimeAt(file));
        const auto found = key ? candidates.find(*key) : candidates.end();
        if (found == candidates.end() || found->second.empty()) {
            result.work.push_back(file);
            continue;
        }
        std::vector<uint32_t>& orphans = found->second;
        auto chosen = std::find_if(orphans.begin(), orphans.end(), [&](uint32_t orphan) {
            return lastPathComponent(m_orphans[orphan].path) == m_files.nameAt(file);
        });
        if (chosen == orphans.end())
            chosen = orphans.begin();
        Orphan& orphan = m_orphans[*chosen];
        moved[*chosen] = true;
        orphans.erase(chosen);
        if (orphan.px != m_px)
            result.work.push_back(file);
        else
            ++result.upToDate;
        result.moves.push_back({std::move(orphan.path), m_files.pathAt(file)});
    }

    // Already in byte order.
    for (uint32_t orphan = 0; orphan < m_orphans.size(); ++orphan) {
        if (!moved[orphan])
            result.deletes.push_back(std::move(m_orphans[orphan].path));
    }
    m_orphans.clear();
    return result;
}

Result make(const std::map<std::string, StoredThumbnail>& stored, const MediaFiles& files, int px)
{
    Planner planner(files, px);
    for (const auto& [path, row] : stored)
        planner.add(path, row.size, row.mtime, row.px);
    return planner.finish();
}

Result make(ThumbnailStore& store, const MediaFiles& files, int px)
{
    Planner planner(files, px);
    store.forEachRow([&](const ThumbnailStore::RowView& row) { planner.add(row.path, row.size, row.mtime, row.px); });
    return planner.finish();
}

} // namespace ThumbnailPlan

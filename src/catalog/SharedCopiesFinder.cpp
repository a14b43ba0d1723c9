#include "catalog/SharedCopiesFinder.h"

#include "catalog/ComposedName.h"
#include "catalog/ContentSignatures.h"
#include "catalog/Fnv1a.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <unordered_set>

SharedCopiesFinder::SharedCopiesFinder(int64_t minimumSize)
    : m_minimumSize(minimumSize)
{
}

void SharedCopiesFinder::beginDrive(int64_t driveId)
{
    m_driveIds.push_back(driveId);
    m_rows = {};
}

void SharedCopiesFinder::addRow(int64_t id, std::optional<int64_t> parentId, std::string_view name, bool isDir,
                                int64_t size, int64_t itemCount)
{
    if (m_rows.ids.size() >= none - 1)
        throw std::length_error("a drive holds more entries than the shared-copies analysis can index");
    m_rows.ids.push_back(id);
    m_rows.parentIds.push_back(parentId.value_or(noParentId));
    m_rows.sizes.push_back(size);
    m_rows.itemCounts.push_back(itemCount);
    m_rows.nameHashes.push_back(fnv1a64(name));
    m_rows.isDir.push_back(isDir);
    // Only a row of at least the minimum size can become a candidate and need its name again.
    const bool keepName = size >= m_minimumSize;
    m_rows.nameOffsets.push_back(keepName ? m_names.size() : 0);
    m_rows.nameLengths.push_back(keepName ? uint32_t(std::min<std::size_t>(name.size(), UINT32_MAX)) : 0);
    if (keepName)
        m_names.append(name.substr(0, m_rows.nameLengths.back()));
}

// For each row the index of its parent row, `none` when it has no parent id or the parent is
// not among the drive's rows (a root row). The catalog gives a drive's rows by ascending id,
// so the ids are searched as they are; in any other order a sorted copy is searched.
std::vector<uint32_t> SharedCopiesFinder::parentIndices() const
{
    const std::vector<int64_t>& ids = m_rows.ids;
    const std::size_t n = ids.size();
    std::vector<uint32_t> byId;
    if (!std::is_sorted(ids.begin(), ids.end())) {
        byId.resize(n);
        std::iota(byId.begin(), byId.end(), 0u);
        std::sort(byId.begin(), byId.end(), [&](uint32_t a, uint32_t b) { return ids[a] < ids[b]; });
    }
    const auto find = [&](int64_t id) -> uint32_t {
        if (byId.empty()) {
            const auto it = std::lower_bound(ids.begin(), ids.end(), id);
            return it != ids.end() && *it == id ? uint32_t(it - ids.begin()) : none;
        }
        const auto it = std::lower_bound(byId.begin(), byId.end(), id, [&](uint32_t i, int64_t v) { return ids[i] < v; });
        return it != byId.end() && ids[*it] == id ? *it : none;
    };
    std::vector<uint32_t> parents(n, none);
    for (std::size_t i = 0; i < n; ++i) {
        if (m_rows.parentIds[i] != noParentId)
            parents[i] = find(m_rows.parentIds[i]);
    }
    return parents;
}

void SharedCopiesFinder::endDrive()
{
    const uint32_t n = uint32_t(m_rows.ids.size());
    const uint32_t drive = uint32_t(m_driveIds.size() - 1);
    if (n == 0)
        return;

    const std::vector<uint32_t> parent = parentIndices();
    const std::vector<uint64_t> signature = ContentHash::signatures(
        parent, m_rows.nameHashes, [&](std::size_t row) { return bool(m_rows.isDir[row]); },
        [&](std::size_t row) { return m_rows.sizes[row]; });

    for (uint32_t i = 0; i < n; ++i) {
        // The volume root (or any row whose parent is missing) is never a candidate.
        if (parent[i] == none || m_rows.sizes[i] < m_minimumSize)
            continue;
        const bool isDir = m_rows.isDir[i];
        // A folder with no file anywhere below it.
        if (isDir && m_rows.itemCounts[i] < 1)
            continue;
        Instance instance;
        instance.key = isDir ? signature[i] : m_rows.nameHashes[i];
        instance.parentSignature = parent[parent[i]] == none ? 0 : signature[parent[i]];
        instance.id = m_rows.ids[i];
        instance.parentId = m_rows.parentIds[i];
        instance.size = m_rows.sizes[i];
        instance.itemCount = m_rows.itemCounts[i];
        instance.nameOffset = m_rows.nameOffsets[i];
        instance.nameLength = m_rows.nameLengths[i];
        instance.drive = drive & 0x7fffffffu;
        instance.isDir = isDir;
        m_instances.push_back(instance);
    }
    m_rows = {};
}

std::string_view SharedCopiesFinder::nameOf(const Instance& instance) const
{
    return std::string_view(m_names).substr(instance.nameOffset, instance.nameLength);
}

// One place per drive, in drive order: the first instance on that drive.
std::vector<SharedItem::Place> SharedCopiesFinder::places(const std::vector<const Instance*>& group) const
{
    std::vector<SharedItem::Place> result;
    const Instance* previous = nullptr;
    for (const Instance* instance : group) {
        if (previous && previous->drive == instance->drive)
            continue;
        previous = instance;
        // Candidates are never root rows, so each has a parent.
        result.push_back({m_driveIds[instance->drive], instance->id, instance->parentId, {}});
    }
    return result;
}

std::vector<SharedItem> SharedCopiesFinder::items(int64_t limit) const
{
    // Groups: folders by content signature, files by (name hash, size). Instances are sorted by
    // a 64-bit group value, ties by their position, so each group keeps the order in which its
    // instances came (drive order, then row order) and its first instance leads. A run of equal
    // values is then split by the exact key, which a collision of the value cannot merge.
    const auto exactKey = [](const Instance& i) { return std::tuple(bool(i.isDir), i.key, i.isDir ? 0 : i.size); };
    std::vector<std::pair<uint64_t, uint32_t>> order;
    order.reserve(m_instances.size());
    for (uint32_t i = 0; i < m_instances.size(); ++i) {
        const Instance& instance = m_instances[i];
        const uint64_t value = instance.isDir ? instance.key : ContentHash::mix(instance.key ^ ContentHash::fileValue(instance.size));
        order.emplace_back(value, i);
    }
    std::sort(order.begin(), order.end());

    std::vector<std::vector<const Instance*>> folderGroups;
    std::vector<std::vector<const Instance*>> fileGroups;
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin + 1;
        while (end < order.size() && order[end].first == order[begin].first)
            ++end;
        // A lone instance lies on one drive only: most files end here.
        if (end - begin == 1) {
            begin = end;
            continue;
        }
        std::vector<const Instance*> run;
        for (std::size_t k = begin; k < end; ++k)
            run.push_back(&m_instances[order[k].second]);
        while (!run.empty()) {
            std::vector<const Instance*> group;
            std::vector<const Instance*> rest;
            for (const Instance* instance : run)
                (exactKey(*instance) == exactKey(*run.front()) ? group : rest).push_back(instance);
            // Instances on one drive only are no shared copy.
            if (group.front()->drive != group.back()->drive)
                (group.front()->isDir ? folderGroups : fileGroups).push_back(std::move(group));
            run = std::move(rest);
        }
        begin = end;
    }

    std::unordered_set<uint64_t> sharedFolders;
    for (const auto& group : folderGroups)
        sharedFolders.insert(group.front()->key);
    const auto insideSharedFolders = [&](const std::vector<const Instance*>& group) {
        return std::all_of(group.begin(), group.end(),
                           [&](const Instance* i) { return sharedFolders.contains(i->parentSignature); });
    };

    struct Found {
        SharedItem item;
        std::string nameKey;
    };
    std::vector<Found> found;
    for (const auto* groups : {&folderGroups, &fileGroups}) {
        for (const auto& group : *groups) {
            if (insideSharedFolders(group))
                continue;
            const Instance& first = *group.front();
            SharedItem item;
            item.isDir = first.isDir;
            item.name = std::string(nameOf(first));
            item.size = first.size;
            item.itemCount = first.isDir ? first.itemCount : 0;
            item.places = places(group);
            std::string nameKey = ComposedName::sortKey(item.name);
            found.push_back({std::move(item), std::move(nameKey)});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.item.size != b.item.size)
            return a.item.size > b.item.size;
        return a.nameKey < b.nameKey;
    });
    if (int64_t(found.size()) > std::max<int64_t>(limit, 0))
        found.resize(std::size_t(std::max<int64_t>(limit, 0)));

    std::vector<SharedItem> result;
    result.reserve(found.size());
    for (Found& f : found)
        result.push_back(std::move(f.item));
    return result;
}

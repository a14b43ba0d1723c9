/*
 * Lists the wanted media files of one drive from its in-memory index, then fills in their
 * modification times. The constructor makes one pass over the entries, adding files in position
 * order and noting the folder of each. setModified then matches rows to those files through a
 * cursor, and files() works out the folder paths and hands the result over. Times must therefore
 * be set before files(), which empties the listing.
 */
#include "catalog/HeldMediaListing.h"

#include "catalog/FolderPaths.h"
#include "catalog/MediaListing.h"
#include "catalog/NameIndex.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

HeldMediaListing::HeldMediaListing(std::shared_ptr<const NameIndex> names, const std::set<MediaKind>& kinds,
                                   const TypeRegistry& registry)
    : m_names(std::move(names))
    , m_files(m_names)
{
    // A drive holds few distinct identifiers: each is classified once.
    std::vector<std::optional<MediaKind>> kindOfType;
    kindOfType.reserve(m_names->typeNames().size());
    for (const std::string& type : m_names->typeNames()) {
        const std::optional<MediaKind> kind = MediaListing::kindOf(type, registry);
        // An unclassified type and a kind not asked for both become empty, so one test later
        // rejects either.
        kindOfType.push_back(kind && kinds.contains(*kind) ? kind : std::nullopt);
    }
    const auto listedKind = [&](std::size_t k) -> std::optional<MediaKind> {
        const std::size_t type = m_names->typeAt(k);
        // noType is no index into kindOfType, so it is tested before the lookup.
        return type == NameIndex::noType ? std::nullopt : kindOfType[type];
    };

    // Counted first, so that the arrays are taken once at their size.
    std::size_t count = 0;
    // An upper bound: entries without a parent are counted here but skipped below.
    for (std::size_t k = 0; k < m_names->size(); ++k)
        count += listedKind(k).has_value();
    m_files.reserve(count, 0);
    m_isFolder.resize(m_names->size());

    for (std::size_t k = 0; k < m_names->size(); ++k) {
        const std::optional<MediaKind> kind = listedKind(k);
        if (!kind)
            continue;
        const std::optional<int64_t> parentId = m_names->parentIdAt(k);
        if (!parentId)
            continue;
        if (const std::optional<std::size_t> parent = m_names->positionOf(*parentId))
            m_isFolder[*parent] = true;
        else
            m_lostFolders.push_back(*parentId);
        // Rising k keeps the held positions ascending, which the binary search in setModified
        // relies on.
        m_files.addHeld(uint32_t(k), *kind);
    }
}

void HeldMediaListing::setModified(int64_t id, double modified)
{
    const std::optional<std::size_t> position = m_names->positionOf(id);
    if (!position)
        return;
    // The listed file at or after the position, looked for from where the last row left off.
    const auto before = [&](std::size_t i) { return m_files.heldPositionAt(i) < *position; };
    std::size_t at = m_next;
    // The cursor stands if the file at it is not before the position and the one preceding it is.
    // With files at 3, 7 and 9 and the cursor at 1, position 5 needs no search, while position 3
    // does.
    if ((at < m_files.size() && before(at)) || (at > 0 && !before(at - 1))) {
        std::size_t low = 0, high = m_files.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (before(middle))
                low = middle + 1;
            else
                high = middle;
        }
        at = low;
    }
    if (at < m_files.size() && m_files.heldPositionAt(at) == *position) {
        m_files.setMtime(at, modified);
        ++at;
    }
    // Also kept when the row matched no listed file, so the next row starts from here.
    m_next = at;
}

MediaFiles HeldMediaListing::files()
{
    const NameIndex& names = *m_names;
    const FolderLookup lookup = [&names](int64_t id) -> std::optional<FolderEntry> {
        const std::optional<std::size_t> position = names.positionOf(id);
        if (!position || !names.isDirAt(*position))
            return std::nullopt;
        return FolderEntry{names.parentIdAt(*position), names.nameAt(*position)};
    };
    std::vector<int64_t> folderIds = std::exchange(m_lostFolders, {});
    for (std::size_t k = 0; k < m_isFolder.size(); ++k) {
        if (m_isFolder[k])
            folderIds.push_back(names.idAt(k));
    }
    m_isFolder = {};
    // Lost ids were added once per file, and unique only drops neighbours, so equal ids must first
    // be brought together.
    std::sort(folderIds.begin(), folderIds.end());
    folderIds.erase(std::unique(folderIds.begin(), folderIds.end()), folderIds.end());
    // Each path made twice, to be measured and then kept: cheaper than a second set of them.
    std::size_t pathBytes = 0;
    for (const int64_t folderId : folderIds)
        pathBytes += folderPath(folderId, lookup).size();
    m_files.reserveFolders(folderIds.size(), pathBytes);
    for (const int64_t folderId : folderIds)
        m_files.addHeldFolder(folderId, folderPath(folderId, lookup));
    m_next = 0;
    return std::exchange(m_files, MediaFiles(m_names));
}

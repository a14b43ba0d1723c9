/*
 * Gathers a drive's rows and hands out, at the end, the files whose media kind was asked for.
 * Folder rows only fill a lookup by id, while a matching file is stored at once under the number
 * of its parent folder. The last step adds one path per numbered folder in number order, so all
 * rows must have been added before the files are taken.
 */
#include "catalog/MediaListing.h"

#include "catalog/FileCategory.h"
#include "catalog/FolderPaths.h"
#include "platform/TypeRegistry.h"

#include <utility>

MediaListing::MediaListing(std::set<MediaKind> kinds, const TypeRegistry& registry)
    : m_kinds(std::move(kinds))
    , m_registry(registry)
{
}

std::optional<MediaKind> MediaListing::kindOf(std::string_view identifier, const TypeRegistry& registry)
{
    if (identifier.empty())
        return std::nullopt;
    if (registry.isKnown(identifier) && registry.isRawImage(identifier))
        return MediaKind::raw;
    switch (FileCategory::classify(identifier, registry).value()) {
    case FileCategory::images: return MediaKind::photo;
    case FileCategory::videos: return MediaKind::video;
    default: return std::nullopt;
    }
}

// The answer depends on the identifier alone, and a drive holds few distinct ones.
std::optional<MediaKind> MediaListing::memoisedKind(std::string_view identifier)
{
    const std::string key(identifier);
    if (const auto known = m_kindByIdentifier.find(key); known != m_kindByIdentifier.end())
        return known->second;
    const std::optional<MediaKind> kind = kindOf(identifier, m_registry);
    // An identifier that is no media at all is stored too, as an empty kind, so it is not
    // classified again.
    m_kindByIdentifier.emplace(key, kind);
    return kind;
}

void MediaListing::add(int64_t id, std::optional<int64_t> parentId, std::string_view name, bool isDir, int64_t size,
                       double modified, std::string_view identifier)
{
    if (isDir) {
        m_folders.insert_or_assign(id, Folder{parentId, std::string(name)});
        return;
    }
    if (identifier.empty() || m_kinds.empty())
        return;
    const std::optional<MediaKind> kind = memoisedKind(identifier);
    // A file without a parent is dropped even when its kind fits, as there is no folder to number
    // for it.
    if (!kind || !m_kinds.contains(*kind) || !parentId)
        return;
    // A folder met before keeps its number: files with parents 7, 9, 7 get the numbers 0, 1, 0,
    // and m_numbered holds 7, 9.
    const auto [numbered, isNew] = m_numberOfFolder.try_emplace(*parentId, uint32_t(m_numbered.size()));
    if (isNew)
        m_numbered.push_back(*parentId);
    m_files.add(numbered->second, name, size, modified, *kind);
}

void MediaListing::reserve(std::size_t files)
{
    // Names of camera files are short; a longer name costs one copy of the names' bytes.
    constexpr std::size_t nameBytesPerFile = 24;
    m_files.reserve(files, files * nameBytesPerFile);
}

MediaFiles MediaListing::files()
{
    const FolderLookup lookup = [this](int64_t id) -> std::optional<FolderEntry> {
        const auto folder = m_folders.find(id);
        if (folder == m_folders.end())
            return std::nullopt;
        return FolderEntry{folder->second.parentId, folder->second.name};
    };
    for (const int64_t folderId : m_numbered)
        m_files.addFolder(folderPath(folderId, lookup));
    m_numberOfFolder.clear();
    m_numbered.clear();
    m_folders.clear();
    // A fresh MediaFiles takes the old one's place, so folder numbers can start from 0 again; the
    // identifier cache stays, as its answers do not depend on the rows.
    return std::exchange(m_files, MediaFiles());
}

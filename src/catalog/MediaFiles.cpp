/*
 * Stores a media list as parallel arrays and joins a file's path only when it is asked for. A list
 * works in one of two modes, fixed at construction: with m_held set, m_nameStarts holds entry
 * positions and names, sizes and parents come from the index; without it, the list holds them
 * itself. Files and folders must be added with the calls of that mode, since the readers choose
 * their source by m_held alone.
 */
#include "catalog/MediaFiles.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

MediaFiles::MediaFiles(const std::vector<MediaFile>& files)
{
    reserve(files.size(), 0);
    for (const MediaFile& file : files) {
        const std::string_view path = file.path;
        // Cuts the name and the slash before it: "A/B/x.jpg" with a name of 5 bytes keeps 9 - 5 -
        // 1 = 3, "A/B". A path no longer than its name lies in the root.
        const std::string_view folder =
            path.size() > file.name.size() ? path.substr(0, path.size() - file.name.size() - 1) : std::string_view();
        // Compares with the last folder only, so a folder whose files are not adjacent is stored
        // again; paths still come out right.
        if (m_folderPathStarts.empty() || folder != folderPath(m_folderPathStarts.size() - 1))
            addFolder(folder);
        add(uint32_t(m_folderPathStarts.size() - 1), file.name, file.size, file.mtime, file.kind);
    }
}

MediaFiles::MediaFiles(std::shared_ptr<const NameIndex> names)
    : m_held(std::move(names))
{
}

void MediaFiles::reserve(std::size_t files, std::size_t nameBytes)
{
    m_nameStarts.reserve(files);
    if (!m_held) {
        m_folders.reserve(files);
        m_sizes.reserve(files);
    }
    m_mtimes.reserve(files);
    m_kinds.reserve(files);
    m_names.reserve(nameBytes);
}

uint32_t MediaFiles::addFolder(std::string_view path)
{
    m_folderPathStarts.push_back(m_folderPathBytes.size());
    m_folderPathBytes.append(path);
    return uint32_t(m_folderPathStarts.size() - 1);
}

void MediaFiles::add(uint32_t folder, std::string_view name, int64_t size, double mtime, MediaKind kind)
{
    // The offset about to be stored must fit 32 bits; tested before the first push, so a throw
    // leaves the arrays equally long.
    if (m_names.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("media names beyond 4 GiB");
    m_folders.push_back(folder);
    m_nameStarts.push_back(uint32_t(m_names.size()));
    m_names.append(name);
    m_sizes.push_back(size);
    m_mtimes.push_back(mtime);
    m_kinds.push_back(uint8_t(kind.value()));
}

void MediaFiles::addHeld(uint32_t position, MediaKind kind)
{
    m_nameStarts.push_back(position);
    // A placeholder that keeps the arrays in step, as size() counts m_mtimes and setMtime writes
    // to an existing element.
    m_mtimes.push_back(0);
    m_kinds.push_back(uint8_t(kind.value()));
}

// The id and the path get the same index, which is how folderOf's result serves folderPath. Ids
// must arrive in ascending order for its binary search.
void MediaFiles::addHeldFolder(int64_t folderId, std::string_view path)
{
    m_folderIds.push_back(folderId);
    addFolder(path);
}

void MediaFiles::reserveFolders(std::size_t folders, std::size_t pathBytes)
{
    m_folderPathStarts.reserve(folders);
    if (m_held)
        m_folderIds.reserve(folders);
    m_folderPathBytes.reserve(pathBytes);
}

std::string_view MediaFiles::folderPath(std::size_t folder) const
{
    const std::size_t begin = m_folderPathStarts[folder];
    // A folder's path ends where the next begins, the last one at the end of the bytes: starts 0
    // and 3 over 8 bytes give lengths 3 and 5.
    const std::size_t end =
        folder + 1 < m_folderPathStarts.size() ? m_folderPathStarts[folder + 1] : m_folderPathBytes.size();
    return std::string_view(m_folderPathBytes).substr(begin, end - begin);
}

std::size_t MediaFiles::folderOf(std::size_t i) const
{
    if (!m_held)
        return m_folders[i];
    // Every listed file has a parent whose path was added.
    const int64_t parent = *m_held->parentIdAt(m_nameStarts[i]);
    // The search gives the first id not below the parent, so a parent that was never added would
    // yield another folder's index or one past the end.
    return std::size_t(std::lower_bound(m_folderIds.begin(), m_folderIds.end(), parent) - m_folderIds.begin());
}

void MediaFiles::pathAt(std::size_t i, std::string& out) const
{
    const std::string_view folder = folderPath(folderOf(i));
    // Assigning lets a caller's string reuse its room from file to file.
    out.assign(folder);
    if (!folder.empty())
        out += '/';
    out += nameAt(i);
}

std::string MediaFiles::pathAt(std::size_t i) const
{
    std::string path;
    pathAt(i, path);
    return path;
}

MediaFile MediaFiles::at(std::size_t i) const
{
    return {pathAt(i), std::string(nameAt(i)), sizeAt(i), m_mtimes[i], kindAt(i)};
}

std::vector<MediaFile> MediaFiles::whole() const
{
    std::vector<MediaFile> files;
    files.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
        files.push_back(at(i));
    return files;
}

std::size_t MediaFiles::memory() const
{
    return m_names.size() + m_folderPathBytes.size() + m_folderPathStarts.size() * sizeof(std::size_t) +
           m_folderIds.size() * sizeof(int64_t) + m_folders.size() * sizeof(uint32_t) +
           m_sizes.size() * sizeof(int64_t) + size() * (sizeof(uint32_t) + sizeof(double) + sizeof(uint8_t));
}

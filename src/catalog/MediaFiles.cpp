#include "catalog/MediaFiles.h"

#include <limits>
#include <stdexcept>

MediaFiles::MediaFiles(const std::vector<MediaFile>& files)
{
    reserve(files.size(), 0);
    for (const MediaFile& file : files) {
        const std::string_view path = file.path;
        const std::string_view folder =
            path.size() > file.name.size() ? path.substr(0, path.size() - file.name.size() - 1) : std::string_view();
        if (m_folderPaths.empty() || folder != m_folderPaths.back())
            addFolder(std::string(folder));
        add(uint32_t(m_folderPaths.size() - 1), file.name, file.size, file.mtime, file.kind);
    }
}

void MediaFiles::reserve(std::size_t files, std::size_t nameBytes)
{
    m_folders.reserve(files);
    m_nameStarts.reserve(files);
    m_sizes.reserve(files);
    m_mtimes.reserve(files);
    m_kinds.reserve(files);
    m_names.reserve(nameBytes);
}

uint32_t MediaFiles::addFolder(std::string path)
{
    m_folderPaths.push_back(std::move(path));
    return uint32_t(m_folderPaths.size() - 1);
}

void MediaFiles::add(uint32_t folder, std::string_view name, int64_t size, double mtime, MediaKind kind)
{
    if (m_names.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("media names beyond 4 GiB");
    m_folders.push_back(folder);
    m_nameStarts.push_back(uint32_t(m_names.size()));
    m_names.append(name);
    m_sizes.push_back(size);
    m_mtimes.push_back(mtime);
    m_kinds.push_back(uint8_t(kind.value()));
}

void MediaFiles::pathAt(std::size_t i, std::string& out) const
{
    const std::string& folder = m_folderPaths[m_folders[i]];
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
    return {pathAt(i), std::string(nameAt(i)), m_sizes[i], m_mtimes[i], kindAt(i)};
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
    std::size_t bytes = m_names.size() + size() * (sizeof(uint32_t) + sizeof(uint32_t) + sizeof(int64_t) +
                                                   sizeof(double) + sizeof(uint8_t));
    for (const std::string& path : m_folderPaths)
        bytes += sizeof(path) + path.capacity();
    return bytes;
}

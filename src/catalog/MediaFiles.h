#pragma once

#include "catalog/MediaFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A drive's media files in the catalog's order, held compactly: each folder's path once, and per
// file its folder, name, size, time and kind in arrays, so that a file of a drive of two million
// photos costs its name and some thirty bytes rather than a string of its whole path. A file's
// path is its folder's path, a "/" and its name; a file in the root has its name alone.
class MediaFiles {
public:
    MediaFiles() = default;
    // A list given whole; each file's path must end in its name, as the catalog lists them.
    MediaFiles(const std::vector<MediaFile>& files);

    // Room for `files` files and `nameBytes` bytes of names, taken up front so that no array of
    // millions is grown by copying; pages never written are never resident, so a generous guess
    // costs nothing.
    void reserve(std::size_t files, std::size_t nameBytes);
    // A folder's path below the volume root ("" for the root); gives its number for add().
    uint32_t addFolder(std::string path);
    // `folder` is a number addFolder gave or will give: a listing may know a file's folder
    // before its path.
    void add(uint32_t folder, std::string_view name, int64_t size, double mtime, MediaKind kind);

    std::size_t size() const { return m_sizes.size(); }
    bool empty() const { return m_sizes.empty(); }
    // The file at `i` whole, its path joined.
    MediaFile at(std::size_t i) const;
    // The file's path written into `out` (replacing what it held), without a new string each time.
    void pathAt(std::size_t i, std::string& out) const;
    std::string pathAt(std::size_t i) const;
    std::string_view nameAt(std::size_t i) const
    {
        const std::size_t end = i + 1 < m_nameStarts.size() ? m_nameStarts[i + 1] : m_names.size();
        return std::string_view(m_names).substr(m_nameStarts[i], end - m_nameStarts[i]);
    }
    int64_t sizeAt(std::size_t i) const { return m_sizes[i]; }
    double mtimeAt(std::size_t i) const { return m_mtimes[i]; }
    MediaKind kindAt(std::size_t i) const { return MediaKind(MediaKindCase(m_kinds[i])); }

    // Every file whole: for short lists.
    std::vector<MediaFile> whole() const;
    // Bytes written (not merely reserved).
    std::size_t memory() const;

    friend bool operator==(const MediaFiles& a, const MediaFiles& b) { return a.whole() == b.whole(); }

private:
    std::vector<std::string> m_folderPaths;
    std::vector<uint32_t> m_folders;
    std::string m_names;
    // A drive's media names stay far below 4 GiB of bytes; add() throws std::length_error beyond.
    std::vector<uint32_t> m_nameStarts;
    std::vector<int64_t> m_sizes;
    std::vector<double> m_mtimes;
    std::vector<uint8_t> m_kinds;
};

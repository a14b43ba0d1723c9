#pragma once

#include "catalog/MediaFile.h"
#include "catalog/NameIndex.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A drive's media files in the catalog's order, held compactly: each folder's path once, and per
// file its folder, name, size, time and kind in arrays, so that a file of a drive of two million
// photos costs its name and some thirty bytes rather than a string of its whole path. A file's
// path is its folder's path, a "/" and its name; a file in the root has its name alone.
// While the drive's entries are held in memory (NameIndex), a file is its position among them:
// its name, size and folder are read there, and it costs thirteen bytes besides.
class MediaFiles {
public:
    MediaFiles() = default;
    // A list given whole; each file's path must end in its name, as the catalog lists them.
    MediaFiles(const std::vector<MediaFile>& files);
    // Files of the entries held in `names` (addHeld, addHeldFolder).
    explicit MediaFiles(std::shared_ptr<const NameIndex> names);

    // Room for `files` files and `nameBytes` bytes of names, taken up front so that no array of
    // millions is grown by copying; pages never written are never resident, so a generous guess
    // costs nothing.
    void reserve(std::size_t files, std::size_t nameBytes);

    // Files with names of their own. A folder's path below the volume root ("" for the root)
    // gives its number for add(). `folder` is a number addFolder gave or will give: a listing
    // may know a file's folder before its path.
    uint32_t addFolder(std::string_view path);
    void add(uint32_t folder, std::string_view name, int64_t size, double mtime, MediaKind kind);

    // Files of held entries: the entry at `position`, whose time is set later (setMtime), and
    // the path of each folder that holds one, by its entry id, in ascending id order.
    void addHeld(uint32_t position, MediaKind kind);
    void setMtime(std::size_t i, double mtime) { m_mtimes[i] = mtime; }
    void addHeldFolder(int64_t folderId, std::string_view path);
    // Room for `folders` folder paths of `pathBytes` bytes in all.
    void reserveFolders(std::size_t folders, std::size_t pathBytes);

    std::size_t size() const { return m_mtimes.size(); }
    bool empty() const { return m_mtimes.empty(); }
    // The file at `i` whole, its path joined.
    MediaFile at(std::size_t i) const;
    // The file's path written into `out` (replacing what it held), without a new string each time.
    void pathAt(std::size_t i, std::string& out) const;
    std::string pathAt(std::size_t i) const;
    std::string_view nameAt(std::size_t i) const
    {
        if (m_held)
            return m_held->nameAt(m_nameStarts[i]);
        const std::size_t end = i + 1 < m_nameStarts.size() ? m_nameStarts[i + 1] : m_names.size();
        return std::string_view(m_names).substr(m_nameStarts[i], end - m_nameStarts[i]);
    }
    int64_t sizeAt(std::size_t i) const { return m_held ? m_held->sizeAt(m_nameStarts[i]) : m_sizes[i]; }
    double mtimeAt(std::size_t i) const { return m_mtimes[i]; }
    MediaKind kindAt(std::size_t i) const { return MediaKind(MediaKindCase(m_kinds[i])); }
    // The file's position among the held entries.
    uint32_t heldPositionAt(std::size_t i) const { return m_nameStarts[i]; }

    // Every file whole: for short lists.
    std::vector<MediaFile> whole() const;
    // Bytes written (not merely reserved); the held entries not counted.
    std::size_t memory() const;

    friend bool operator==(const MediaFiles& a, const MediaFiles& b) { return a.whole() == b.whole(); }

private:
    std::string_view folderPath(std::size_t folder) const;
    std::size_t folderOf(std::size_t i) const;

    // The drive's entries held in memory, kept as long as files are read from them.
    std::shared_ptr<const NameIndex> m_held;
    // Every folder's path, one after the other.
    std::string m_folderPathBytes;
    std::vector<std::size_t> m_folderPathStarts;
    // Each file's folder; empty with held entries, where a file's folder is found by its parent
    // among m_folderIds (ascending, one per folder path).
    std::vector<uint32_t> m_folders;
    std::vector<int64_t> m_folderIds;
    std::string m_names;
    // Where each name starts in m_names, or with held entries the file's position there. A
    // drive's media names stay far below 4 GiB of bytes; add() throws std::length_error beyond.
    std::vector<uint32_t> m_nameStarts;
    // Empty with held entries.
    std::vector<int64_t> m_sizes;
    std::vector<double> m_mtimes;
    std::vector<uint8_t> m_kinds;
};

#pragma once

#include "catalog/MediaFiles.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TypeRegistry;

// Turns one drive's current entry rows into the media files of the requested kinds, with each
// file's path below the volume root. Rows come in the catalog's order, which the listing keeps;
// a folder may come after the files inside it, so paths are built only at the end, once per
// folder that holds a listed file.
class MediaListing {
public:
    MediaListing(std::set<MediaKind> kinds, const TypeRegistry& registry);

    // The kind of media a type identifier is, if any. Camera RAW is asked of the registry first
    // (it knows the RAW formats its database lacks), so a RAW image is never listed as a photo;
    // otherwise images are photos and videos videos, by the file categories.
    static std::optional<MediaKind> kindOf(std::string_view identifier, const TypeRegistry& registry);

    // One row: `identifier` empty when the catalog has none, `modified` 0 when it has none.
    void add(int64_t id, std::optional<int64_t> parentId, std::string_view name, bool isDir, int64_t size,
             double modified, std::string_view identifier);

    // Room for about `files` files (the drive's file count), taken up front.
    void reserve(std::size_t files);

    // The files in the order their rows were added; the listing is empty afterwards.
    MediaFiles files();

private:
    struct Folder {
        std::optional<int64_t> parentId;
        std::string name;
    };

    std::optional<MediaKind> memoisedKind(std::string_view identifier);

    std::set<MediaKind> m_kinds;
    const TypeRegistry& m_registry;
    std::unordered_map<std::string, std::optional<MediaKind>> m_kindByIdentifier;
    std::unordered_map<int64_t, Folder> m_folders;
    // The folders holding listed files, numbered in the order first met; the files refer to them
    // by number until their paths are known.
    std::unordered_map<int64_t, uint32_t> m_numberOfFolder;
    std::vector<int64_t> m_numbered;
    MediaFiles m_files;
};

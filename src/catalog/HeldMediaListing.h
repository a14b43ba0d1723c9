#pragma once

#include "catalog/MediaFiles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class NameIndex;
class TypeRegistry;

// A drive's media files listed from its entries held in memory, which hold every name, size,
// type and parent already: the files refer to the names there, and only the modification times,
// which are not held, are read from the catalog's rows. Gives what the listing of the rows
// (MediaListing) gives for the same index, in the same order.
class HeldMediaListing {
public:
    HeldMediaListing(std::shared_ptr<const NameIndex> names, const std::set<MediaKind>& kinds,
                     const TypeRegistry& registry);

    // One row of the drive's index: its id and modification time (0 when it has none). Rows may
    // come in any order, those of files not listed included; rows in id order cost no search.
    void setModified(int64_t id, double modified);

    // The files in the order of the entries' positions, that is of their ids; the listing is
    // empty afterwards.
    MediaFiles files();

private:
    std::shared_ptr<const NameIndex> m_names;
    MediaFiles m_files;
    // The folders holding listed files: by their positions, and those whose ids are not among
    // the entries (a damaged catalog; their path is the root's).
    std::vector<bool> m_isFolder;
    std::vector<int64_t> m_lostFolders;
    std::size_t m_next = 0;
};

#include "catalog/Database.h"

#include <exception>

// A scan's names are gathered from the rows its batches write, so the drive's names are complete
// at the moment of its switch instead of being read back from the catalog for seconds afterwards,
// while every search of all drives would read the catalog itself.

void Database::beginScanNames(int64_t driveId, int64_t snapshot, int64_t rootId, const std::string& volumeName)
{
    ScanNames& names = m_scanNames[driveId];
    names = ScanNames{snapshot, rootId, nullptr};
    try {
        // Room for as many entries as the index being replaced; a count that proves wrong is
        // only slower.
        const int64_t expected =
            m_conn->scalar("SELECT file_count + folder_count + 1 FROM drives WHERE id=?", {driveId}).value_or(1);
        names.index = std::make_shared<NameIndex>(NameIndex::Source{driveId, snapshot, rootId, expected});
        names.index->add(rootId, std::nullopt, volumeName, true, 0, 0, std::string_view("public.volume"));
    } catch (const std::exception&) {
        names.index.reset();
    }
}

Database::ScanNames* Database::scanNamesFor(int64_t driveId, int64_t snapshot)
{
    const auto it = m_scanNames.find(driveId);
    if (it == m_scanNames.end() || it->second.snapshot != snapshot || !it->second.index)
        return nullptr;
    return &it->second;
}

void Database::addScanName(ScanNames& names, int64_t id, int64_t parentId, const ScannedEntry& entry)
{
    // Positions must follow the ids; SQLite gives each row a larger one, and names that would
    // break that are not held.
    if (!names.index || id <= names.lastId) {
        names.index.reset();
        return;
    }
    try {
        names.index->add(id, parentId, entry.name, entry.isDir, entry.isDir ? 0 : entry.size, 0,
                         entry.uti ? std::optional<std::string_view>(*entry.uti) : std::nullopt);
        names.lastId = id;
    } catch (const std::exception&) {
        names.index.reset();
    }
}

void Database::setScanFolderTotals(ScanNames& names, int64_t id, FolderTotals totals)
{
    if (names.index && !names.index->setFolderTotals(id, totals.size, totals.itemCount))
        names.index.reset();
}

std::shared_ptr<NameIndex> Database::takeScanNames(int64_t driveId, int64_t snapshot)
{
    return m_queue->sync([&]() -> std::shared_ptr<NameIndex> {
        const auto it = m_scanNames.find(driveId);
        if (it == m_scanNames.end())
            return nullptr;
        std::shared_ptr<NameIndex> index = it->second.snapshot == snapshot ? std::move(it->second.index) : nullptr;
        m_scanNames.erase(it);
        return index;
    });
}

std::shared_ptr<const NameIndex> Database::sealScanNames(std::shared_ptr<NameIndex> names, NameIndex::Source source,
                                                         FolderTotals rootTotals)
{
    if (!names || int64_t(names->size()) != source.entries || names->source().rootId != source.rootId)
        return nullptr;
    try {
        if (!names->setFolderTotals(source.rootId, rootTotals.size, rootTotals.itemCount))
            return nullptr;
        names->setSource(source);
        names->seal();
    } catch (const std::exception&) {
        return nullptr;
    }
    return names;
}

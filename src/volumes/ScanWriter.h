#pragma once

#include "catalog/ScannedEntry.h"

#include <cstdint>
#include <future>
#include <vector>

class Database;

// Hands a scan's items to the catalog in batches, one transaction each, in the order they were
// found. The walk fills the next batch while the previous one is written; at most one batch is
// on its way at a time, so memory stays at two batches whatever the size of the volume.
class ScanWriter {
public:
    static constexpr size_t batchSize = 2000;

    ScanWriter(Database& db, int64_t driveId, int64_t snapshot, int64_t rootId);
    // Waits for the batch on its way (its buffers belong to this object); its error is dropped.
    ~ScanWriter();

    ScanWriter(const ScanWriter&) = delete;
    ScanWriter& operator=(const ScanWriter&) = delete;

    // Takes an item and hands the batch over once it is full. Throws the DBError of the batch
    // written before.
    void add(ScannedEntry entry);
    // Hands over what is left and waits until everything is written. Throws the first DBError.
    void finish();

    // Row ids of the folders by their number, the root's first. Complete after finish().
    const std::vector<int64_t>& folderIds() const { return m_folderIds; }

private:
    void handOver();
    void waitForWritten();

    Database& m_db;
    const int64_t m_driveId;
    const int64_t m_snapshot;
    std::vector<ScannedEntry> m_filling;
    std::vector<ScannedEntry> m_writing;
    std::vector<int64_t> m_folderIds;
    std::future<void> m_written;
};

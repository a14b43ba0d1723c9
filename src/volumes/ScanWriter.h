#pragma once

#include "catalog/ScannedEntry.h"

#include <cstdint>
#include <deque>
#include <future>
#include <vector>

class Database;

// Hands a scan's items to the catalog in batches, one transaction each, in the order they were
// found. The walk fills the next batch while earlier ones are written; a few batches may wait
// on the catalog queue, so that a slow commit (a checkpoint of the log) does not stall the walk,
// and memory stays at a few batches whatever the size of the volume.
class ScanWriter {
public:
    static constexpr size_t batchSize = 2000;
    static constexpr size_t batchesOnTheirWay = 3;

    ScanWriter(Database& db, int64_t driveId, int64_t snapshot, int64_t rootId);
    // Waits for the batches on their way (their buffers belong to this object); errors are dropped.
    ~ScanWriter();

    ScanWriter(const ScanWriter&) = delete;
    ScanWriter& operator=(const ScanWriter&) = delete;

    // Takes an item and hands the batch over once it is full. Throws the DBError of a batch
    // handed over before.
    void add(ScannedEntry entry);
    // Takes the final totals of a folder added before; they are written with the next batch.
    void addFinished(FinishedFolder folder) { m_finishing.push_back(folder); }
    // Hands over what is left and waits until everything is written. Throws the first DBError.
    void finish();

    // Row ids of the folders by their number, the root's first. Complete after finish().
    const std::vector<int64_t>& folderIds() const { return m_folderIds; }

private:
    struct Handed {
        std::vector<ScannedEntry> batch;
        std::vector<FinishedFolder> finished;
        std::future<void> written;
    };

    void handOver();
    void waitForOldest();

    Database& m_db;
    const int64_t m_driveId;
    const int64_t m_snapshot;
    std::vector<ScannedEntry> m_filling;
    std::vector<FinishedFolder> m_finishing;
    // Node-stable: the catalog reads each batch where it lies until its future is ready.
    std::deque<Handed> m_handed;
    std::vector<std::vector<ScannedEntry>> m_spare;
    std::vector<int64_t> m_folderIds;
};

/*
 * Moves scanned items to the catalog through a bounded queue of batches, each with a future for
 * its write. A full batch is handed over, and waiting for the oldest one recycles its buffer and
 * rethrows its error. finish() must be called to write a partly filled batch and to learn of late
 * errors, since the destructor only waits.
 */
#include "volumes/ScanWriter.h"

#include "catalog/Database.h"

ScanWriter::ScanWriter(Database& db, int64_t driveId, int64_t snapshot, int64_t rootId)
    : m_db(db)
    , m_driveId(driveId)
    , m_snapshot(snapshot)
    , m_folderIds{rootId}
{
    m_filling.reserve(batchSize);
}

ScanWriter::~ScanWriter()
{
    for (Handed& handed : m_handed) {
        if (handed.written.valid())
            handed.written.wait();
    }
}

void ScanWriter::add(ScannedEntry entry)
{
    m_filling.push_back(std::move(entry));
    if (m_filling.size() >= batchSize)
        handOver();
}

void ScanWriter::finish()
{
    // Folder totals can be waiting without new items, so a batch with no entries may still be
    // sent.
    if (!m_filling.empty() || !m_finishing.empty())
        handOver();
    while (!m_handed.empty())
        waitForOldest();
}

void ScanWriter::handOver()
{
    if (m_handed.size() >= batchesOnTheirWay)
        waitForOldest();
    Handed& handed = m_handed.emplace_back();
    // Swapped into the queue before the insert, because the catalog reads the batch at that
    // address until its future is ready.
    handed.batch.swap(m_filling);
    handed.finished.swap(m_finishing);
    handed.written = m_db.insertScanBatch(m_driveId, m_snapshot, handed.batch, handed.finished, m_folderIds);
    // Buffers are reserved once and go round, keeping their room.
    if (!m_spare.empty()) {
        m_filling.swap(m_spare.back());
        m_spare.pop_back();
    } else {
        m_filling.reserve(batchSize);
    }
}

void ScanWriter::waitForOldest()
{
    Handed& oldest = m_handed.front();
    // The catalog reads the batch where it lies until it is written.
    oldest.written.wait();
    std::future<void> written = std::move(oldest.written);
    oldest.batch.clear();
    m_spare.push_back(std::move(oldest.batch));
    oldest.finished = {};
    m_handed.pop_front();
    // Comes last because it may throw: by then the batch has left the queue and its buffer is back
    // among the spares.
    written.get();
}

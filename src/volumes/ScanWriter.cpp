#include "volumes/ScanWriter.h"

#include "catalog/Database.h"

ScanWriter::ScanWriter(Database& db, int64_t driveId, int64_t snapshot, int64_t rootId)
    : m_db(db)
    , m_driveId(driveId)
    , m_snapshot(snapshot)
    , m_folderIds{rootId}
{
    // Reserved once; the two buffers trade places at every hand-over and keep their room.
    m_filling.reserve(batchSize);
    m_writing.reserve(batchSize);
}

ScanWriter::~ScanWriter()
{
    if (m_written.valid())
        m_written.wait();
}

void ScanWriter::add(ScannedEntry entry)
{
    m_filling.push_back(std::move(entry));
    if (m_filling.size() >= batchSize)
        handOver();
}

void ScanWriter::finish()
{
    if (!m_filling.empty())
        handOver();
    waitForWritten();
}

void ScanWriter::handOver()
{
    waitForWritten();
    m_writing.swap(m_filling);
    m_filling.clear();
    m_written = m_db.insertScanBatch(m_driveId, m_snapshot, m_writing, m_folderIds);
}

void ScanWriter::waitForWritten()
{
    if (m_written.valid())
        m_written.get();
}

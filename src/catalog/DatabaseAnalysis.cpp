#include "catalog/Database.h"

void Database::openAnalysisConnection()
{
    // Opened once the main connection has set the file up (write-ahead log, schema), so it
    // needs no setup script of its own. Read-only, yet its temporary tables still work: they
    // live in the connection's own temporary database, not in the catalog file.
    m_analysisQueue = std::make_unique<SerialQueue>("Cairnkeeper.analysis");
    // Its reads span the whole archive for work nobody waits on frame by frame (totals, duplicates,
    // shared copies, media to picture), asked for by background tasks that yield to the desktop:
    // on the tasks' terms, so a folder being opened meanwhile keeps the cores.
    m_analysisQueue->sync([priority = m_analysisPriority] { applyBackgroundPriority(priority); });
    m_analysisQueue->sync([&] { m_analysisConn = openCatalogFile(file(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX); });
}

void Database::openReaderConnection()
{
    // Like the analysis connection: opened after the main connection set the file up.
    m_readerQueue = std::make_unique<SerialQueue>("Cairnkeeper.reads");
    m_readerQueue->sync([&] { m_readerConn = openCatalogFile(file(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX); });
}

void Database::openSearchConnection()
{
    // Like the analysis connection, so that what it finds equals what the catalog holds.
    m_searchQueue = std::make_unique<SerialQueue>("Cairnkeeper.search");
    m_searchQueue->sync([&] { m_searchConn = openCatalogFile(file(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX); });
}

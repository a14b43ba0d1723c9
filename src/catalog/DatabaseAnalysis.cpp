#include "catalog/Database.h"

#include <filesystem>

void Database::openAnalysisConnection()
{
    // Opened once the main connection has set the file up (write-ahead log, schema), so it
    // needs no setup script of its own. Read-only, yet its temporary tables still work: they
    // live in the connection's own temporary database, not in the catalog file.
    const std::string file = (std::filesystem::path(m_folder.empty() ? "." : m_folder) / "catalog.sqlite").string();
    m_analysisQueue = std::make_unique<SerialQueue>("Cairnkeeper.analysis");
    m_analysisQueue->sync(
        [&] { m_analysisConn = std::make_unique<Connection>(file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX); });
}

void Database::openReaderConnection()
{
    // Like the analysis connection: opened after the main connection set the file up.
    const std::string file = (std::filesystem::path(m_folder.empty() ? "." : m_folder) / "catalog.sqlite").string();
    m_readerQueue = std::make_unique<SerialQueue>("Cairnkeeper.reads");
    m_readerQueue->sync(
        [&] { m_readerConn = std::make_unique<Connection>(file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX); });
}

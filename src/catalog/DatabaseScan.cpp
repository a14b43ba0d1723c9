#include "catalog/Database.h"

#include <chrono>
#include <exception>
#include <utility>

namespace {

const char* const insertEntrySQL =
    "INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir, size, item_count, created, modified, uti, kind_desc)\n"
    "VALUES(?,?,?,?,?,?,?,?,?,?,?)";

SQLValue dateValue(const std::optional<Date>& date)
{
    return date ? SQLValue(date->secondsSince1970) : SQLValue();
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text)
{
    // Static: the text outlives the step; its bytes are stored as they are, UTF-8 or not.
    sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_STATIC);
}

void bindDate(sqlite3_stmt* statement, int index, const std::optional<Date>& date)
{
    if (date)
        sqlite3_bind_double(statement, index, date->secondsSince1970);
    else
        sqlite3_bind_null(statement, index);
}

// One step of a statement that writes; the statement is reset however it ends.
void step(Connection& conn, sqlite3_stmt* statement)
{
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        DBError error = conn.failure();
        sqlite3_reset(statement);
        throw error;
    }
    sqlite3_reset(statement);
}

// A million rows go through here, so values are bound straight from the records. Writes the
// rows from `from` on until `deadline` has passed, looking at the clock every few rows, and
// gives where it stopped. `written(id, parentId, entry)` follows each row.
template <typename Written>
std::size_t insertRows(Connection& conn, int64_t driveId, int64_t snapshot, const std::vector<ScannedEntry>& batch,
                       std::size_t from, std::chrono::steady_clock::time_point deadline,
                       std::vector<int64_t>& folderIds, Written&& written)
{
    constexpr std::size_t rowsBetweenLooks = 64;
    sqlite3_stmt* statement = conn.prepare(insertEntrySQL);
    sqlite3_bind_int64(statement, 1, driveId);
    sqlite3_bind_int64(statement, 2, snapshot);
    sqlite3_bind_int64(statement, 7, 0);
    std::size_t at = from;
    while (at < batch.size()) {
        const ScannedEntry& entry = batch[at];
        const int64_t parent = entry.folder < folderIds.size() ? folderIds[entry.folder] : folderIds.front();
        sqlite3_bind_int64(statement, 3, parent);
        bindText(statement, 4, entry.name);
        sqlite3_bind_int(statement, 5, entry.isDir ? 1 : 0);
        sqlite3_bind_int64(statement, 6, entry.isDir ? 0 : entry.size);
        bindDate(statement, 8, entry.created);
        bindDate(statement, 9, entry.modified);
        if (entry.uti)
            bindText(statement, 10, *entry.uti);
        else
            sqlite3_bind_null(statement, 10);
        bindText(statement, 11, entry.kindDesc);
        step(conn, statement);
        const int64_t id = conn.lastInsertRowId();
        if (entry.isDir)
            folderIds.push_back(id);
        written(id, parent, entry);
        ++at;
        if ((at - from) % rowsBetweenLooks == 0 && std::chrono::steady_clock::now() >= deadline)
            break;
    }
    sqlite3_clear_bindings(statement);
    return at;
}

const char* const folderTotalsSQL = "UPDATE entries SET size=?, item_count=? WHERE id=?";

void writeFolderTotals(Connection& conn, int64_t id, FolderTotals totals)
{
    sqlite3_stmt* update = conn.prepare(folderTotalsSQL);
    sqlite3_bind_int64(update, 1, totals.size);
    sqlite3_bind_int64(update, 2, totals.itemCount);
    sqlite3_bind_int64(update, 3, id);
    step(conn, update);
}

} // namespace

int64_t Database::nextSnapshot(int64_t driveId)
{
    return m_queue->sync([&] {
        // Marked only once the read succeeded: a scan that fails here never reaches scanEnded,
        // and a mark left behind would keep the start-up clean-up away from the drive.
        const int64_t snapshot = m_conn->scalar("SELECT snapshot FROM drives WHERE id=?", {driveId}).value_or(0) + 1;
        m_scanning.insert(driveId);
        return snapshot;
    });
}

void Database::scanEnded(int64_t driveId)
{
    m_queue->sync([&] {
        if (const auto it = m_scanning.find(driveId); it != m_scanning.end())
            m_scanning.erase(it);
        // Names of a scan that never reached its switch describe nothing.
        if (!m_scanning.contains(driveId))
            m_scanNames.erase(driveId);
    });
}

int64_t Database::insertScanRoot(int64_t driveId, int64_t snapshot, const std::string& volumeName,
                                 std::optional<Date> created, std::optional<Date> modified)
{
    return m_queue->sync([&] {
        m_conn->run(insertEntrySQL, {driveId, snapshot, std::nullopt, volumeName, 1, 0, 0, dateValue(created),
                                     dateValue(modified), "public.volume", "Volume"});
        const int64_t rootId = m_conn->lastInsertRowId();
        beginScanNames(driveId, snapshot, rootId, volumeName);
        return rootId;
    });
}

std::future<void> Database::insertScanBatch(int64_t driveId, int64_t snapshot, const std::vector<ScannedEntry>& batch,
                                            const std::vector<FinishedFolder>& finished,
                                            std::vector<int64_t>& folderIds)
{
    std::future<void> result;
    bool queueWriter = false;
    {
        std::lock_guard lock(m_scanBatchesMutex);
        ScanBatch& handed = m_scanBatches.emplace_back();
        handed.driveId = driveId;
        handed.snapshot = snapshot;
        handed.rows = &batch;
        handed.finished = &finished;
        handed.folderIds = &folderIds;
        result = handed.done.get_future();
        queueWriter = !std::exchange(m_scanWriterQueued, true);
    }
    if (queueWriter) {
        SerialQueue& queue = *m_queue;
        queue.async([this, &queue] { writeScanBatches(queue); });
    }
    return result;
}

void Database::writeScanBatches(SerialQueue& queue)
{
    const auto deadline = std::chrono::steady_clock::now() + m_scanWriteSlice.load();
    for (;;) {
        ScanBatch* batch = nullptr;
        {
            std::lock_guard lock(m_scanBatchesMutex);
            if (m_scanBatches.empty()) {
                m_scanWriterQueued = false;
                return;
            }
            // Elements keep their place while others are appended.
            batch = &m_scanBatches.front();
        }
        bool complete = false;
        std::exception_ptr failure;
        ScanNames* names = scanNamesFor(batch->driveId, batch->snapshot);
        try {
            transaction([&] {
                batch->written =
                    insertRows(*m_conn, batch->driveId, batch->snapshot, *batch->rows, batch->written, deadline,
                               *batch->folderIds, [names](int64_t id, int64_t parentId, const ScannedEntry& entry) {
                                   if (names)
                                       addScanName(*names, id, parentId, entry);
                               });
                if (batch->written < batch->rows->size())
                    return;
                for (const FinishedFolder& folder : *batch->finished) {
                    if (folder.folder < batch->folderIds->size()) {
                        const int64_t id = (*batch->folderIds)[folder.folder];
                        writeFolderTotals(*m_conn, id, folder.totals);
                        if (names)
                            setScanFolderTotals(*names, id, folder.totals);
                    }
                }
                complete = true;
            });
        } catch (...) {
            failure = std::current_exception();
            // Rolled back: the names already gathered stand for rows that are not there.
            if (names)
                names->index.reset();
        }
        if (complete || failure) {
            std::promise<void> done;
            {
                std::lock_guard lock(m_scanBatchesMutex);
                done = std::move(m_scanBatches.front().done);
                m_scanBatches.pop_front();
            }
            if (failure)
                done.set_exception(failure);
            else
                done.set_value();
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // Behind whatever was queued meanwhile; the batches left keep their order. The queue
            // is reached through the reference: while the catalog closes, its pointer is already
            // gone but the queue still runs what it holds.
            std::lock_guard lock(m_scanBatchesMutex);
            if (m_scanBatches.empty()) {
                m_scanWriterQueued = false;
                return;
            }
            queue.async([this, &queue] { writeScanBatches(queue); });
            return;
        }
    }
}

void Database::finishScan(int64_t driveId, int64_t snapshot, const std::vector<int64_t>& folderIds,
                          FolderTotals rootTotals, int64_t fileCount)
{
    // Every batch is written, so the names are complete; sealed here, off the queue.
    const NameIndex::Source source{driveId, snapshot, folderIds.front(), fileCount + int64_t(folderIds.size())};
    std::shared_ptr<const NameIndex> names = sealScanNames(takeScanNames(driveId, snapshot), source, rootTotals);
    m_queue->sync([&] {
        // The drive's names change in one step with its row: from the commit on, a search that
        // reads the new row finds names for it, and one that read the old row still finds the
        // old names until they are replaced right after.
        if (names) {
            std::unique_lock lock(m_namesMutex);
            m_incomingNames[driveId] = names;
        }
        try {
            transaction([&] {
                writeFolderTotals(*m_conn, folderIds.front(), rootTotals);
                m_conn->run("UPDATE drives SET snapshot=?, root_id=?, last_scan_at=?, file_count=?, folder_count=?, "
                            "total_size=?\nWHERE id=?",
                            {snapshot, folderIds.front(), Date::now().secondsSince1970, fileCount,
                             int64_t(folderIds.size()) - 1, rootTotals.size, driveId});
            });
        } catch (...) {
            std::unique_lock lock(m_namesMutex);
            m_incomingNames.erase(driveId);
            throw;
        }
        std::unique_lock lock(m_namesMutex);
        m_incomingNames.erase(driveId);
        // Without names of its own the drive is read from the catalog until a refresh reads them;
        // the old ones would only take memory.
        if (names)
            m_names[driveId] = std::move(names);
        else
            m_names.erase(driveId);
    });
}

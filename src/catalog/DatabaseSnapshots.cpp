#include "catalog/Database.h"

int64_t Database::deleteEntriesChunk(const EntryScope& scope, int rows)
{
    requireQueue();
    m_conn->run(std::string("DELETE FROM entries WHERE id IN (SELECT id FROM entries WHERE ") + scope.condition() +
                    " LIMIT " + std::to_string(rows) + ")",
                scope.values());
    return m_conn->changes();
}

Database::ChunkedDeletion Database::deleteEntriesInChunks(const EntryScope& scope, std::stop_token stop,
                                                          int rowsPerChunk)
{
    for (;;) {
        if (stop.stop_requested())
            return {};
        try {
            if (m_queue->sync([&] { return deleteEntriesChunk(scope, rowsPerChunk); }) == 0)
                return {true, std::nullopt};
        } catch (const DBError& e) {
            return {false, e};
        }
    }
}

void Database::removeStaleSnapshots(std::stop_token stop)
{
    std::vector<std::pair<int64_t, int64_t>> drives;
    try {
        drives = m_queue->sync([&] {
            std::vector<std::pair<int64_t, int64_t>> list;
            m_conn->query("SELECT id, snapshot FROM drives", {},
                          [&](const Row& row) { list.emplace_back(row.int64(0), row.int64(1)); });
            return list;
        });
    } catch (const DBError&) {
    }

    // Two probes rather than one "snapshot<>?": each side is a range the index serves, where
    // "<>" would visit every current row of the drive.
    const auto hasRows = [&](const EntryScope& scope) {
        try {
            return m_queue->sync([&] {
                       return m_conn->scalar(std::string("SELECT 1 FROM entries WHERE ") + scope.condition() + " LIMIT 1",
                                             scope.values());
                   })
                .has_value();
        } catch (const DBError&) {
            return false;
        }
    };
    // Each chunk first checks that the drive is still as it was read: a scan started since then
    // writes rows above the old number that are not stale at all.
    const auto deleteStaleChunk = [&](int64_t driveId, int64_t snapshot, const EntryScope& stale) {
        return m_queue->sync([&]() -> int64_t {
            if (m_scanning.contains(driveId) ||
                m_conn->scalar("SELECT snapshot FROM drives WHERE id=?", {driveId}) != snapshot)
                return 0;
            return deleteEntriesChunk(stale);
        });
    };
    for (const auto& [driveId, snapshot] : drives) {
        for (const EntryScope& stale : {EntryScope::before(driveId, snapshot), EntryScope::after(driveId, snapshot)}) {
            if (!hasRows(stale))
                continue;
            try {
                while (!stop.stop_requested() && deleteStaleChunk(driveId, snapshot, stale) > 0) {
                }
            } catch (const DBError&) {
            }
        }
        if (stop.stop_requested())
            return;
    }
    processPendingDeletes(stop);
}

void Database::deleteDrive(int64_t driveId)
{
    m_queue->sync([&] {
        transaction([&] {
            m_conn->run("INSERT OR IGNORE INTO pending_deletes(drive_id) VALUES(?)", {driveId});
            m_conn->run("DELETE FROM drives WHERE id=?", {driveId});
        });
        // Its names go with the row: nothing searches them any more.
        std::unique_lock lock(m_namesMutex);
        m_names.erase(driveId);
        m_incomingNames.erase(driveId);
    });
}

void Database::processPendingDeletes(std::stop_token stop)
{
    std::vector<int64_t> marked;
    try {
        marked = m_queue->sync([&] {
            std::vector<int64_t> ids;
            m_conn->query("SELECT drive_id FROM pending_deletes", {}, [&](const Row& row) { ids.push_back(row.int64(0)); });
            return ids;
        });
    } catch (const DBError&) {
    }
    for (int64_t driveId : marked) {
        // A mark whose entries are not all gone stays, so a later start finishes the job.
        if (!deleteEntriesInChunks(EntryScope::wholeDrive(driveId), stop))
            continue;
        try {
            m_queue->sync([&] { m_conn->run("DELETE FROM pending_deletes WHERE drive_id=?", {driveId}); });
        } catch (const DBError&) {
        }
    }
}

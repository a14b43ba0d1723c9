#pragma once

#include "catalog/Connection.h"

#include <optional>
#include <string>

// Writes drive and entry rows straight into a catalog file, the way a finished scan leaves
// them, for tests of the readers.
class CatalogRows {
public:
    explicit CatalogRows(const std::string& file)
        : m_conn(file)
    {
    }

    // A drive whose current index is `snapshot`.
    int64_t drive(const std::string& name, const std::string& label = "", int64_t snapshot = 1)
    {
        m_conn.run("INSERT INTO drives(volume_uuid, name, label, kind, added_at, snapshot) VALUES(?, ?, ?, 'ssd', 0, ?)",
                   {"uuid-" + name, name, label, snapshot});
        return m_conn.lastInsertRowId();
    }

    // The drive's root entry, recorded as its root.
    int64_t root(int64_t driveId, int64_t snapshot = 1)
    {
        const int64_t id = entry(driveId, std::nullopt, "Volume", true, snapshot);
        m_conn.run("UPDATE drives SET root_id=? WHERE id=?", {id, driveId});
        return id;
    }

    int64_t folder(int64_t driveId, int64_t parent, const std::string& name, int64_t snapshot = 1)
    {
        return entry(driveId, parent, name, true, snapshot);
    }

    int64_t file(int64_t driveId, int64_t parent, const std::string& name, int64_t snapshot = 1)
    {
        return entry(driveId, parent, name, false, snapshot);
    }

    int64_t entry(int64_t driveId, std::optional<int64_t> parent, const std::string& name, bool isDir,
                  int64_t snapshot = 1)
    {
        m_conn.run("INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir, size) VALUES(?, ?, ?, ?, ?, 10)",
                   {driveId, snapshot, parent, name, isDir});
        return m_conn.lastInsertRowId();
    }

    Connection& connection() { return m_conn; }

private:
    Connection m_conn;
};

#pragma once

#include "catalog/SQLValue.h"

#include <cstdint>
#include <string>
#include <vector>

// A set of a drive's entry rows that is deleted in chunks. Only these fixed conditions exist, so
// no SQL text from elsewhere reaches a deletion; each matches the (drive_id, snapshot) index.
class EntryScope {
public:
    // The rows of one snapshot: a scan's own rows before it starts or after it failed.
    static EntryScope snapshot(int64_t driveId, int64_t snapshot) { return {Kind::equal, driveId, snapshot}; }
    // Rows older than a snapshot: the previous index after a scan switched.
    static EntryScope before(int64_t driveId, int64_t snapshot) { return {Kind::before, driveId, snapshot}; }
    // Rows newer than a snapshot: a scan that never finished.
    static EntryScope after(int64_t driveId, int64_t snapshot) { return {Kind::after, driveId, snapshot}; }
    // Every row of a drive: a removed drive.
    static EntryScope wholeDrive(int64_t driveId) { return {Kind::whole, driveId, 0}; }

    const char* condition() const
    {
        switch (m_kind) {
        case Kind::equal: return "drive_id=? AND snapshot=?";
        case Kind::before: return "drive_id=? AND snapshot<?";
        case Kind::after: return "drive_id=? AND snapshot>?";
        case Kind::whole: return "drive_id=?";
        }
        return "0";
    }

    std::vector<SQLValue> values() const
    {
        if (m_kind == Kind::whole)
            return {m_driveId};
        return {m_driveId, m_snapshot};
    }

private:
    enum class Kind { equal, before, after, whole };
    EntryScope(Kind kind, int64_t driveId, int64_t snapshot)
        : m_kind(kind)
        , m_driveId(driveId)
        , m_snapshot(snapshot)
    {
    }
    Kind m_kind;
    int64_t m_driveId;
    int64_t m_snapshot;
};

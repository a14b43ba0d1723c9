/*
 * Stores how drives are arranged and which volumes are ignored, along with meta values. Writes run
 * on m_queue with m_conn, one after another, while lists are read through readerSync on the
 * connection it provides. Changes that take several statements are wrapped in a transaction, so a
 * failure leaves the former arrangement whole.
 */
#include "catalog/Database.h"

#include "volumes/MountedVolume.h"

std::vector<DriveGroup> Database::groups()
{
    return readerSync([&](Connection& conn) {
        std::vector<DriveGroup> list;
        conn.query("SELECT id, name, sort FROM drive_groups ORDER BY sort, id", {},
                      [&](const Row& row) { list.push_back({row.int64(0), row.text(1), row.int64(2)}); });
        return list;
    });
}

int64_t Database::createGroup(const std::string& name)
{
    return m_queue->sync([&] {
        // Reading the maximum and inserting in one queue block keeps two new groups from getting
        // the same position: after sorts 0, 1 and 2 the next is 3.
        const int64_t last = m_conn->scalar("SELECT MAX(sort) FROM drive_groups").value_or(0);
        m_conn->run("INSERT INTO drive_groups(name, sort) VALUES(?,?)", {name, last + 1});
        return m_conn->lastInsertRowId();
    });
}

void Database::renameGroup(int64_t groupId, const std::string& name)
{
    m_queue->sync([&] { m_conn->run("UPDATE drive_groups SET name=? WHERE id=?", {name, groupId}); });
}

void Database::deleteGroup(int64_t groupId)
{
    m_queue->sync([&] {
        transaction([&] {
            // The group's drives stay in the catalog without a group; committing both statements
            // together leaves none pointing at a deleted one.
            m_conn->run("UPDATE drives SET group_id=NULL WHERE group_id=?", {groupId});
            m_conn->run("DELETE FROM drive_groups WHERE id=?", {groupId});
        });
    });
}

void Database::reorderGroups(const std::vector<int64_t>& groupIds)
{
    m_queue->sync([&] {
        transaction([&] {
            // Ids {7, 3} give group 7 sort 0 and group 3 sort 1. A group left out keeps its old
            // sort and may tie with another; groups() then orders them by id.
            for (std::size_t i = 0; i < groupIds.size(); ++i)
                m_conn->run("UPDATE drive_groups SET sort=? WHERE id=?", {int64_t(i), groupIds[i]});
        });
    });
}

void Database::reorderDrives(const std::vector<int64_t>& driveIds)
{
    // Positions start at 1: drives never reordered keep 0 and so list first.
    m_queue->sync([&] {
        transaction([&] {
            for (std::size_t i = 0; i < driveIds.size(); ++i)
                m_conn->run("UPDATE drives SET sort_index=? WHERE id=?", {int64_t(i + 1), driveIds[i]});
        });
    });
}

void Database::setMetaValue(const std::string& key, const std::string& value)
{
    m_queue->sync([&] { m_conn->run("INSERT OR REPLACE INTO meta(key, value) VALUES(?,?)", {key, value}); });
}

std::vector<std::string> Database::ignoredVolumes()
{
    return readerSync([&](Connection& conn) {
        std::vector<std::string> list;
        // No ORDER BY, so the order of the list is not guaranteed.
        conn.query("SELECT volume_uuid FROM ignored_volumes", {}, [&](const Row& row) { list.push_back(row.text(0)); });
        return list;
    });
}

void Database::ignoreVolume(const MountedVolume& volume)
{
    m_queue->sync([&] {
        m_conn->run("INSERT OR REPLACE INTO ignored_volumes(volume_uuid, name) VALUES(?,?)", {volume.uuid, volume.name});
    });
}

void Database::clearIgnoredVolumes()
{
    m_queue->sync([&] { m_conn->run("DELETE FROM ignored_volumes"); });
}

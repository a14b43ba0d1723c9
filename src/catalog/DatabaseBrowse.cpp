#include "catalog/Database.h"

#include <algorithm>

namespace {

const std::string entryById = std::string("SELECT ") + Database::entryColumns + " FROM entries e WHERE e.id=?";
const std::string entriesByParent = std::string("SELECT ") + Database::entryColumns + " FROM entries e WHERE e.parent_id=?";

std::optional<Date> optionalDate(const Row& row, int column)
{
    if (row.isNull(column))
        return std::nullopt;
    return Date{row.real(column)};
}

} // namespace

Entry Database::readEntry(const Row& row)
{
    Entry e;
    e.id = row.int64(0);
    e.driveId = row.int64(1);
    e.parentId = row.optionalInt64(2);
    e.name = row.text(3);
    e.isDir = row.int64(4) != 0;
    e.size = row.int64(5);
    e.itemCount = row.int64(6);
    e.created = optionalDate(row, 7);
    e.modified = optionalDate(row, 8);
    e.uti = row.optionalText(9);
    e.kindDesc = row.text(10);
    return e;
}

std::optional<Entry> Database::entry(int64_t id)
{
    try {
        return m_queue->sync([&] {
            std::optional<Entry> found;
            m_conn->query(entryById, {id}, [&](const Row& row) {
                if (!found)
                    found = readEntry(row);
            });
            return found;
        });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<Entry> Database::children(int64_t parentId)
{
    try {
        return m_queue->sync([&] {
            std::vector<Entry> list;
            m_conn->query(entriesByParent, {parentId}, [&](const Row& row) { list.push_back(readEntry(row)); });
            return list;
        });
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<Entry> Database::ancestors(int64_t id)
{
    // Collected bottom-up and turned round once; each level is its own block on the queue so a
    // deep walk lets other catalog work run in between. The cap also ends a walk round a parent
    // cycle of a damaged catalog.
    std::vector<Entry> upward;
    std::optional<int64_t> next = id;
    while (next) {
        std::optional<Entry> e = entry(*next);
        if (!e)
            break;
        next = e->parentId;
        upward.push_back(std::move(*e));
        if (upward.size() >= maxAncestors)
            break;
    }
    std::reverse(upward.begin(), upward.end());
    return upward;
}

#include "catalog/Database.h"

#include "catalog/LargeArray.h"
#include "platform/TaskCancelled.h"

#include <algorithm>
#include <exception>
#include <future>

namespace {

const std::string entryById = std::string("SELECT ") + Database::entryColumns + " FROM entries e WHERE e.id=?";
const std::string entriesByParent = std::string("SELECT ") + Database::entryColumns + " FROM entries e WHERE e.parent_id=?";
// These two read the parent's index alone.
const std::string childCount = "SELECT count(*) FROM entries WHERE parent_id=?";
const std::string childIdAt = "SELECT id FROM entries WHERE parent_id=? ORDER BY id LIMIT 1 OFFSET ?";
// The catalog's order of a folder's rows is their ids' (the parent's index holds them by id), so
// the rows below an id and those from it on are the two halves of that order.
const std::string entriesByParentBelow = entriesByParent + " AND e.id<?";
const std::string entriesByParentFrom = entriesByParent + " AND e.id>=?";
// A folder of this many entries is read in two halves side by side.
constexpr std::size_t childrenInHalvesFrom = 20000;
// How often a read of a folder's rows looks whether it is still wanted: rarely enough to cost
// nothing, often enough to end within a few milliseconds.
constexpr std::size_t rowsBetweenStopChecks = 2048;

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

std::vector<Entry> Database::children(int64_t parentId, std::stop_token stop)
{
    try {
        TaskCancelled::throwIfRequested(stop);
        const std::size_t count =
            m_queue->sync([&] { return std::size_t(m_conn->scalar(childCount, {parentId}).value_or(0)); });
        if (count >= childrenInHalvesFrom) {
            if (std::optional<std::vector<Entry>> halves = childrenInHalves(parentId, count, stop))
                return std::move(*halves);
        }
        return m_queue->sync([&] {
            std::vector<Entry> list;
            // Room for every row at once: the rows of a big folder are not moved again and again
            // as the list grows, and their memory comes in large pages. (Rows added since the
            // count only make the list grow.)
            reserveLarge(list, count);
            m_conn->query(entriesByParent, {parentId}, [&](const Row& row) {
                if (list.size() % rowsBetweenStopChecks == 0)
                    TaskCancelled::throwIfRequested(stop);
                list.push_back(readEntry(row));
            });
            return list;
        });
    } catch (const std::exception&) {
        // A failure, or a listing stopped half way: no part of it is given.
        return {};
    }
}

std::optional<std::vector<Entry>> Database::childrenInHalves(int64_t parentId, std::size_t count,
                                                             const std::stop_token& stop)
{
    // The id the upper half starts at is looked up on the catalog queue while the list is made
    // here: tens of megabytes new to the process, whose pages take about as long to come as the
    // look-up's walk through half the folder.
    std::promise<std::optional<int64_t>> middleFound;
    std::future<std::optional<int64_t>> middleFuture = middleFound.get_future();
    m_queue->async([&] {
        try {
            middleFound.set_value(m_conn->scalar(childIdAt, {parentId, int64_t(count / 2)}));
        } catch (...) {
            middleFound.set_exception(std::current_exception());
        }
    });
    // Building the entries costs more than reading the rows, so the two halves are read and built
    // side by side, each on a connection of its own, into their places of one list.
    std::vector<Entry> list;
    try {
        reserveLarge(list, count);
        list.resize(count);
    } catch (...) {
        // The look-up uses this frame.
        middleFuture.wait();
        throw;
    }
    // Rows gone since the count: the folder is read in one go.
    const std::optional<int64_t> found = middleFuture.get();
    if (!found)
        return std::nullopt;
    const int64_t middle = *found;
    const std::size_t half = count / 2;
    // Whether the half's rows exactly filled its places.
    const auto fill = [&](Connection& conn, const std::string& sql, std::size_t from, std::size_t to) {
        std::size_t next = from;
        conn.query(sql, {parentId, middle}, [&](const Row& row) {
            if ((next - from) % rowsBetweenStopChecks == 0)
                TaskCancelled::throwIfRequested(stop);
            if (next < to)
                list[next] = readEntry(row);
            ++next;
        });
        return next == to;
    };
    std::promise<bool> lower;
    std::future<bool> lowerFilled = lower.get_future();
    m_queue->async([&] {
        try {
            lower.set_value(fill(*m_conn, entriesByParentBelow, 0, half));
        } catch (...) {
            lower.set_exception(std::current_exception());
        }
    });
    bool upperFilled = false;
    std::exception_ptr upperFailure;
    try {
        upperFilled = readerSync([&](Connection& conn) { return fill(conn, entriesByParentFrom, half, count); });
    } catch (...) {
        upperFailure = std::current_exception();
    }
    // The lower half uses this frame: it is waited for whatever became of the upper one.
    const bool lowerOk = lowerFilled.get();
    if (upperFailure)
        std::rethrow_exception(upperFailure);
    // Rows written between the count and the reads: the folder is read again in one go.
    if (!lowerOk || !upperFilled)
        return std::nullopt;
    return list;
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

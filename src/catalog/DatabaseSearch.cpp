#include "catalog/Database.h"
#include "catalog/SearchTerms.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace {

struct Found {
    Entry entry;
    std::string driveName;
};

std::string searchStatement(std::size_t termCount, bool oneDrive)
{
    std::string sql = std::string("SELECT ") + Database::entryColumns + ", COALESCE(NULLIF(d.label,''), d.name)\n" +
                      "FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot\n" +
                      "WHERE e.parent_id IS NOT NULL AND ";
    for (std::size_t i = 0; i < termCount; ++i) {
        if (i > 0)
            sql += " AND ";
        sql += "e.name LIKE ? ESCAPE '\\'";
    }
    if (oneDrive)
        sql += " AND e.drive_id = ?";
    sql += "\nLIMIT ?";
    return sql;
}

} // namespace

Database::SearchHits Database::search(const std::string& query, std::optional<int64_t> driveId, int64_t limit)
{
    const std::vector<std::string> terms = splitSearchTerms(query);
    if (terms.empty())
        return {};
    limit = std::max<int64_t>(limit, 0);

    std::vector<SQLValue> values;
    for (const std::string& term : terms)
        values.emplace_back(likePattern(term));
    if (driveId)
        values.emplace_back(*driveId);
    // One row more than asked tells whether the list was cut; SQLite reads a negative limit as
    // none at all.
    values.emplace_back(limit < std::numeric_limits<int64_t>::max() ? limit + 1 : int64_t(-1));
    const std::string sql = searchStatement(terms.size(), driveId.has_value());

    std::vector<Found> rows;
    try {
        analysisSync([&](Connection& c) {
            c.query(sql, values, [&](const Row& row) { rows.push_back({readEntry(row), row.text(11)}); });
        });
    } catch (const std::exception&) {
        return {};
    }

    SearchHits result;
    result.hasMore = int64_t(rows.size()) > limit;
    if (result.hasMore)
        rows.resize(std::size_t(limit));
    try {
        analysisSync([&](Connection& c) {
            PathMemo memo;
            result.hits.reserve(rows.size());
            for (Found& found : rows) {
                std::string path = found.entry.parentId ? folderPath(c, *found.entry.parentId, memo) : "/";
                result.hits.push_back({std::move(found.entry), std::move(found.driveName), std::move(path)});
            }
        });
    } catch (const std::exception&) {
        result.hits.clear();
    }
    return result;
}

std::string Database::folderPath(Connection& connection, int64_t folderId, PathMemo& memo)
{
    // Walk up until a folder whose path is known (memoised, or the root), then write the paths
    // on the way back down. A loop rather than recursion: a damaged catalog may hold a parent
    // cycle or a chain deeper than any stack, and the walk must end either way. Each lookup
    // finishes with its statement before the next one prepares the same text.
    struct Step {
        int64_t id;
        std::string name;
    };
    std::vector<Step> below;
    std::unordered_set<int64_t> visited;
    std::string base;
    for (int64_t id = folderId;;) {
        if (const auto known = memo.find(id); known != memo.end()) {
            base = known->second;
            break;
        }
        // A parent seen before on this walk closes a cycle: end the path there, as at a
        // missing folder.
        if (!visited.insert(id).second)
            break;
        bool found = false;
        std::optional<int64_t> parent;
        std::string name;
        connection.query("SELECT parent_id, name FROM entries WHERE id=?", {id}, [&](const Row& row) {
            if (found)
                return;
            found = true;
            parent = row.optionalInt64(0);
            name = row.text(1);
        });
        // A missing folder (deleted since the hit was read) has no path and is not memoised.
        if (!found)
            break;
        if (!parent) {
            base.assign(1, '/');
            memo.emplace(id, base);
            break;
        }
        below.push_back({id, std::move(name)});
        id = *parent;
    }
    for (auto step = below.rbegin(); step != below.rend(); ++step) {
        if (base != "/")
            base += '/';
        base += step->name;
        memo.emplace(step->id, base);
    }
    return base;
}

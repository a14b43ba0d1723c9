/*
 * Sums up files that share a name and size across the current snapshots of the drives. When
 * heldIndexes can supply names for them, NameIndex::duplicates answers from memory; otherwise SQL
 * groups the rows once into a temporary table, and both the totals and the largest groups are read
 * from it.
 */
#include "catalog/Database.h"

#include <exception>

namespace {

// Contents are not compared: equal name and size is enough. The join drops rows of superseded
// snapshots.
const std::string collectGroups = "DROP TABLE IF EXISTS temp.dups;\n"
                                  "CREATE TEMP TABLE dups AS\n"
                                  "    SELECT e.name AS name, e.size AS size, COUNT(*) AS cnt\n"
                                  "    FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot\n"
                                  "    WHERE e.is_dir = 0 AND e.size > 0 AND e.parent_id IS NOT NULL\n"
                                  "    GROUP BY e.name, e.size HAVING COUNT(*) > 1;";

} // namespace

DuplicateSummary Database::duplicateSummary()
{
    if (const auto held = heldIndexes(std::nullopt))
        return NameIndex::duplicates(*held, duplicateGroupsShown);
    return analysisSync([](Connection& c) {
        // The table lives in this connection's temporary database for the span of this block
        // only; a failed earlier call that left it behind is dropped by the script's first line.
        c.exec(collectGroups);
        DuplicateSummary summary;
        std::exception_ptr failure;
        try {
            // One file of each group is not counted as a copy: three files of 10 bytes give 2
            // copies and 20 bytes. With no groups SUM is NULL, hence COALESCE.
            c.query("SELECT COALESCE(SUM((cnt-1)*size),0), COALESCE(SUM(cnt-1),0) FROM temp.dups", {},
                    [&](const Row& row) {
                        summary.bytes = row.int64(0);
                        summary.copies = row.int64(1);
                    });
            c.query("SELECT name, size, cnt FROM temp.dups ORDER BY (cnt-1)*size DESC LIMIT ?", {duplicateGroupsShown},
                    [&](const Row& row) { summary.top.push_back({row.text(0), row.int64(1), row.int64(2)}); });
        } catch (...) {
            failure = std::current_exception();
        }
        // Runs after success and failure alike; an error from the drop is swallowed so that it
        // cannot replace the one held in failure.
        try {
            c.exec("DROP TABLE IF EXISTS temp.dups");
        } catch (const std::exception&) {
        }
        if (failure)
            std::rethrow_exception(failure);
        return summary;
    });
}

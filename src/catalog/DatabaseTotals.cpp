#include "catalog/Database.h"

#include <algorithm>

namespace {

// One cached statement per form: the text without a drive keeps its two blanks before GROUP BY.
std::string totalsStatement(bool oneDrive)
{
    return std::string("SELECT COALESCE(e.uti, ''), COUNT(*), COALESCE(SUM(e.size), 0)\n") +
           "FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot\n" + "WHERE e.is_dir = 0 " +
           (oneDrive ? "AND d.id = ?" : "") + " GROUP BY e.uti";
}

} // namespace

std::vector<FileTypeTotal::TypeRow> Database::fileTypeTotals(std::optional<int64_t> driveId)
{
    static const std::string all = totalsStatement(false);
    static const std::string one = totalsStatement(true);
    // The indexes held in memory add up the same rows when they match every drive read.
    if (const auto held = heldIndexes(driveId)) {
        std::vector<std::pair<std::optional<std::string>, NameIndex::TypeSum>> sums;
        for (const auto& index : *held)
            index->addTypeTotals(sums);
        // The order of SQLite's grouping: NULL first, then the identifiers' bytes.
        std::sort(sums.begin(), sums.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<FileTypeTotal::TypeRow> rows;
        for (const auto& [type, sum] : sums)
            rows.push_back({type.value_or(std::string()), sum.count, sum.bytes});
        return rows;
    }
    std::vector<SQLValue> values;
    if (driveId)
        values.emplace_back(*driveId);
    return analysisSync([&](Connection& c) {
        std::vector<FileTypeTotal::TypeRow> rows;
        c.query(driveId ? one : all, values,
                [&](const Row& row) { rows.push_back({row.text(0), row.int64(1), row.int64(2)}); });
        return rows;
    });
}

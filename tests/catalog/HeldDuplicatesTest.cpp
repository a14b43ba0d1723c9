#include "CatalogFixture.h"
#include "CatalogGenerator.h"

#include "catalog/NameIndex.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

namespace {

// Every duplicate group as the catalog's own statement groups them: (name, size) → copies.
std::map<std::pair<std::string, int64_t>, int64_t> groupsByStatement(Connection& c)
{
    std::map<std::pair<std::string, int64_t>, int64_t> groups;
    c.query("SELECT e.name, e.size, COUNT(*)\n"
            "FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot\n"
            "WHERE e.is_dir = 0 AND e.size > 0 AND e.parent_id IS NOT NULL\n"
            "GROUP BY e.name, e.size HAVING COUNT(*) > 1",
            {}, [&](const Row& row) { groups[{row.text(0), row.int64(1)}] = row.int64(2); });
    return groups;
}

// The summary is right for these groups: its sums, and as its top the groups wasting most, in
// that order (groups wasting the same bytes may come in any order among themselves).
void expectSummaryOf(const std::map<std::pair<std::string, int64_t>, int64_t>& groups, const DuplicateSummary& summary,
                     std::size_t shown = 10)
{
    int64_t bytes = 0, copies = 0;
    std::vector<int64_t> wastes;
    for (const auto& [key, count] : groups) {
        bytes += (count - 1) * key.second;
        copies += count - 1;
        wastes.push_back((count - 1) * key.second);
    }
    EXPECT_EQ(summary.bytes, bytes);
    EXPECT_EQ(summary.copies, copies);
    std::sort(wastes.begin(), wastes.end(), std::greater<>());
    wastes.resize(std::min(wastes.size(), shown));
    std::vector<int64_t> topWastes;
    for (const DuplicateGroup& group : summary.top) {
        const auto it = groups.find({group.name, group.size});
        ASSERT_NE(it, groups.end()) << group.name << " " << group.size;
        EXPECT_EQ(group.count, it->second) << group.name;
        topWastes.push_back((group.count - 1) * group.size);
    }
    EXPECT_EQ(topWastes, wastes);
    for (std::size_t i = 0; i < summary.top.size(); ++i) {
        for (std::size_t j = i + 1; j < summary.top.size(); ++j)
            EXPECT_NE(summary.top[i], summary.top[j]);
    }
}

class HeldDuplicatesTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        openCatalog();
        rows = std::make_unique<CatalogRows>(file());
    }

    int64_t add(int64_t drive, std::optional<int64_t> parent, const std::string& name, bool isDir, int64_t size,
                int64_t snapshot = 1)
    {
        rows->connection().run(
            "INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir, size) VALUES(?, ?, ?, ?, ?, ?)",
            {drive, snapshot, parent, name, isDir, size});
        return rows->connection().lastInsertRowId();
    }

    // The drive's counts as a finished scan leaves them, so that its entries are held.
    void finish(int64_t drive, int64_t snapshot = 1)
    {
        rows->connection().run(
            "UPDATE drives SET "
            "file_count=(SELECT COUNT(*) FROM entries WHERE drive_id=?2 AND snapshot=?1 AND is_dir=0), "
            "folder_count=(SELECT COUNT(*) FROM entries WHERE drive_id=?2 AND snapshot=?1 AND is_dir=1 "
            "AND parent_id IS NOT NULL) WHERE id=?2",
            {snapshot, drive});
    }

    std::unique_ptr<CatalogRows> rows;
};

// Names, sizes and places where a grouping in memory could part from the statement's.
TEST_F(HeldDuplicatesTest, HeldEntriesGroupAsTheStatement)
{
    const int64_t a = rows->drive("A");
    const int64_t aRoot = add(a, std::nullopt, "Volume", true, 10);
    rows->connection().run("UPDATE drives SET root_id=? WHERE id=?", {aRoot, a});
    const int64_t b = rows->drive("B", "", 3);
    const int64_t bRoot = add(b, std::nullopt, "Volume", true, 10, 3);
    rows->connection().run("UPDATE drives SET root_id=? WHERE id=?", {bRoot, b});
    const int64_t sub = add(a, aRoot, "Sub", true, 0);
    const int64_t big = int64_t(5) * 1000 * 1000 * 1000;
    struct Copy {
        int64_t drive;
        int64_t parent;
        std::string name;
        int64_t size;
        bool isDir = false;
    };
    const std::vector<Copy> copies = {
        // One group over both drives and two folders.
        {a, aRoot, "a.jpg", 100}, {a, sub, "a.jpg", 100}, {b, bRoot, "a.jpg", 100},
        // Letter case, a trailing blank and another size make other files.
        {a, sub, "A.jpg", 100}, {a, aRoot, "a.jpg ", 100}, {b, bRoot, "a.jpg", 99},
        {a, sub, "b.jpg", 101}, {b, bRoot, "b.jpg", 101},
        // Empty files and folders never count; nor do the roots, named like a file here.
        {a, aRoot, "empty", 0}, {a, sub, "empty", 0}, {b, bRoot, "empty", 0},
        {a, sub, "Same", 100, true}, {a, aRoot, "Same", 100, true}, {b, bRoot, "Volume", 10},
        // Sizes beyond 32 bits, two of them equal in their low 32 bits.
        {a, aRoot, "film.mkv", big}, {b, bRoot, "film.mkv", big}, {b, bRoot, "film.mkv", big + (int64_t(1) << 32)},
        {a, sub, "other.mkv", big + (int64_t(1) << 32)}, {b, bRoot, "other.mkv", big},
        // Names that are not UTF-8, and the replacement character SQLite reads them as.
        {a, aRoot, "bad\xFF", 7}, {b, bRoot, "bad\xFF", 7}, {a, sub, "bad\xFE", 7},
        {a, sub, "bad\xEF\xBF\xBD", 7}, {b, bRoot, "bad\xEF\xBF\xBD", 7}, {b, bRoot, "\xC3\xA9t\xC3\xA9", 3},
        {a, aRoot, "\xC3\xA9t\xC3\xA9", 3}, {a, aRoot, "\xC3\x89t\xC3\xA9", 3}};
    for (const Copy& copy : copies)
        add(copy.drive, copy.parent, copy.name, copy.isDir, copy.size, copy.drive == b ? 3 : 1);
    // Twelve more groups, each wasting its own number of bytes.
    for (int i = 1; i <= 12; ++i) {
        for (int copy = 0; copy <= i % 4 + 1; ++copy)
            add(copy % 2 ? b : a, copy % 2 ? bRoot : sub, std::string("g").append(std::to_string(100 + i)), false,
                1000 + i, copy % 2 ? 3 : 1);
    }
    // Copies in an earlier and an unfinished index, and on a removed drive.
    add(a, aRoot, "b.jpg", 101, false, 0);
    add(a, aRoot, "bad\xFE", 7, false, 2);
    add(b, bRoot, "A.jpg", 100, false, 2);
    const int64_t gone = rows->drive("Gone");
    add(gone, add(gone, std::nullopt, "Volume", true, 10), "a.jpg ", false, 100);
    finish(a);
    finish(b, 3);
    m_db->deleteDrive(gone);

    const DuplicateSummary byStatement = m_db->duplicateSummary();
    expectSummaryOf(groupsByStatement(*raw()), byStatement);
    m_db->refreshNameIndexes();
    ASSERT_GT(m_db->nameIndexMemory(), 0u);
    // The entries held in memory answer: the table is gone from the catalog.
    raw()->exec("ALTER TABLE entries RENAME TO moved");
    const DuplicateSummary held = m_db->duplicateSummary();
    EXPECT_EQ(held, byStatement);
    EXPECT_EQ(held.top.size(), 10u);
    EXPECT_EQ(held.copies, 2 + 1 + 1 + 1 + 1 + 1 + (2 + 3 + 4 + 1) * 3);
}

// A generated archive of several drives with backups of one another (many groups, many wasting
// the same bytes), stale snapshots and a removed drive, in many slices per drive.
class HeldDuplicatesArchiveTest : public CatalogFixture { };

TEST_F(HeldDuplicatesArchiveTest, HeldEntriesAnswerAsTheStatement)
{
    CatalogShape shape;
    shape.currentEntries = 150000;
    shape.drives = 4;
    shape.copiedProjectShare = 0.4;
    shape.olderEntries = 3000;
    shape.unfinishedEntries = 2000;
    shape.removedDriveEntries = 2000;
    shape.seed = 5;
    generateCatalog(folder(), shape);
    openCatalog();
    const auto groups = groupsByStatement(*raw());
    ASSERT_GT(groups.size(), 100u);
    const DuplicateSummary byStatement = m_db->duplicateSummary();
    expectSummaryOf(groups, byStatement);
    m_db->refreshNameIndexes();
    ASSERT_GT(m_db->nameIndexMemory(), 0u);
    const DuplicateSummary held = m_db->duplicateSummary();
    expectSummaryOf(groups, held);
    EXPECT_EQ(held.bytes, byStatement.bytes);
    EXPECT_EQ(held.copies, byStatement.copies);
    // One call gives what the next gives, ties included.
    EXPECT_EQ(m_db->duplicateSummary(), held);
}

// Files whose hashes agree in part or in whole, built as held entries directly: the groups must
// come out as an exact grouping by name and size gives them, whatever hash the names get.
TEST(HeldDuplicates, GroupsStayExactWhenHashesCollide)
{
    struct Row {
        std::string name;
        int64_t size;
        bool isDir = false;
    };
    const int64_t big = int64_t(5) * 1000 * 1000 * 1000;
    std::vector<std::vector<Row>> drives(3);
    for (std::size_t d = 0; d < drives.size(); ++d) {
        // Names of one length and size, most of them on one drive only, a few on every drive.
        for (int i = 0; i < 300; ++i)
            drives[d].push_back({std::string("n").append(std::to_string(1000 + i + (i % 7 == 0 ? 0 : 1000 * int(d)))),
                                 4096});
        // Equal names whose sizes differ above 32 bits, and near the largest sizes.
        drives[d].push_back({"film.mkv", big + int64_t(d % 2) * (int64_t(1) << 32)});
        drives[d].push_back({"huge", INT64_MAX / 4});
        // Names kept aside (not UTF-8, and empty) beside plain ones of the same bytes' length.
        drives[d].push_back({"bad\xFF", 7});
        drives[d].push_back({d == 0 ? "bad\xFE" : "bad\xFF", 7});
        drives[d].push_back({"", 9});
        drives[d].push_back({"ok!!", 7});
        // Folders and empty files never count.
        drives[d].push_back({"n1000", 4096, true});
        drives[d].push_back({"zero", 0});
    }
    std::vector<std::shared_ptr<const NameIndex>> indexes;
    std::map<std::pair<std::string, int64_t>, int64_t> exact;
    int64_t id = 1;
    for (std::size_t d = 0; d < drives.size(); ++d) {
        auto index = std::make_shared<NameIndex>(NameIndex::Source{int64_t(d) + 1, 1, id, 0});
        const int64_t root = id++;
        // The root is named and sized like a file of the drives: it never counts.
        index->add(root, std::nullopt, "ok!!", false, 7, 0, std::nullopt);
        for (const Row& row : drives[d]) {
            index->add(id++, root, row.name, row.isDir, row.size, 0, std::nullopt);
            if (!row.isDir && row.size > 0)
                ++exact[{row.name, row.size}];
        }
        index->seal();
        indexes.push_back(std::move(index));
    }
    std::erase_if(exact, [](const auto& group) { return group.second < 2; });
    ASSERT_GT(exact.size(), 40u);

    const DuplicateSummary usual = NameIndex::duplicates(indexes, 1000);
    expectSummaryOf(exact, usual, 1000);
    EXPECT_EQ(usual.top.size(), exact.size());
    const struct {
        const char* what;
        NameIndex::NameHash hash;
    } hashes[] = {
        {"every name alike", [](std::string_view) { return uint64_t(0); }},
        {"by length", [](std::string_view name) { return uint64_t(name.size()); }},
        {"by length, in the top bits", [](std::string_view name) { return uint64_t(name.size()) << 40; }},
        {"by the first byte", [](std::string_view name) { return name.empty() ? 0 : uint64_t(uint8_t(name[0])); }},
    };
    for (const auto& h : hashes) {
        SCOPED_TRACE(h.what);
        EXPECT_EQ(NameIndex::duplicates(indexes, 1000, h.hash), usual);
        EXPECT_EQ(NameIndex::duplicates(indexes, 10, h.hash), NameIndex::duplicates(indexes, 10));
    }
}

} // namespace

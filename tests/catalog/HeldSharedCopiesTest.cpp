#include "CatalogFixture.h"
#include "CatalogGenerator.h"
#include "FinderRows.h"

#include "catalog/ComposedName.h"
#include "catalog/ContentHash.h"
#include "catalog/Fnv1a.h"
#include "catalog/HeldSharedCopies.h"
#include "catalog/NameIndex.h"
#include "catalog/SharedCopiesFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace {

struct TreeDrive {
    int64_t id;
    std::vector<TreeRow> rows; // by ascending id, as the catalog and the held entries give them
};

// The analysis as written out step by step, with maps and a breadth-first order of its own:
// the reference both fast forms must agree with.
std::vector<SharedItem> reference(const std::vector<TreeDrive>& drives, int64_t minimum)
{
    using ContentHash::golden;
    using ContentHash::mix;
    struct Inst {
        std::size_t drive;
        int64_t id;
        std::optional<int64_t> parent;
        uint64_t parentSig;
        std::string name;
        int64_t size;
        int64_t items;
    };
    std::map<uint64_t, std::vector<Inst>> folderGroups;
    std::map<std::pair<uint64_t, int64_t>, std::vector<Inst>> fileGroups;
    for (std::size_t d = 0; d < drives.size(); ++d) {
        const std::vector<TreeRow>& rows = drives[d].rows;
        const std::size_t n = rows.size();
        std::map<int64_t, std::size_t> indexOf;
        for (std::size_t i = 0; i < n; ++i)
            indexOf[rows[i].id] = i;
        std::vector<long> parent(n, -1);
        std::vector<std::vector<std::size_t>> children(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (rows[i].parent && indexOf.contains(*rows[i].parent)) {
                parent[i] = long(indexOf[*rows[i].parent]);
                children[std::size_t(parent[i])].push_back(i);
            }
        }
        // Depths from the roots through folders; the deepest rows are finished first.
        std::vector<long> depth(n, -1);
        std::vector<std::size_t> reached;
        for (std::size_t i = 0; i < n; ++i) {
            if (parent[i] == -1) {
                depth[i] = 0;
                reached.push_back(i);
            }
        }
        for (std::size_t k = 0; k < reached.size(); ++k) {
            const std::size_t row = reached[k];
            if (!rows[row].isDir)
                continue;
            for (std::size_t child : children[row]) {
                depth[child] = depth[row] + 1;
                reached.push_back(child);
            }
        }
        std::stable_sort(reached.begin(), reached.end(),
                         [&](std::size_t a, std::size_t b) { return depth[a] > depth[b]; });
        std::vector<uint64_t> signature(n, 0), node(n, 0);
        for (std::size_t row : reached) {
            const uint64_t name = fnv1a64(rows[row].name);
            if (rows[row].isDir) {
                uint64_t sum = 0;
                for (std::size_t child : children[row])
                    sum += node[child];
                signature[row] = mix(sum + (children[row].size() + 1) * golden);
                node[row] = mix((name ^ (signature[row] ^ 0xD1B54A32D192ED03ull)) + golden);
            } else {
                node[row] = mix((name ^ mix(uint64_t(rows[row].size) + golden)) + golden);
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            const TreeRow& r = rows[i];
            if (parent[i] == -1 || r.size < minimum)
                continue;
            const std::size_t p = std::size_t(parent[i]);
            Inst inst{d, r.id, r.parent, parent[p] == -1 ? 0 : signature[p], r.name, r.size, r.items};
            if (r.isDir && r.items >= 1)
                folderGroups[signature[i]].push_back(inst);
            else if (!r.isDir)
                fileGroups[{fnv1a64(r.name), r.size}].push_back(inst);
        }
    }
    const auto onTwoDrives = [](const std::vector<Inst>& group) {
        return std::any_of(group.begin(), group.end(), [&](const Inst& i) { return i.drive != group.front().drive; });
    };
    std::set<uint64_t> shared;
    for (const auto& [sig, group] : folderGroups) {
        if (onTwoDrives(group))
            shared.insert(sig);
    }
    const auto places = [&](const std::vector<Inst>& group) {
        std::vector<SharedItem::Place> list;
        for (std::size_t d = 0; d < drives.size(); ++d) {
            const auto it = std::find_if(group.begin(), group.end(), [&](const Inst& i) { return i.drive == d; });
            if (it != group.end())
                list.push_back({drives[d].id, it->id, it->parent, {}});
        }
        return list;
    };
    const auto inside = [&](const std::vector<Inst>& group) {
        return std::all_of(group.begin(), group.end(), [&](const Inst& i) { return shared.contains(i.parentSig); });
    };
    std::vector<SharedItem> items;
    for (uint64_t sig : shared) {
        const std::vector<Inst>& group = folderGroups[sig];
        if (!inside(group))
            items.push_back({true, group[0].name, group[0].size, group[0].items, places(group)});
    }
    for (const auto& [key, group] : fileGroups) {
        if (onTwoDrives(group) && !inside(group))
            items.push_back({false, group[0].name, group[0].size, 0, places(group)});
    }
    return items;
}

// Largest first, equal sizes by composed name, folders ahead of files, and items equal in all
// of these (in no fixed order) by their places.
std::vector<SharedItem> canonical(std::vector<SharedItem> items)
{
    std::sort(items.begin(), items.end(), [](const SharedItem& a, const SharedItem& b) {
        const std::string x = ComposedName::sortKey(a.name), y = ComposedName::sortKey(b.name);
        return std::tuple(-a.size, x, !a.isDir, a.placesKey()) < std::tuple(-b.size, y, !b.isDir, b.placesKey());
    });
    return items;
}

// A tree to place on drives: a folder with files and folders below it.
struct Node {
    std::string name;
    bool isDir = false;
    int64_t size = 0;
    std::vector<Node> children;
};

// Names and sizes drawn from small sets, so that equal names and sizes meet often; names
// composed and decomposed, not UTF-8, empty; sizes around the minimums and past 32 bits.
class Trees {
public:
    explicit Trees(uint32_t seed) : m_random(seed) { }

    Node file()
    {
        static const char* const names[] = {
            "a.raw", "b.raw", "IMG_0001.JPG", "Caf\xC3\xA9.mov", "Cafe\xCC\x81.mov", "odd\xFF.jpg", "", "clip.mp4"};
        static const int64_t sizes[] = {0, 1, 999, 1000, 1001, 4096, 4096, 5'000'000'000};
        return {names[pick(std::size(names))], false, sizes[pick(std::size(sizes))], {}};
    }

    Node folder(int depth)
    {
        static const char* const names[] = {"Shoot", "Sub", "Backup", "2024", "Album"};
        Node node{names[pick(std::size(names))], true, 0, {}};
        const std::size_t count = pick(5);
        for (std::size_t i = 0; i < count; ++i)
            node.children.push_back(depth > 0 && pick(3) == 0 ? folder(depth - 1) : file());
        return node;
    }

    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(m_random); }
    std::mt19937& random() { return m_random; }

private:
    std::mt19937 m_random;
};

// Rolled-up size and count of files, as a scan stores them on each folder.
std::pair<int64_t, int64_t> rollUp(const Node& node)
{
    if (!node.isDir)
        return {node.size, 1};
    int64_t size = 0, items = 0;
    for (const Node& child : node.children) {
        const auto [s, i] = rollUp(child);
        size += s;
        items += i;
    }
    return {size, items};
}

// How a drive's ids are laid out.
enum class Ids {
    parentsFirst, // as a scan writes them
    childrenFirst, // every folder after what it holds
};

// Rows of a drive holding `trees` below its root, numbered from 0 in the chosen order.
std::vector<TreeRow> flatten(const std::vector<Node>& trees, Ids order)
{
    std::vector<TreeRow> rows;
    int64_t next = 0;
    // Gives the node's row; its parent is set by the caller.
    const auto visit = [&](const auto& self, const Node& node) -> std::size_t {
        const auto [size, items] = rollUp(node);
        const TreeRow row{0, std::nullopt, node.name, node.isDir, size, node.isDir ? items : 0};
        std::size_t at = 0;
        if (order == Ids::parentsFirst) {
            at = rows.size();
            rows.push_back(row);
            rows[at].id = next++;
        }
        std::vector<std::size_t> children;
        for (const Node& child : node.children)
            children.push_back(self(self, child));
        if (order == Ids::childrenFirst) {
            at = rows.size();
            rows.push_back(row);
            rows[at].id = next++;
        }
        for (std::size_t child : children)
            rows[child].parent = rows[at].id;
        return at;
    };
    visit(visit, Node{"Volume", true, 0, trees});
    return rows;
}

// Several drives sharing some trees (whole, or nested in other shared trees), each with trees and
// loose files of its own.
std::vector<std::vector<TreeRow>> driveRows(Trees& trees, int driveCount, bool mixedOrders)
{
    std::vector<Node> common;
    for (int i = 0; i < 6; ++i)
        common.push_back(trees.folder(3));
    // A shared tree that holds another shared tree.
    common.push_back({"Outer", true, 0, {common[0], trees.file()}});
    std::vector<std::vector<TreeRow>> drives;
    for (int d = 0; d < driveCount; ++d) {
        std::vector<Node> top;
        for (const Node& tree : common) {
            if (trees.pick(2) == 0)
                top.push_back(tree);
        }
        for (int i = 0; i < 4; ++i)
            top.push_back(trees.pick(2) ? trees.file() : trees.folder(2));
        // A shared tree deeper down, below a folder of the drive's own.
        top.push_back({"Deep", true, 0, {common[trees.pick(common.size())]}});
        std::shuffle(top.begin(), top.end(), trees.random());
        drives.push_back(flatten(top, mixedOrders && d % 2 ? Ids::childrenFirst : Ids::parentsFirst));
    }
    return drives;
}

// Gives the drives' rows catalog ids: drive after drive, or interleaved as drives scanned side by
// side write them, with gaps between ids (`gap` 1: none).
std::vector<TreeDrive> numbered(const std::vector<std::vector<TreeRow>>& drives, bool interleaved, int64_t gap,
                                std::mt19937& random)
{
    std::vector<std::map<int64_t, int64_t>> ids(drives.size());
    int64_t next = 1000;
    const auto take = [&] {
        const int64_t id = next;
        next += std::uniform_int_distribution<int64_t>(1, gap)(random);
        return id;
    };
    if (interleaved) {
        std::vector<std::size_t> done(drives.size(), 0);
        for (bool more = true; more;) {
            more = false;
            for (std::size_t d = 0; d < drives.size(); ++d) {
                for (int k = 0; k < 3 && done[d] < drives[d].size(); ++k, ++done[d])
                    ids[d][drives[d][done[d]].id] = take();
                more = more || done[d] < drives[d].size();
            }
        }
    } else {
        for (std::size_t d = 0; d < drives.size(); ++d) {
            for (const TreeRow& row : drives[d])
                ids[d][row.id] = take();
        }
    }
    std::vector<TreeDrive> result;
    for (std::size_t d = 0; d < drives.size(); ++d) {
        TreeDrive drive{int64_t(d) + 1, {}};
        for (const TreeRow& row : drives[d]) {
            TreeRow r = row;
            r.id = ids[d][row.id];
            if (r.parent)
                r.parent = ids[d][*r.parent];
            drive.rows.push_back(r);
        }
        std::sort(drive.rows.begin(), drive.rows.end(), [](const TreeRow& a, const TreeRow& b) { return a.id < b.id; });
        result.push_back(std::move(drive));
    }
    return result;
}

std::vector<SharedItem> byFinder(const std::vector<TreeDrive>& drives, int64_t limit, int64_t minimum)
{
    SharedCopiesFinder finder(minimum);
    for (const TreeDrive& drive : drives)
        feed(finder, drive.id, drive.rows);
    return finder.items(limit);
}

std::vector<std::shared_ptr<const NameIndex>> held(const std::vector<TreeDrive>& drives)
{
    std::vector<std::shared_ptr<const NameIndex>> indexes;
    for (const TreeDrive& drive : drives) {
        auto index = std::make_shared<NameIndex>(
            NameIndex::Source{drive.id, 1, drive.rows.empty() ? 0 : drive.rows.front().id, int64_t(drive.rows.size())});
        for (const TreeRow& r : drive.rows)
            index->add(r.id, r.parent, r.name, r.isDir, r.size, r.items, std::nullopt);
        index->seal();
        indexes.push_back(std::move(index));
    }
    return indexes;
}

void expectSameAnswers(const std::vector<TreeDrive>& drives)
{
    const auto indexes = held(drives);
    for (const int64_t minimum : {int64_t(0), int64_t(1000), int64_t(4096)}) {
        SCOPED_TRACE("minimum " + std::to_string(minimum));
        const std::vector<SharedItem> all = HeldSharedCopies::find(indexes, 1'000'000, minimum);
        EXPECT_EQ(all, byFinder(drives, 1'000'000, minimum));
        EXPECT_EQ(canonical(all), canonical(reference(drives, minimum)));
        // The limit cuts the same list, ties in size at the cut included.
        for (const int64_t limit : {int64_t(0), int64_t(1), int64_t(3), int64_t(all.size()) - 1})
            EXPECT_EQ(HeldSharedCopies::find(indexes, limit, minimum), byFinder(drives, limit, minimum));
    }
}

TEST(HeldSharedCopies, AnswersAsTheFinderOnGeneratedDrives)
{
    struct Case {
        const char* what;
        int drives;
        bool interleaved;
        int64_t gap;
        bool mixedOrders;
    };
    const Case cases[] = {
        {"drive after drive, ids in a row", 4, false, 1, false},
        {"scanned side by side", 5, true, 1, false},
        {"ids a little apart", 3, true, 3, false},
        {"ids far apart", 3, false, 50, false},
        {"folders written after their contents", 4, true, 2, true},
        {"a single drive", 1, false, 1, false},
    };
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
            Trees trees(seed);
            const auto drives =
                numbered(driveRows(trees, c.drives, c.mixedOrders), c.interleaved, c.gap, trees.random());
            expectSameAnswers(drives);
            if (c.drives > 1 && seed == 1) {
                EXPECT_FALSE(HeldSharedCopies::find(held(drives), 50, 0).empty());
            }
        }
    }
}

TEST(HeldSharedCopies, DamagedTreesAnswerAsTheFinder)
{
    // Drives 1 and 2 are written parents first, but a file has children there, among them a
    // folder: no root reaches what lies below a file. Drive 3 holds a parent cycle, a row whose
    // parent is on no drive and one whose parent id comes before the drive's first; drive 4
    // holds the same names loose.
    const std::vector<TreeDrive> drives{
        {1,
         {{10, {}, "Volume", true, 0, 0},
          {11, 10, "file.raw", false, 5000, 0},
          {12, 11, "child.raw", false, 5000, 0},
          {13, 11, "Below", true, 5000, 1},
          {14, 13, "x.raw", false, 5000, 0},
          {15, 10, "Box", true, 5000, 1},
          {16, 15, "child.raw", false, 5000, 0}}},
        {2,
         {{20, {}, "Volume", true, 0, 0},
          {21, 20, "other.raw", false, 6000, 0},
          {22, 21, "Under", true, 6000, 1},
          {23, 22, "y.raw", false, 6000, 0}}},
        {3,
         {{30, {}, "Volume", true, 0, 0},
          {31, 32, "loopA", true, 5000, 1},
          {32, 31, "loopB", true, 5000, 1},
          {33, 31, "inloop.raw", false, 5000, 0},
          {34, 999, "orphan", true, 5000, 1},
          {35, 34, "orphaned.raw", false, 5000, 0},
          {36, 3, "below.raw", false, 5000, 0}}},
        {4,
         {{40, {}, "Volume", true, 0, 0},
          {41, 40, "file.raw", false, 5000, 0},
          {42, 40, "child.raw", false, 5000, 0},
          {43, 40, "inloop.raw", false, 5000, 0},
          {44, 40, "orphaned.raw", false, 5000, 0},
          {45, 40, "Crate", true, 5000, 1},
          {46, 45, "child.raw", false, 5000, 0}}},
    };
    expectSameAnswers(drives);
}

TEST(HeldSharedCopies, FirstInstancesFollowTheDriveOrderGiven)
{
    // The same file on three drives, twice on the second: the drive listed first names the
    // item, and each drive gives its first instance only.
    std::vector<TreeDrive> drives{
        {7, {{1, {}, "Volume", true, 0, 0}, {2, 1, "Same.mov", false, 10, 0}}},
        {3, {{20, {}, "Volume", true, 0, 0}, {21, 20, "same.mov", false, 10, 0}, {22, 20, "Same.mov", false, 10, 0}}},
        {5,
         {{40, {}, "Volume", true, 0, 0},
          {41, 40, "F", true, 10, 1},
          {42, 41, "Same.mov", false, 10, 0},
          {43, 40, "Same.mov", false, 10, 0}}},
    };
    const std::vector<SharedItem> items = HeldSharedCopies::find(held(drives), 50, 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].placesKey(), "7:2,3:22,5:42");
    EXPECT_EQ(items[0].places[2].parentId, 41);
    std::swap(drives[0], drives[2]);
    EXPECT_EQ(HeldSharedCopies::find(held(drives), 50, 0).at(0).placesKey(), "5:42,3:22,7:2");
    EXPECT_EQ(HeldSharedCopies::find(held(drives), 50, 0), byFinder(drives, 50, 0));
}

TEST(HeldSharedCopies, AFolderComesBeforeAFileOfTheSameSizeAndName)
{
    // "x" as a folder and as a file, 10 bytes each, on both drives; the files come first by id.
    const std::vector<TreeRow> rows{{1, {}, "Volume", true, 0, 0},
                                    {2, 1, "x", false, 10, 0},
                                    {3, 1, "x", true, 10, 1},
                                    {4, 3, "inner", false, 10, 0}};
    std::vector<TreeDrive> drives{{1, rows}, {2, rows}};
    for (TreeRow& row : drives[1].rows)
        row.id += 10;
    for (TreeRow& row : drives[1].rows) {
        if (row.parent)
            *row.parent += 10;
    }
    const std::vector<SharedItem> items = HeldSharedCopies::find(held(drives), 50, 0);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].isDir);
    EXPECT_FALSE(items[1].isDir);
    EXPECT_EQ(items, byFinder(drives, 50, 0));
    EXPECT_EQ(HeldSharedCopies::find(held(drives), 1, 0), byFinder(drives, 1, 0));
}

// The catalog answers with what it holds in memory exactly as with its statements, on a generated
// archive of several drives with backups of one another, stale snapshots and a removed drive.
class HeldSharedCopiesCatalogTest : public CatalogFixture { };

TEST_F(HeldSharedCopiesCatalogTest, HeldEntriesAnswerAsTheStatements)
{
    CatalogShape shape;
    shape.currentEntries = 40000;
    shape.drives = 4;
    shape.copiedProjectShare = 0.4;
    shape.olderEntries = 2000;
    shape.unfinishedEntries = 1000;
    shape.removedDriveEntries = 1000;
    shape.seed = 3;
    generateCatalog(folder(), shape);
    auto plain = Database::open(folder());
    auto fast = Database::open(folder());
    fast->refreshNameIndexes();
    for (const auto& [limit, minimum] :
         {std::pair<int64_t, int64_t>{50, 1024 * 1024}, {50, 0}, {100000, 0}, {7, 4096}}) {
        SCOPED_TRACE(std::to_string(limit) + " items from " + std::to_string(minimum) + " bytes");
        const std::vector<SharedItem> items = fast->sharedCopies(limit, minimum);
        EXPECT_EQ(items, plain->sharedCopies(limit, minimum));
        EXPECT_FALSE(items.empty());
    }
    // No drive's rows were read: the entries held in memory answered.
    EXPECT_FALSE(fast->analysisSync([](Connection& c) {
        return c.isCached("SELECT id, parent_id, name, is_dir, size, item_count FROM entries WHERE drive_id = ? AND "
                          "snapshot = ?");
    }));
}

} // namespace

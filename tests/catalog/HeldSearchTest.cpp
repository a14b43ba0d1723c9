#include "CatalogFixture.h"

#include "catalog/HeldSearch.h"
#include "catalog/ParallelFor.h"
#include "support/Numbered.h"

#include <atomic>
#include <limits>

namespace {

// ---------------------------------------------------------------------------------------------
// The parallel scan against one pass over each drive's names.

// Three drives scanned side by side (their ids interleave), some names not plain UTF-8.
std::vector<std::shared_ptr<const NameIndex>> interleavedDrives()
{
    std::vector<std::shared_ptr<const NameIndex>> indexes;
    constexpr int64_t perDrive = 60;
    for (int64_t d = 0; d < 3; ++d) {
        auto index = std::make_shared<NameIndex>(NameIndex::Source{d + 1, 1, 10 + d, perDrive + 1});
        index->add(10 + d, std::nullopt, "", true, 0, 0, std::nullopt);
        for (int64_t k = 1; k <= perDrive; ++k) {
            const int64_t id = 10 + 3 * k + d;
            std::string name = ::numbered("name ", int(k)) + ::numbered(" d", int(d));
            if (k % 11 == 0)
                name += "\xFF bad";
            index->add(id, 10 + d, name, false, k, 0, std::nullopt);
        }
        index->seal();
        indexes.push_back(std::move(index));
    }
    return indexes;
}

// What the drives give one after another, merged in id order.
std::vector<int64_t> onePass(const std::vector<std::shared_ptr<const NameIndex>>& indexes,
                             const std::vector<std::string>& terms, std::size_t max)
{
    std::vector<int64_t> ids;
    for (const auto& index : indexes) {
        const std::vector<int64_t> found = *index->find(terms, max, {});
        ids.insert(ids.end(), found.begin(), found.end());
    }
    std::sort(ids.begin(), ids.end());
    if (ids.size() > max)
        ids.resize(max);
    return ids;
}

TEST(HeldSearchTest, RangesReadInParallelGiveWhatOnePassGives)
{
    const auto indexes = interleavedDrives();
    const std::vector<std::vector<std::string>> queries = {
        {"name"}, {"1"}, {"name 1", "d2"}, {"bad"}, {"D1"}, {"qqxyzzy"}, {"5", "bad"}};
    constexpr std::size_t all = std::numeric_limits<std::size_t>::max();
    for (const auto& terms : queries) {
        for (const std::size_t range : {std::size_t(1), std::size_t(2), std::size_t(7), std::size_t(64), heldSearchRange}) {
            for (const std::size_t max : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(13),
                                          std::size_t(61), all}) {
                SCOPED_TRACE(testing::Message() << terms.front() << " range " << range << " max " << max);
                const std::optional<std::vector<HeldHit>> hits = findHeld(indexes, terms, max, {}, range);
                ASSERT_TRUE(hits.has_value());
                std::vector<int64_t> ids;
                for (const HeldHit& hit : *hits) {
                    EXPECT_EQ(indexes[hit.drive]->idAt(hit.position), hit.id);
                    ids.push_back(hit.id);
                }
                EXPECT_EQ(ids, onePass(indexes, terms, max));
            }
        }
    }
}

TEST(HeldSearchTest, AStopEndsTheScanOnEveryThreadAndGivesNothing)
{
    const auto indexes = interleavedDrives();
    std::atomic<int> asked{0};
    const auto stopped = [&] { return asked.fetch_add(1) > 0; };
    // One range per entry: far more ranges than threads, none read once the stop is seen.
    EXPECT_EQ(findHeld(indexes, {"name"}, std::numeric_limits<std::size_t>::max(), stopped, 1), std::nullopt);
    EXPECT_LE(asked.load(), int(1 + 2 * usableCores()));
}

// ---------------------------------------------------------------------------------------------
// Hits built from the names held in memory against the catalog's statement and folder lookups.

class HeldHitsTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        openCatalog();
        rows = std::make_unique<CatalogRows>(file());
        auto& c = rows->connection();
        c.exec("BEGIN");
        // Three drives whose ids interleave, as when they are scanned side by side; the current
        // index is snapshot 2, an older one is left on the first.
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            drives.push_back(rows->drive(name, name == std::string("Beta") ? "Beta Label" : "", 2));
        for (const int64_t drive : drives)
            roots.push_back(rows->root(drive, 2));
        const int64_t oldFolder = rows->folder(drives[0], rows->root(drives[0], 1), "Old Top", 1);
        c.run("UPDATE drives SET root_id=? WHERE id=?", {roots[0], drives[0]});

        // Deep folders, some with names that are not UTF-8 or hold the replacement character.
        std::vector<int64_t> parents = roots;
        for (int level = 0; level < 40; ++level) {
            for (std::size_t d = 0; d < drives.size(); ++d) {
                std::string name = ::numbered("level ", level);
                if (level % 7 == 3)
                    name += "\xC3\x28 odd";
                if (level % 9 == 5)
                    name += "\xEF\xBF\xBD";
                parents[d] = rows->folder(drives[d], parents[d], name, 2);
                rows->file(drives[d], parents[d], ::numbered("hit ", level) + ".txt", 2);
                rows->file(drives[d], roots[d], ::numbered("top hit ", level) + "\xFF.bin", 2);
            }
        }
        // Folders whose parent is not among the drive's current entries: one below another
        // drive's folder, one below a folder of the drive's older index.
        const int64_t adopted = rows->folder(drives[2], parents[0], "Adopted", 2);
        rows->file(drives[2], adopted, "outside ref.txt", 2);
        const int64_t stale = rows->folder(drives[1], oldFolder, "Left Behind", 2);
        rows->file(drives[1], stale, "outside ref old.txt", 2);

        // Every column varied: no dates, fractional dates, NULL types, empty kinds, sizes beyond 32
        // bits, item counts.
        c.run("UPDATE entries SET created = CASE WHEN id % 3 = 0 THEN NULL ELSE id * 1000.5 END, "
              "modified = CASE WHEN id % 5 = 0 THEN NULL ELSE 1.6e9 + id * 7.25 END, "
              "uti = CASE WHEN id % 4 = 0 THEN NULL ELSE 'type/' || (id % 5) END, "
              "kind_desc = CASE WHEN id % 6 = 0 THEN '' ELSE 'Kind ' || (id % 3) END, "
              "size = CASE WHEN id % 7 = 0 THEN 5000000000 + id ELSE id END, "
              "item_count = CASE WHEN is_dir THEN id % 9 ELSE 0 END");
        for (const int64_t drive : drives) {
            c.run("UPDATE drives SET "
                  "file_count=(SELECT COUNT(*) FROM entries WHERE drive_id=?1 AND snapshot=2 AND is_dir=0), "
                  "folder_count=(SELECT COUNT(*) FROM entries WHERE drive_id=?1 AND snapshot=2 AND is_dir=1 "
                  "AND parent_id IS NOT NULL) WHERE id=?1",
                  {drive});
        }
        c.exec("COMMIT");
        plain = Database::open(folder());
        m_db->refreshNameIndexes();
        ASSERT_GT(m_db->nameIndexMemory(), 0u);
    }

    static bool cached(Database& db, const std::string& sql)
    {
        return db.searchSync([&](Connection& c) { return c.isCached(sql); });
    }

    static constexpr const char* folderLookup = "SELECT parent_id, name FROM entries WHERE id=?";

    std::unique_ptr<CatalogRows> rows;
    std::vector<int64_t> drives;
    std::vector<int64_t> roots;
    std::unique_ptr<Database> plain;
};

TEST_F(HeldHitsTest, HitsFromMemoryAreTheCatalogsHits)
{
    const std::optional<int64_t> scopes[] = {std::nullopt, drives[0], drives[1], drives[2]};
    for (const char* query : {"hit", "HIT txt", "level", "odd", "\xEF\xBF\xBD", "outside", "ref", "bin", "top 3", "Adopted", "0",
                              "qqxyzzy"}) {
        for (const std::optional<int64_t>& scope : scopes) {
            const int64_t found = int64_t(plain->search(query, scope, 100000).hits.size());
            for (const int64_t limit : {int64_t(100000), found + 1, found, found - 1, int64_t(40), int64_t(1),
                                        int64_t(0), std::numeric_limits<int64_t>::max()}) {
                SCOPED_TRACE(testing::Message() << "query \"" << query << "\" drive " << scope.value_or(0)
                                                << " limit " << limit);
                EXPECT_EQ(m_db->search(query, scope, limit), plain->search(query, scope, limit));
            }
        }
    }
}

TEST_F(HeldHitsTest, PathsComeFromMemoryAndFromTheCatalogOnlyPastTheDrivesEntries)
{
    // Forty folders deep, on every drive: no folder is looked up in the catalog.
    const Database::SearchHits deep = m_db->search("hit txt", std::nullopt, 1000);
    ASSERT_EQ(deep.hits.size(), 3u * 40u);
    EXPECT_FALSE(cached(*m_db, folderLookup));
    for (const SearchResult& hit : deep.hits)
        EXPECT_EQ(hit.folderPath.substr(0, 8), "/level 0") << hit.entry.name;

    // A folder below another drive's folder or below an older index: the walk goes on in the
    // catalog from there and ends where the catalog's own walk ends.
    const Database::SearchHits outside = m_db->search("outside", std::nullopt, 10);
    ASSERT_EQ(outside.hits.size(), 2u);
    EXPECT_TRUE(cached(*m_db, folderLookup));
    EXPECT_EQ(outside, plain->search("outside", std::nullopt, 10));
    EXPECT_EQ(outside.hits[0].folderPath.substr(0, 8), "/level 0");
    EXPECT_EQ(outside.hits[0].folderPath.substr(outside.hits[0].folderPath.size() - 8), "/Adopted");
    EXPECT_EQ(outside.hits[1].folderPath, "/Old Top/Left Behind");
}

TEST_F(HeldHitsTest, ManyRangesOfOneDriveKeepTheCatalogsOrderAndLimit)
{
    // Enough entries that the names are read in several ranges at once.
    const int64_t bulk = int64_t(3 * heldSearchRange);
    rows->connection().run("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<?2) "
                           "INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir, size, modified) "
                           "SELECT ?1, 2, (SELECT root_id FROM drives WHERE id=?1), 'bulk '||x, 0, x, x FROM n",
                           {drives[0], bulk});
    rows->connection().run("UPDATE drives SET file_count=file_count+? WHERE id=?", {bulk, drives[0]});
    m_db->refreshNameIndexes();
    // Every entry matches "bulk": only the first ranges are needed for 2000 of them.
    EXPECT_EQ(m_db->search("bulk", std::nullopt, 2000), plain->search("bulk", std::nullopt, 2000));
    for (const char* query : {"bulk 1", "bulk 39321", "hit"}) {
        const int64_t found = int64_t(plain->search(query, std::nullopt, bulk + 1000).hits.size());
        for (const int64_t limit : {int64_t(2000), found, found - 1}) {
            SCOPED_TRACE(testing::Message() << "query \"" << query << "\" limit " << limit);
            EXPECT_EQ(m_db->search(query, std::nullopt, limit), plain->search(query, std::nullopt, limit));
        }
    }
}

} // namespace

namespace {

// The positions of the names that hold every term, comparing bytes, ASCII letters caseless: the
// plain scan that no filter may differ from.
std::vector<int64_t> plainScan(const std::vector<std::string>& names, const std::vector<std::string>& terms)
{
    const auto caseless = [](std::string text) {
        for (char& c : text)
            c = char(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
        return text;
    };
    std::vector<int64_t> positions;
    for (std::size_t k = 1; k < names.size(); ++k) {
        bool all = true;
        for (const std::string& term : terms)
            all = all && caseless(names[k]).find(caseless(term)) != std::string::npos;
        if (all)
            positions.push_back(int64_t(k));
    }
    return positions;
}

// Each row of a table of terms with each way the processor has of reading the names.
std::vector<std::pair<std::vector<std::string>, CandidatePath>>
withEveryWay(const std::vector<std::vector<std::string>>& table)
{
    std::vector<std::pair<std::vector<std::string>, CandidatePath>> rows;
    for (const std::vector<std::string>& terms : table) {
        for (const CandidatePath path : runnableCandidatePaths())
            rows.emplace_back(terms, path);
    }
    return rows;
}

// Names that hold a term's letters in other names of the same run, or across the end of one
// name and the start of the next, must not be taken for hits; runs that lack them are passed
// over. The reference compares every name byte by byte, ASCII letters caseless.
TEST(HeldSearchTest, RunsPassedOverForTheirPairsHideNoHit)
{
    std::vector<std::string> names;
    NameIndex index({1, 1, 1, 0});
    index.add(1, std::nullopt, "", true, 0, 0, std::nullopt);
    names.push_back("");
    for (int k = 1; k < 2000; ++k) {
        std::string name = ::numbered("file ", k);
        if (k == 255 || k == 256 || k == 1999)
            name = ::numbered("Kilimanjaro summit ", k);
        else if (k == 700)
            name = "KILIMAN"; // the next name begins with the rest of the term
        else if (k == 701)
            name = "jaro";
        else if (k == 900)
            name = "ki li ma nj ar o"; // every pair of the term but "li" -> "il" apart
        else if (k == 1500)
            name = "caf\xC3\xA9 kilimanjaro\xFF"; // aside: matched by SQLite's LIKE
        names.push_back(name);
        index.add(1 + k, int64_t(1), name, false, 1, 0, std::nullopt);
    }
    index.seal();
    const std::vector<std::vector<std::string>> table{
        {"kilimanjaro"}, {"KILIMANJARO", "summit"}, {"manjaro", "256"}, {"maNJ"}, {"ki"}, {"k"}, {"jaro"}, {"qqxyzzy"},
        {"file 1", "9"}};
    for (const auto& [terms, path] : withEveryWay(table)) {
        std::vector<int64_t> expected = plainScan(names, terms);
        for (int64_t& id : expected)
            ++id;
        SCOPED_TRACE(testing::Message() << terms.front() << " way " << int(path));
        index.setCandidatePath(path);
        EXPECT_EQ(index.find(terms, 10000, {}), expected);
        for (const std::size_t from : {std::size_t(0), std::size_t(200), std::size_t(256), std::size_t(1000)}) {
            std::vector<uint32_t> inRange;
            for (int64_t id : expected) {
                if (std::size_t(id - 1) >= from && std::size_t(id - 1) < from + 600)
                    inRange.push_back(uint32_t(id - 1));
            }
            EXPECT_EQ(index.findAt(terms, 10000, {}, from, from + 600), inRange) << from;
        }
    }
}

// Camera-numbered names, where digits and common letters fill every run's set of pairs, with
// terms planted at the edges of runs, split over two names and over two runs, and spelt with
// every group of three a term has but not the term itself: every term of the table finds what
// the plain scan finds, in every range.
TEST(HeldSearchTest, RunsPassedOverForTheirGroupsOfThreeHideNoHit)
{
    std::vector<std::string> names{""};
    for (int k = 1; k < 3000; ++k) {
        const int number = (k * 7) % 10000;
        std::string name = ::numbered(k % 2 ? "IMG_" : "dsc0", 1000 + number) + (k % 3 ? ".CR2" : ".jpg");
        switch (k) {
        case 127: name = "2017-05-12 Wedding Paris"; break; // the last name of a run
        case 128: name = "WEDDING shoot 2017"; break; // the first of the next
        case 1000: name = "photos 20"; break; // the term over two names: "20" and "17"
        case 1001: name = "17 photos"; break;
        case 1151: name = "end of 201"; break; // and over two runs
        case 1152: name = "7 start"; break;
        case 1500: name = "201 017 wed ddi ing"; break; // every group, never the term
        case 1501: name = "2 0 1 7"; break;
        case 2000: name = "caf\xC3\xA9 2017 wedding\xFF"; break; // aside: matched by SQLite's LIKE
        case 2999: name = "Shoot of 2017"; break; // the very last
        default: break;
        }
        names.push_back(name);
    }
    NameIndex index({1, 1, 1, int64_t(names.size())});
    index.add(1, std::nullopt, names[0], true, 0, 0, std::nullopt);
    for (std::size_t k = 1; k < names.size(); ++k)
        index.add(int64_t(k) + 1, int64_t(1), names[k], false, 1, 0, std::nullopt);
    index.seal();

    const std::vector<std::vector<std::string>> table{
        {"2017"},   {"2017", "wedding", "shoot"}, {"017"},    {"201"},  {"20"},     {"7"},       {"wed"},
        {"WEDDING"}, {"img_1"},                    {".cr2", "999"}, {"dsc01"}, {"g_100"}, {"qqxyzzy"}, {"0 1"},
        {"2017", "paris"}, {"17 p"}, {"f 2"}, {"t"}, {"of 2017"}};
    for (const auto& [terms, path] : withEveryWay(table)) {
        std::string shown;
        for (const std::string& term : terms)
            shown += "[" + term + "]";
        SCOPED_TRACE(testing::Message() << shown << " way " << int(path));
        index.setCandidatePath(path);
        const std::vector<int64_t> positions = plainScan(names, terms);
        std::vector<int64_t> ids;
        for (const int64_t k : positions)
            ids.push_back(k + 1);
        EXPECT_EQ(index.find(terms, 100000, {}), ids);
        for (const std::size_t from : {std::size_t(0), std::size_t(127), std::size_t(128), std::size_t(1100)}) {
            for (const std::size_t to : {from + 1, from + 129, from + 1000, names.size()}) {
                std::vector<uint32_t> inRange;
                for (const int64_t k : positions) {
                    if (std::size_t(k) >= from && std::size_t(k) < to)
                        inRange.push_back(uint32_t(k));
                }
                EXPECT_EQ(index.findAt(terms, 100000, {}, from, to), inRange) << from << " to " << to;
            }
        }
    }
}

} // namespace

#include "CatalogFixture.h"

#include "catalog/NameIndex.h"
#include "catalog/Saturating.h"
#include "catalog/SearchTerms.h"
#include "support/QueueLatch.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <limits>
#include <map>
#include <semaphore>
#include <thread>

namespace {

// The statement that search runs on the catalog, as written for it: the reference the names held
// in memory must agree with.
std::string likeStatement(std::size_t terms, bool oneDrive)
{
    std::string sql = std::string("SELECT ") + Database::entryColumns + ", COALESCE(NULLIF(d.label,''), d.name)\n" +
        "FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot\n" +
        "WHERE e.parent_id IS NOT NULL AND ";
    for (std::size_t i = 0; i < terms; ++i)
        sql += std::string(i ? " AND " : "") + "e.name LIKE ? ESCAPE '\\'";
    return sql + (oneDrive ? " AND e.drive_id = ?" : "") + "\nLIMIT ?";
}

// Names chosen where byte comparison and SQLite's LIKE could part: wildcards and the escape
// character, ASCII and non-ASCII letter case, bytes that are not UTF-8 (lone, overlong, a
// surrogate), the characters SQLite reads bad bytes as, and names long and short.
const char* const trickyNames[] = {
    "100% done.txt",
    "1000 done.txt",
    "a_b.txt",
    "axb.txt",
    "a\\b.txt",
    "a\\%.txt",
    "IMG_0001.JPG",
    "img_0002.jpg",
    "Img-Report.PDF",
    "\xC3\x89"
    "cole.txt",
    "\xC3\xA9"
    "cole.txt",
    "\xC3\x84"
    "BC",
    "\xC3\xA4"
    "bc",
    "caf\xC3\xA9",
    "CAF\xC3\x89",
    "bad\xFF"
    "name",
    "lone\xC3"
    "x",
    "over\xC0\x80"
    "long",
    "over\xE0\x82\xA9"
    "long3",
    "sur\xED\xA0\x80"
    "rogate",
    "rep\xEF\xBF\xBD"
    "char",
    "non\xEF\xBF\xBE"
    "char",
    "\xC2\xA9"
    "long3",
    "x",
    "xx",
    "a very long name with many words in it for the vector reads to cross blocks IMG.jpg",
    "foo-and-bar.txt",
    "bar_foo.txt",
    "foo.txt",
    "Bar.TXT",
    "\xE2\x82\xAC"
    "uro 5.txt",
    "\xF0\x9F\x93\xB7 photo.heic"};

const char* const queries[] = {"100%",
                               "a_b",
                               "a\\b",
                               "\\",
                               "\\%",
                               "%",
                               "_",
                               "img",
                               "IMG jpg",
                               "jpg img 000",
                               "\xC3\xA9"
                               "cole",
                               "\xC3\x89"
                               "COLE",
                               "COLE",
                               "\xC3\xA4"
                               "bc",
                               "BC",
                               "caf\xC3\xA9",
                               "caf",
                               "\xFF",
                               "bad",
                               "\xC3",
                               "\xC0\x80",
                               "\xC2\xA9",
                               "\xEF\xBF\xBD",
                               "char",
                               "rogate",
                               "x",
                               "xx",
                               "blocks img.JPG",
                               "foo bar",
                               "  BAR\tfoo ",
                               "\xE2\x82\xAC",
                               "\xF0\x9F\x93\xB7",
                               "qqxyzzy",
                               "o",
                               "t"};

class NameIndexSearchTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        openCatalog();
        rows = std::make_unique<CatalogRows>(file());
        // Two drives with the same names in folders, one with a label; an older index and an
        // unfinished scan that must never be found; a removed drive's rows.
        for (const char* name : {"Photos", "Backup"}) {
            const int64_t drive = rows->drive(name, name == std::string("Backup") ? "My Backup" : "", 2);
            const int64_t root = rows->root(drive, 2);
            const int64_t folder = rows->folder(drive, root, "Folder A", 2);
            const int64_t inner = rows->folder(drive, folder, "Inner", 2);
            int n = 0;
            for (const char* entry : trickyNames) {
                const int64_t parent = n % 3 == 0 ? root : n % 3 == 1 ? folder : inner;
                rows->file(drive, parent, entry, 2);
                rows->file(drive, root, entry, 1);
                rows->file(drive, root, entry, 3);
                ++n;
            }
            raw()->run("UPDATE drives SET root_id=?1, "
                       "file_count=(SELECT COUNT(*) FROM entries WHERE drive_id=?2 AND snapshot=2 AND is_dir=0), "
                       "folder_count=(SELECT COUNT(*) FROM entries WHERE drive_id=?2 AND snapshot=2 AND is_dir=1 "
                       "AND parent_id IS NOT NULL) WHERE id=?2",
                       {root, drive});
            drives.push_back(drive);
        }
        const int64_t gone = rows->drive("Gone", "", 2);
        rows->file(gone, rows->root(gone, 2), "IMG_gone.jpg", 2);
        raw()->run("DELETE FROM drives WHERE id=?", {gone});
        // A drive added and never scanned.
        rows->drive("Fresh", "", 0);

        plain = Database::open(folder());
        m_db->refreshNameIndexes();
    }

    // Whether the last search on `db` ran the LIKE statement on the search connection.
    static bool ranStatement(Database& db, std::size_t terms, bool oneDrive)
    {
        return db.searchSync([&](Connection& c) { return c.isCached(likeStatement(terms, oneDrive)); });
    }

    std::unique_ptr<CatalogRows> rows;
    std::vector<int64_t> drives;
    // The same catalog, answering from the catalog alone.
    std::unique_ptr<Database> plain;
};

TEST_F(NameIndexSearchTest, NamesInMemoryFindWhatTheStatementFinds)
{
    ASSERT_GT(m_db->nameIndexMemory(), 0u);
    const std::optional<int64_t> scopes[] = {std::nullopt, drives[0], drives[1], int64_t(999)};
    for (const char* query : queries) {
        const std::size_t terms = splitSearchTerms(query).size();
        // A catalog of its own per query, so the statement cache tells which way it went.
        m_db = Database::open(folder());
        m_db->refreshNameIndexes();
        for (const std::optional<int64_t>& scope : scopes) {
            // Every hit, then exactly as many as there are, then one fewer.
            const Database::SearchHits all = plain->search(query, scope, 1000);
            const int64_t found = int64_t(all.hits.size());
            for (const int64_t limit : {int64_t(1000), found, found - 1, int64_t(1), int64_t(0)}) {
                SCOPED_TRACE(testing::Message()
                             << "query \"" << query << "\" drive " << scope.value_or(0) << " limit " << limit);
                const Database::SearchHits expected = plain->search(query, scope, limit);
                const Database::SearchHits fast = m_db->search(query, scope, limit);
                EXPECT_EQ(fast, expected);
                EXPECT_EQ(expected.hasMore, found > std::max<int64_t>(limit, 0));
            }
            // Terms that bytes cannot stand for go to the statement; all others never do.
            bool plainTerms = true;
            for (const std::string& term : splitSearchTerms(query))
                plainTerms = plainTerms && NameIndex::isPlain(term);
            EXPECT_EQ(ranStatement(*m_db, terms, scope.has_value()), !plainTerms) << query;
        }
    }
}

TEST_F(NameIndexSearchTest, ARescannedOrRemovedDriveIsReadFromTheCatalogUntilItsNamesAreRefreshed)
{
    // A scan's switch: the drive's names in memory are of the old index now.
    rows->root(drives[0], 3);
    raw()->run("UPDATE drives SET snapshot=3, root_id=(SELECT id FROM entries WHERE drive_id=?1 AND snapshot=3 AND "
               "parent_id IS NULL) WHERE id=?1",
               {drives[0]});
    raw()->run("INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir) SELECT ?1, 3, id, 'new-one.txt', 0 "
               "FROM entries WHERE drive_id=?1 AND snapshot=3 AND parent_id IS NULL",
               {drives[0]});
    EXPECT_EQ(m_db->search("new-one", std::nullopt, 10), plain->search("new-one", std::nullopt, 10));
    EXPECT_EQ(m_db->search("new-one", std::nullopt, 10).hits.size(), 1u);
    // The other drive's names still answer for it: the rescanned drive alone is read.
    EXPECT_TRUE(ranStatement(*m_db, 1, true));
    EXPECT_FALSE(ranStatement(*m_db, 1, false));

    // The counts do not add up for the new index, so its names are not taken in: still the statement.
    m_db->refreshNameIndexes();
    EXPECT_EQ(m_db->search("img", drives[0], 100), plain->search("img", drives[0], 100));

    // Once the drive row tells the truth, the names come into memory and answer alone.
    raw()->run("UPDATE drives SET file_count=(SELECT COUNT(*) FROM entries WHERE drive_id=?1 AND snapshot=3 AND "
               "parent_id IS NOT NULL), folder_count=0 WHERE id=?1",
               {drives[0]});
    m_db->refreshNameIndexes();
    const std::size_t before = m_db->nameIndexMemory();
    auto fresh = Database::open(folder());
    EXPECT_EQ(m_db->search("img", std::nullopt, 100), fresh->search("img", std::nullopt, 100));

    // A removed drive's names go at the next refresh and are never searched meanwhile.
    raw()->run("DELETE FROM drives WHERE id=?", {drives[1]});
    EXPECT_EQ(m_db->search("img", std::nullopt, 100), fresh->search("img", std::nullopt, 100));
    m_db->refreshNameIndexes();
    EXPECT_LT(m_db->nameIndexMemory(), before);
    EXPECT_EQ(m_db->search("img", std::nullopt, 100), fresh->search("img", std::nullopt, 100));
}

// While the names of one drive are still being read (here: its drive row no longer matches what
// was read), the other drive answers from memory and that one from its own rows; together they
// give the statement's hits, in its order, up to each limit.
TEST_F(NameIndexSearchTest, DrivesWhoseNamesAreNotHeldYetAreReadAloneAndMergedInOrder)
{
    for (std::size_t missing = 0; missing < drives.size(); ++missing) {
        m_db = Database::open(folder());
        m_db->refreshNameIndexes();
        raw()->run("UPDATE drives SET file_count=file_count+1 WHERE id=?", {drives[missing]});
        for (const char* query : {"img", "txt", "foo bar", "o", "qqxyzzy", "a_b"}) {
            for (const std::optional<int64_t>& scope : {std::optional<int64_t>(), std::optional(drives[missing]),
                                                        std::optional(drives[1 - missing])}) {
                const int64_t found = int64_t(plain->search(query, scope, 1000).hits.size());
                for (const int64_t limit : {int64_t(1000), found, found - 1, int64_t(1), int64_t(0)}) {
                    SCOPED_TRACE(testing::Message() << "missing " << missing << " query \"" << query << "\" drive "
                                                    << scope.value_or(0) << " limit " << limit);
                    EXPECT_EQ(m_db->search(query, scope, limit), plain->search(query, scope, limit));
                }
            }
        }
        EXPECT_TRUE(ranStatement(*m_db, 1, true));
        EXPECT_FALSE(ranStatement(*m_db, 1, false));
        raw()->run("UPDATE drives SET file_count=file_count-1 WHERE id=?", {drives[missing]});
    }
}

TEST_F(NameIndexSearchTest, ASearchThatANewerOneReplacesGivesNothingAndSaysSo)
{
    for (Database* db : {m_db.get(), plain.get()}) {
        SCOPED_TRACE(db == m_db.get() ? "names in memory" : "catalog");
        // Both searches wait behind a block on the search queue; the first is replaced before
        // it gets there.
        std::binary_semaphore letGo{0};
        db->searchQueue().async([&] { letGo.acquire(); });
        const uint64_t started = db->searchesStarted();
        Database::SearchHits older, newer;
        std::thread first([&] { older = db->search("img", std::nullopt, 100); });
        while (db->searchesStarted() == started)
            std::this_thread::yield();
        std::thread second([&] { newer = db->search("img", std::nullopt, 100); });
        while (db->searchesStarted() == started + 1)
            std::this_thread::yield();
        letGo.release();
        first.join();
        second.join();
        EXPECT_TRUE(older.superseded);
        EXPECT_TRUE(older.hits.empty());
        EXPECT_FALSE(newer.superseded);
        EXPECT_EQ(newer, plain->search("img", std::nullopt, 100));
    }
}

TEST_F(NameIndexSearchTest, AnAnalysisHoldingItsQueueNeverDelaysASearch)
{
    for (Database* db : {m_db.get(), plain.get()}) {
        SCOPED_TRACE(db == m_db.get() ? "names in memory" : "catalog");
        const Database::SearchHits expected = db->search("img", std::nullopt, 100);
        ASSERT_FALSE(expected.hits.empty());
        QueueLatch analysis(db->analysisQueue());
        auto found = std::async(std::launch::async, [db] { return db->search("img", std::nullopt, 100); });
        ASSERT_EQ(found.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_EQ(found.get(), expected);
        analysis.release();
    }
}

TEST_F(NameIndexSearchTest, ASearchWhoseStopIsAskedGivesNothingAndSaysSo)
{
    for (Database* db : {m_db.get(), plain.get()}) {
        SCOPED_TRACE(db == m_db.get() ? "names in memory" : "catalog");
        std::stop_source stop;
        stop.request_stop();
        const Database::SearchHits stopped = db->search("img", std::nullopt, 100, stop.get_token());
        EXPECT_TRUE(stopped.superseded);
        EXPECT_TRUE(stopped.hits.empty());
        // Only the caller's own stop counts: a token never asked changes nothing.
        EXPECT_EQ(db->search("img", std::nullopt, 100, std::stop_source().get_token()),
                  plain->search("img", std::nullopt, 100));
    }
}

TEST_F(NameIndexSearchTest, AStopAskedWhileTheCatalogsStatementRunsEndsItWithNothing)
{
    // Enough rows that reading them all takes a while; the search asks for every one.
    const int64_t drive = drives[0];
    raw()->run("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<300000) "
               "INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir) "
               "SELECT ?1, 2, (SELECT root_id FROM drives WHERE id=?1), 'bulk '||x, 0 FROM n",
               {drive});
    constexpr int64_t everything = std::numeric_limits<int64_t>::max();
    std::stop_source stop;
    const uint64_t started = plain->searchesStarted();
    auto found = std::async(std::launch::async,
                            [&] { return plain->search("bulk", std::nullopt, everything, stop.get_token()); });
    while (plain->searchesStarted() == started)
        std::this_thread::yield();
    stop.request_stop();
    ASSERT_EQ(found.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const Database::SearchHits stopped = found.get();
    EXPECT_TRUE(stopped.superseded);
    EXPECT_TRUE(stopped.hits.empty());
    EXPECT_EQ(plain->search("bulk", std::nullopt, everything).hits.size(), 300000u);
}

TEST(NameIndexTest, PlainTextIsUtf8ThatBytesCanStandFor)
{
    const struct {
        const char* text;
        bool plain;
    } cases[] = {
        {"abc", true},           {"caf\xC3\xA9", true},
        {"\xE2\x82\xAC", true},  {"\xF0\x9F\x93\xB7", true},
        {"\xEF\xBF\xBC", true},  {"\xFF", false},
        {"\xC3", false},         {"\xC0\x80", false},
        {"\xE0\x82\xA9", false}, {"\xED\xA0\x80", false},
        {"\xEF\xBF\xBD", false}, {"\xEF\xBF\xBE", false},
        {"\xEF\xBF\xBF", false}, {"\xF4\x90\x80\x80", false},
        {"\xC3\xA9\xA9", false}, {"\x80", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameIndex::isPlain(c.text), c.plain) << c.text;
    EXPECT_FALSE(NameIndex::isPlain(std::string_view("a\0b", 3)));
}

TEST(NameIndexTest, TermsLongerThanEveryNameAreReadSafely)
{
    NameIndex index({1, 1, 1, 0});
    index.add(2, int64_t(1), "short", false, 1, 0, std::nullopt);
    index.add(3, int64_t(1), std::string(150, 'a'), false, 1, 0, std::nullopt);
    index.seal();
    for (const CandidatePath path : runnableCandidatePaths()) {
        SCOPED_TRACE(int(path));
        index.setCandidatePath(path);
        EXPECT_EQ(index.find({std::string(300, 'a')}, 10, {}), std::vector<int64_t>{});
        EXPECT_EQ(index.find({std::string(150, 'A')}, 10, {}), std::vector<int64_t>{3});
        EXPECT_EQ(index.find({std::string(149, 'a') + "b"}, 10, {}), std::vector<int64_t>{});
    }
}

TEST(NameIndexTest, AFindThatIsAskedToStopGivesNothing)
{
    NameIndex index({1, 1, 1, 0});
    for (int i = 0; i < 200000; ++i)
        index.add(i + 2, int64_t(1), "name " + std::to_string(i), false, 1, 0, std::nullopt);
    index.seal();
    for (const CandidatePath path : runnableCandidatePaths()) {
        SCOPED_TRACE(int(path));
        index.setCandidatePath(path);
        EXPECT_EQ(index.find({"name 199999"}, 10, [] { return false; }), std::vector<int64_t>{200001});
        EXPECT_EQ(index.find({"name 199999"}, 10, [] { return true; }), std::nullopt);
        EXPECT_EQ(index.find({"NAME 1"}, 3, {}), (std::vector<int64_t>{3, 12, 13}));
    }
}

// Names of every length up to past two vectors, the term at their start, middle and end, so that
// hits fall at every place in a vector and across the edge of one; terms of one byte, longer than
// a vector, of non-ASCII letters, over two names, and absent. Every way of reading the names
// finds what a comparison of each name finds, and stops after the same hits.
TEST(NameIndexTest, EveryWayOfReadingTheNamesFindsTheSameHits)
{
    std::vector<std::string> names{""};
    const std::string filler = "abcdefghij0123456789 ._-ABCDEFGHIJ0123456789 ._-abcdefghij0123456789";
    for (std::size_t length = 0; length <= 70; ++length) {
        const std::string body = filler.substr(0, length);
        names.push_back("Kiwi" + body);
        names.push_back(body + "kIWI");
        names.push_back(body.substr(0, length / 2) + "kiwi" + body.substr(length / 2));
        names.push_back(body);
    }
    for (const char* name : {"kiw", "i next", "caf\xC3\xA9 \xE2\x82\xAC", "CAF\xC3\x89", "x"})
        names.emplace_back(name);
    names.push_back(std::string(80, 'x'));

    NameIndex index({1, 1, 1, int64_t(names.size())});
    index.add(1, std::nullopt, names[0], true, 0, 0, std::nullopt);
    for (std::size_t k = 1; k < names.size(); ++k)
        index.add(int64_t(k) + 1, int64_t(1), names[k], false, 1, 0, std::nullopt);
    index.seal();

    const auto caseless = [](std::string text) {
        for (char& c : text)
            c = char(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
        return text;
    };
    const std::vector<std::vector<std::string>> table{{"kiwi"},
                                                      {"KIWI"},
                                                      {"k"},
                                                      {"x"},
                                                      {"9 ."},
                                                      {"j0"},
                                                      {"-a"},
                                                      {std::string(40, 'x')},
                                                      {std::string(81, 'x')},
                                                      {"\xC3\xA9"},
                                                      {"caf\xC3\xA9"},
                                                      {"\xE2\x82\xAC"},
                                                      {"kiwi", "J"},
                                                      {"i next"},
                                                      {"kiwii"},
                                                      {"qqxyzzy"}};
    for (const std::vector<std::string>& terms : table) {
        std::vector<int64_t> expected;
        for (std::size_t k = 1; k < names.size(); ++k) {
            bool all = true;
            for (const std::string& term : terms)
                all = all && caseless(names[k]).find(caseless(term)) != std::string::npos;
            if (all)
                expected.push_back(int64_t(k) + 1);
        }
        for (const CandidatePath path : runnableCandidatePaths()) {
            SCOPED_TRACE(testing::Message() << "[" << terms.front() << "] way " << int(path));
            index.setCandidatePath(path);
            EXPECT_EQ(index.find(terms, 100000, {}), expected);
            for (const std::size_t max : {std::size_t(1), std::size_t(7)}) {
                const std::vector<int64_t> first(expected.begin(),
                                                 expected.begin() + std::ptrdiff_t(std::min(max, expected.size())));
                EXPECT_EQ(index.find(terms, max, {}), first) << max;
            }
        }
    }
}

} // namespace

namespace {

// Ids that follow one another and ids with gaps (drives scanned side by side) give every entry
// its own id and parent, whether the gap comes first, in the middle or never.
TEST(NameIndexTest, IdsWithAndWithoutGapsAreKeptExactly)
{
    const std::vector<std::vector<int64_t>> cases = {{5, 6, 7, 8, 9}, {5, 7, 8, 9, 30}, {5, 6, 7, 8, 1000}, {5, 9, 10}};
    for (const std::vector<int64_t>& ids : cases) {
        SCOPED_TRACE(ids.back());
        NameIndex index({1, 1, ids.front(), int64_t(ids.size())});
        index.add(ids[0], std::nullopt, "root", true, 0, 0, std::nullopt);
        for (std::size_t k = 1; k < ids.size(); ++k)
            index.add(ids[k], k == 1 ? ids[0] : ids[1], "name " + std::to_string(ids[k]), k == 1, 1, 0, std::nullopt);
        index.seal();
        std::vector<uint32_t> parents{NameIndex::noPosition, 0};
        for (std::size_t k = 0; k < ids.size(); ++k) {
            EXPECT_EQ(index.idAt(k), ids[k]);
            EXPECT_EQ(index.parentIdAt(k), k == 0 ? std::nullopt : std::optional(k == 1 ? ids[0] : ids[1]));
            if (k >= 2)
                parents.push_back(1);
        }
        EXPECT_EQ(index.parentPositions(), parents);
        EXPECT_EQ(index.find({"NAME " + std::to_string(ids.back())}, 10, {}), std::vector<int64_t>{ids.back()});
        std::vector<int64_t> seen;
        index.forEachEntry([&](int64_t id, auto&&...) { seen.push_back(id); });
        EXPECT_EQ(seen, ids);
    }
}

} // namespace

namespace {

// What one entry was added with, as the index must give it back.
struct HeldRow {
    int64_t id;
    std::optional<int64_t> parent;
    std::string name;
    bool isDir;
    int64_t size;
    int64_t itemCount;
    std::optional<std::string> uti;
};

// Entries at the edges of what the compact arrays hold in place: runs of names too long for a
// two-byte distance from their run's start, names kept aside (not UTF-8, a NUL inside, empty),
// sizes at and past 32 bits, and more type identifiers than a byte tells apart, the widening
// coming between entries already held.
TEST(NameIndexTest, EntriesAtTheLimitsOfTheCompactFieldsComeBackAsAdded)
{
    std::vector<HeldRow> rows{{100, std::nullopt, "Volume", true, 0, 3, "public.volume"}};
    const auto add = [&](std::optional<int64_t> parent, std::string name, bool isDir, int64_t size,
                         std::optional<std::string> uti, int64_t itemCount = 0) {
        rows.push_back({rows.back().id + 1, parent, std::move(name), isDir, size, itemCount, std::move(uti)});
    };
    add(100, "Folder", true, 0, std::nullopt, 7);
    for (int i = 0; i < 100; ++i)
        add(101, "short " + std::to_string(i) + ".jpg", false, i, "image/jpeg");
    // 200 names of 3,000 bytes: every run of 64 of them spans 192 kilobytes.
    for (int i = 0; i < 200; ++i)
        add(101, std::string(2990, 'L') + " long " + std::to_string(i), false, 1, "text/plain");
    const std::string asides[] = {"\xFF\xFE raw", std::string("nul\0inside", 10), "", "bad \xC3 byte", "\xEF\xBF\xBD"};
    for (const std::string& aside : asides)
        add(101, aside, false, 2, std::nullopt);
    const int64_t sizes[] = {
        0, int64_t(UINT32_MAX) - 1, int64_t(UINT32_MAX), int64_t(1) << 40, std::numeric_limits<int64_t>::max(), -1};
    for (const int64_t size : sizes)
        add(101, "sized " + std::to_string(size), false, size, "video/mp4");
    // 300 identifiers: the 255th and later take the types to two bytes; folders come before and
    // after.
    for (int i = 0; i < 300; ++i) {
        add(101, "typed " + std::to_string(i), false, 3, "type/n" + std::to_string(i));
        if (i % 100 == 0)
            add(101, "sub " + std::to_string(i), true, 0, std::nullopt, 1);
    }
    add(101, "last short name", false, 4, "image/jpeg");

    NameIndex index({1, 1, 100, int64_t(rows.size())});
    for (const HeldRow& row : rows)
        index.add(row.id, row.parent, row.name, row.isDir, row.size, row.itemCount, row.uti);
    index.seal();

    ASSERT_EQ(index.size(), rows.size());
    std::size_t k = 0;
    index.forEachEntry([&](int64_t id, std::optional<int64_t> parent, std::string_view name, bool isDir, int64_t size,
                           int64_t itemCount) {
        ASSERT_LT(k, rows.size());
        const HeldRow& row = rows[k];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(id, row.id);
        EXPECT_EQ(parent, row.parent);
        // The root's name is never searched and is not held.
        const std::string_view held = row.parent ? std::string_view(row.name) : std::string_view();
        EXPECT_EQ(name, held);
        EXPECT_EQ(index.nameAt(k), held);
        EXPECT_EQ(isDir, row.isDir);
        EXPECT_EQ(index.isDirAt(k), row.isDir);
        EXPECT_EQ(size, row.size);
        EXPECT_EQ(index.sizeAt(k), row.size);
        EXPECT_EQ(itemCount, row.itemCount);
        EXPECT_EQ(index.itemCountAt(k), row.itemCount);
        EXPECT_EQ(index.positionOf(row.id), k);
        const std::size_t type = index.typeAt(k);
        if (row.isDir || !row.uti)
            EXPECT_EQ(type, NameIndex::noType);
        else
            EXPECT_EQ(index.typeNames().at(type), *row.uti);
        ++k;
    });
    EXPECT_EQ(k, rows.size());

    std::vector<std::pair<std::optional<std::string>, NameIndex::TypeSum>> sums;
    index.addTypeTotals(sums);
    std::map<std::optional<std::string>, std::pair<int64_t, int64_t>> expected;
    for (const HeldRow& row : rows) {
        if (row.isDir)
            continue;
        auto& [count, bytes] = expected[row.uti];
        count += 1;
        bytes = Saturating::add(bytes, row.size);
    }
    ASSERT_EQ(sums.size(), expected.size());
    for (const auto& [uti, sum] : sums) {
        SCOPED_TRACE(uti.value_or("NULL"));
        EXPECT_EQ(sum.count, expected.at(uti).first);
        EXPECT_EQ(sum.bytes, expected.at(uti).second);
    }

    // Names on either side of the long runs, in them, and kept aside, are found as the catalog
    // finds them.
    const auto idOf = [&](std::string_view name) {
        return std::find_if(rows.begin(), rows.end(), [&](const HeldRow& row) { return row.name == name; })->id;
    };
    EXPECT_EQ(index.find({"short 99."}, 10, {}), std::vector<int64_t>{idOf("short 99.jpg")});
    EXPECT_EQ(index.find({"l long 199"}, 10, {}), std::vector<int64_t>{idOf(std::string(2990, 'L') + " long 199")});
    EXPECT_EQ(index.find({"long 17"}, 300, {}).value().size(), 11u);
    EXPECT_EQ(index.find({"LAST SHORT"}, 10, {}), std::vector<int64_t>{idOf("last short name")});
    EXPECT_EQ(index.find({"typed 299"}, 10, {}), std::vector<int64_t>{idOf("typed 299")});
    EXPECT_EQ(index.find({"raw"}, 10, {}), std::vector<int64_t>{idOf("\xFF\xFE raw")});
    EXPECT_EQ(index.find({"byte"}, 10, {}), std::vector<int64_t>{idOf("bad \xC3 byte")});
}

} // namespace

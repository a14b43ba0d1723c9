#include "CatalogFixture.h"

#include "catalog/NameLoadOrder.h"

#include <atomic>
#include <future>
#include <set>
#include <thread>

namespace {

// A scan's items: `folders` folders in the root, then `files` files spread over them and the
// root, each name carrying `word` and its number, sizes and types varied.
std::vector<ScannedEntry> scanItems(const std::string& word, int folders, int files)
{
    std::vector<ScannedEntry> items;
    for (int f = 0; f < folders; ++f) {
        ScannedEntry folder;
        folder.isDir = true;
        folder.name = "Folder " + std::to_string(f);
        folder.kindDesc = "Folder";
        folder.uti = "inode/directory";
        items.push_back(std::move(folder));
    }
    for (int i = 0; i < files; ++i) {
        ScannedEntry file;
        file.folder = uint32_t(i % (folders + 1));
        file.name = word + " " + std::to_string(i) + (i % 2 ? ".jpg" : ".txt");
        file.size = i % 5 == 0 ? int64_t(5) << 32 : 100 + i;
        if (i % 3 != 0)
            file.uti = i % 2 ? "image/jpeg" : "text/plain";
        file.kindDesc = "Document";
        items.push_back(std::move(file));
    }
    return items;
}

// The statement the catalog's own search runs.
std::string likeSQL(bool oneDrive)
{
    return std::string("SELECT ") + Database::entryColumns + ", COALESCE(NULLIF(d.label,''), d.name)\n" +
        "FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot\n" +
        "WHERE e.parent_id IS NOT NULL AND e.name LIKE ? ESCAPE '\\'" + (oneDrive ? " AND e.drive_id = ?" : "") +
        "\nLIMIT ?";
}

class ScanNamesTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        openCatalog();
        m_db->setScanWriteSlice(std::chrono::microseconds(0));
        first = m_db->addDrive(volume("uuid-1", "First"), std::nullopt, std::nullopt);
        second = m_db->addDrive(volume("uuid-2", "Second"), std::nullopt, std::nullopt);
    }

    // One scan as the scanner runs it, in steps: its rows written, then the switch, then the
    // old rows removed.
    struct Scan {
        Database& db;
        int64_t drive;
        int64_t snapshot = 0;
        std::vector<ScannedEntry> items;
        std::vector<FinishedFolder> finished;
        std::vector<int64_t> folderIds;
        bool ended = false;

        Scan(Database& catalog, int64_t driveId, std::vector<ScannedEntry> walked)
            : db(catalog)
            , drive(driveId)
            , items(std::move(walked))
        {
        }
        ~Scan()
        {
            if (!ended)
                db.scanEnded(drive);
        }

        void write()
        {
            snapshot = db.nextSnapshot(drive);
            folderIds = {db.insertScanRoot(drive, snapshot, "Volume", std::nullopt, std::nullopt)};
            // Totals for every folder, written with the rows.
            for (uint32_t f = 1; f <= uint32_t(std::count_if(items.begin(), items.end(),
                                                               [](const ScannedEntry& e) { return e.isDir; }));
                 ++f)
                finished.push_back({f, {int64_t(f) * 1000, int64_t(f)}});
            db.insertScanBatch(drive, snapshot, items, finished, folderIds).get();
        }
        void finish()
        {
            const auto files = int64_t(std::count_if(items.begin(), items.end(), [](const ScannedEntry& e) { return !e.isDir; }));
            db.finishScan(drive, snapshot, folderIds, {777, files}, files);
        }
        void removeOld()
        {
            ASSERT_TRUE(db.deleteEntriesInChunks(EntryScope::before(drive, snapshot)));
        }
        void end()
        {
            db.scanEnded(drive);
            ended = true;
        }
        void complete()
        {
            write();
            finish();
            removeOld();
            end();
        }
    };

    // Whether a search on the catalog's own statement ran since `m_db` was opened.
    bool ranStatement(bool oneDrive) const
    {
        return m_db->searchSync([&](Connection& c) { return c.isCached(likeSQL(oneDrive)); });
    }

    // The same catalog searched by its statement alone (no names held).
    Database::SearchHits expected(const std::string& query, std::optional<int64_t> drive, int64_t limit) const
    {
        return Database::open(folder())->search(query, drive, limit);
    }

    void expectAnswersAsTheCatalog(const char* when)
    {
        SCOPED_TRACE(when);
        for (const char* query : {"alpha", "beta", "1", "jpg", "Folder", "Volume"}) {
            for (const std::optional<int64_t> drive : {std::optional<int64_t>(), std::optional(first), std::optional(second)}) {
                for (const int64_t limit : {int64_t(1000), int64_t(3)}) {
                    SCOPED_TRACE(testing::Message() << query << " drive " << drive.value_or(0) << " limit " << limit);
                    EXPECT_EQ(m_db->search(query, drive, limit), expected(query, drive, limit));
                }
            }
        }
        auto plain = Database::open(folder());
        EXPECT_EQ(m_db->duplicateSummary(), plain->duplicateSummary());
        EXPECT_EQ(m_db->sharedCopies(50, 0), plain->sharedCopies(50, 0));
        const auto fast = m_db->fileTypeTotals(std::nullopt);
        const auto slow = plain->fileTypeTotals(std::nullopt);
        ASSERT_EQ(fast.size(), slow.size());
        for (std::size_t i = 0; i < fast.size(); ++i) {
            EXPECT_EQ(fast[i].identifier, slow[i].identifier);
            EXPECT_EQ(fast[i].count, slow[i].count);
            EXPECT_EQ(fast[i].bytes, slow[i].bytes);
        }
        // Held names answered every one of them.
        EXPECT_FALSE(ranStatement(false));
        EXPECT_FALSE(ranStatement(true));
    }

    int64_t first = 0;
    int64_t second = 0;
};

// The names a scan gathers as it writes are those a refresh would read: searches and analyses
// answer from memory at once and agree with the catalog, before the old rows go and after.
TEST_F(ScanNamesTest, AScanHoldsItsNamesFromItsSwitchWithoutReadingTheCatalog)
{
    Scan(*m_db, first, scanItems("alpha", 3, 40)).complete();
    Scan(*m_db, second, scanItems("beta", 2, 25)).complete();
    EXPECT_GT(m_db->nameIndexMemory(), 0u);
    expectAnswersAsTheCatalog("first scans");

    Scan rescan(*m_db, first, scanItems("alpha", 4, 60));
    rescan.write();
    expectAnswersAsTheCatalog("rescan written, old index still current");
    rescan.finish();
    expectAnswersAsTheCatalog("switched, old rows still there");
    rescan.removeOld();
    rescan.end();
    expectAnswersAsTheCatalog("old rows removed");

    // What a refresh reads from the catalog is what the scans held: nothing changes.
    const std::size_t held = m_db->nameIndexMemory();
    m_db->refreshNameIndexes();
    EXPECT_EQ(m_db->nameIndexMemory(), held);
    expectAnswersAsTheCatalog("refreshed");
}

// A scan that stops before its switch leaves the drive's names as they were, and its own go.
TEST_F(ScanNamesTest, AScanThatNeverSwitchesLeavesThePreviousNames)
{
    Scan(*m_db, first, scanItems("alpha", 2, 30)).complete();
    const std::size_t held = m_db->nameIndexMemory();
    {
        Scan stopped(*m_db, first, scanItems("beta", 2, 30));
        stopped.write();
        ASSERT_TRUE(m_db->deleteEntriesInChunks(EntryScope::snapshot(first, stopped.snapshot)));
    }
    EXPECT_EQ(m_db->nameIndexMemory(), held);
    expectAnswersAsTheCatalog("stopped scan");
    // The next scan gathers afresh.
    Scan(*m_db, first, scanItems("beta", 1, 10)).complete();
    expectAnswersAsTheCatalog("scanned again");
}

TEST_F(ScanNamesTest, ARemovedDrivesNamesGoWithItsRow)
{
    Scan(*m_db, first, scanItems("alpha", 2, 30)).complete();
    const std::size_t one = m_db->nameIndexMemory();
    Scan(*m_db, second, scanItems("beta", 2, 3000)).complete();
    ASSERT_GT(m_db->nameIndexMemory(), one);
    m_db->deleteDrive(second);
    EXPECT_EQ(m_db->nameIndexMemory(), one);
    expectAnswersAsTheCatalog("removed, rows pending deletion");
    m_db->processPendingDeletes();
    expectAnswersAsTheCatalog("rows deleted");
}

// Searches running through many switches each answer from one index, whole: the hits are exactly
// those of the old scan or of the new one, never a mixture nor a loss, and never slowed down to
// the catalog's own statement.
TEST_F(ScanNamesTest, SearchesThroughSwitchesAnswerFromOneWholeIndex)
{
    // Every name holds "item"; a scan of one kind has 30 hits, of the other 45.
    const auto items = [](bool odd) { return scanItems(odd ? "item odd" : "item even", 2, odd ? 30 : 45); };
    Scan(*m_db, first, items(false)).complete();
    Scan(*m_db, second, scanItems("other", 1, 5)).complete();

    std::atomic<bool> done{false};
    std::atomic<int> searches{0};
    std::vector<std::string> wrong;
    auto searching = std::async(std::launch::async, [&] {
        while (!done.load()) {
            const Database::SearchHits found = m_db->search("item", first, 1000);
            std::set<std::string> names;
            for (const SearchResult& hit : found.hits)
                names.insert(hit.entry.name);
            const std::size_t odd = std::size_t(std::count_if(names.begin(), names.end(), [](const std::string& n) {
                return n.starts_with("item odd");
            }));
            const bool whole = (odd == 30 && names.size() == 30) || (odd == 0 && names.size() == 45);
            if (!whole || found.hasMore || found.superseded)
                wrong.push_back(std::to_string(odd) + " of " + std::to_string(names.size()));
            searches.fetch_add(1);
        }
    });
    // Each switch waits for a search to end after the one before it, so that switches race
    // searches without ever following one another faster than a search can end: a search met
    // by switch after switch rightly gives up on the names and reads the catalog.
    for (int round = 0; round < 40 || searches.load() < 200; ++round) {
        const int before = searches.load();
        Scan(*m_db, first, items(round % 2 == 0)).complete();
        while (searches.load() == before)
            std::this_thread::yield();
        if (round > 2000)
            break;
    }
    done = true;
    searching.get();
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " mixed answers, the first " << wrong.front();
    EXPECT_FALSE(ranStatement(true));
}

TEST(NameLoadOrder, ConnectedDrivesFirstThenTheMostRecentlyScanned)
{
    const std::vector<NameLoadCandidate> drives{{1, 100.0}, {2, 300.0}, {3, std::nullopt}, {4, 200.0}, {5, 50.0}};
    const struct {
        std::set<int64_t> connected;
        std::vector<int64_t> order;
    } cases[] = {
        {{}, {2, 4, 1, 5, 3}},
        {{5}, {5, 2, 4, 1, 3}},
        {{1, 3}, {1, 3, 2, 4, 5}},
        {{1, 2, 3, 4, 5}, {2, 4, 1, 5, 3}},
        {{9}, {2, 4, 1, 5, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nameLoadOrder(drives, c.connected), c.order);
    // Equal times keep the id order.
    EXPECT_EQ(nameLoadOrder({{7, 1.0}, {3, 1.0}, {5, 1.0}}, {}), (std::vector<int64_t>{3, 5, 7}));
}

} // namespace

namespace {

// Folder totals come after the folder's entry, in the order the walk leaves folders: each is
// kept at its own entry whether the ids follow one another or not, big or small, set again or
// set back to nothing.
TEST(NameIndexTest, FolderTotalsSetAfterTheEntriesAreKept)
{
    const int64_t big = int64_t(7) << 32;
    for (const std::vector<int64_t>& ids : {std::vector<int64_t>{10, 11, 12, 13, 14}, std::vector<int64_t>{10, 12, 13, 20, 21}}) {
        SCOPED_TRACE(ids[1]);
        NameIndex index({1, 1, ids[0], 3});
        index.add(ids[0], std::nullopt, "root", true, 0, 0, std::nullopt);
        for (std::size_t k = 1; k < ids.size(); ++k)
            index.add(ids[k], ids[0], "folder " + std::to_string(k), true, 0, 0, std::nullopt);
        EXPECT_TRUE(index.setFolderTotals(ids[4], 50, 5));
        EXPECT_TRUE(index.setFolderTotals(ids[2], big, 2));
        EXPECT_TRUE(index.setFolderTotals(ids[3], big, 3));
        EXPECT_TRUE(index.setFolderTotals(ids[3], 30, 0));
        EXPECT_TRUE(index.setFolderTotals(ids[0], big + 80, 10));
        EXPECT_FALSE(index.setFolderTotals(ids[4] + 1, 1, 1));
        EXPECT_FALSE(index.setFolderTotals(ids[0] - 1, 1, 1));
        index.setSource({1, 1, ids[0], 5});
        index.seal();
        EXPECT_EQ(index.source().entries, 5);
        const std::vector<std::pair<int64_t, int64_t>> totals{{big + 80, 10}, {0, 0}, {big, 2}, {30, 0}, {50, 5}};
        std::vector<std::pair<int64_t, int64_t>> seen;
        index.forEachEntry([&](int64_t, std::optional<int64_t>, std::string_view, bool, int64_t size, int64_t items) {
            seen.emplace_back(size, items);
        });
        EXPECT_EQ(seen, totals);
        for (std::size_t k = 0; k < ids.size(); ++k) {
            EXPECT_EQ(index.sizeAt(k), totals[k].first);
            EXPECT_EQ(index.itemCountAt(k), totals[k].second);
        }
    }
}

} // namespace

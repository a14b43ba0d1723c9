#include "thumbnails/ThumbnailStore.h"

#include "support/Numbered.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The name is what follows the last slash: "A/x.jpg" gives "x.jpg", and "a.jpg" stays whole. The
// default size 100 and time 1000.5 reappear in the expected rows below.
MediaFile file(const std::string& path, int64_t size = 100, double mtime = 1000.5)
{
    const std::size_t slash = path.rfind('/');
    return MediaFile{path, slash == std::string::npos ? path : path.substr(slash + 1), size, mtime, MediaKind::photo};
}

ThumbnailStore::NewThumbnail row(const std::string& path, const char* image, int px = 256, int64_t size = 100)
{
    return {file(path, size), px, QByteArray(image)};
}

class ThumbnailStoreTest : public testing::Test {
protected:
    // The Thumbnails folder does not exist in a new temporary directory, so opening the store has
    // to create it.
    std::string storePath() const { return m_dir.filePath(QStringLiteral("Thumbnails/disk.thumbs")).toStdString(); }
    // Holds the lock for this one read and drops it on return. A caller that already holds it
    // would block for good.
    std::optional<QByteArray> image(const std::string& path)
    {
        auto held = m_store->lock();
        return m_store->data(held, path);
    }
    // A second connection to the same file, as another reader of the format would open it.
    std::unique_ptr<Connection> outsider() const { return std::make_unique<Connection>(storePath()); }

    QTemporaryDir m_dir;
    // Declared after m_dir, so the database is closed before its directory is removed.
    std::unique_ptr<ThumbnailStore> m_store = std::make_unique<ThumbnailStore>(storePath());
};

TEST_F(ThumbnailStoreTest, OpeningCreatesTheFolderAndTheTableInIncrementalDeleteJournalMode)
{
    auto other = outsider();
    // SQLite reports 2 for incremental auto-vacuum. The mode is stored in the file itself, which
    // is why another connection can see it.
    EXPECT_EQ(other->scalar("PRAGMA auto_vacuum"), 2);
    EXPECT_EQ(other->scalar("SELECT count(*) FROM thumbs"), 0);
    std::string journal;
    other->query("PRAGMA journal_mode", {}, [&](const Row& r) { journal = r.text(0); });
    EXPECT_EQ(journal, "delete");
    // Opening again runs the script on a file that has the table.
    m_store->insert({row("a.jpg", "A")});
    m_store.reset();
    m_store = std::make_unique<ThumbnailStore>(storePath());
    EXPECT_EQ(image("a.jpg"), QByteArray("A"));
}

TEST_F(ThumbnailStoreTest, InsertsReplaceRowsOfTheSamePathAndAllSummarisesThem)
{
    m_store->insert({row("A/x.jpg", "one", 128), row("A/y.jpg", "two")});
    // Every column but the path differs from the first row, so a value kept from the old row would
    // show.
    m_store->insert({{MediaFile{"A/x.jpg", "x.jpg", 7, 12.25, MediaKind::raw}, 512, QByteArray("three")}});
    const auto all = m_store->all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.at("A/x.jpg"), (ThumbnailStore::Stored{"x.jpg", 7, 12.25, 512}));
    EXPECT_EQ(all.at("A/y.jpg"), (ThumbnailStore::Stored{"y.jpg", 100, 1000.5, 256}));
    EXPECT_EQ(image("A/x.jpg"), QByteArray("three"));
    EXPECT_EQ(image("missing.jpg"), std::nullopt);
}

TEST_F(ThumbnailStoreTest, AMoveOntoAnExistingRowReplacesItAndCarriesEverythingButTheName)
{
    m_store->insert({{MediaFile{"A/old.jpg", "old.jpg", 42, 90.75, MediaKind::photo}, 128, QByteArray("moved")},
                     row("B/new.jpg", "target"),
                     row("C/gone.jpg", "gone")});
    // Three rows become one: the move displaces the row at B/new.jpg and the removal takes
    // C/gone.jpg. Size 42, time 90.75 and 128 pixels travel along, while the name is taken from
    // the new path.
    m_store->apply({{"A/old.jpg", "B/new.jpg"}}, {"C/gone.jpg"});
    const auto all = m_store->all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.at("B/new.jpg"), (ThumbnailStore::Stored{"new.jpg", 42, 90.75, 128}));
    EXPECT_EQ(image("B/new.jpg"), QByteArray("moved"));
}

TEST_F(ThumbnailStoreTest, AMoveOntoItsOwnPathKeepsTheRow)
{
    m_store->insert({row("A/x.jpg", "kept")});
    // Clearing the target before renaming would delete the very row being moved.
    m_store->apply({{"A/x.jpg", "A/x.jpg"}}, {});
    EXPECT_EQ(image("A/x.jpg"), QByteArray("kept"));
}

TEST_F(ThumbnailStoreTest, AStatementFailingMidBatchLeavesNoneOfTheBatch)
{
    m_store->insert({row("before.jpg", "kept")});
    // The second of three rows is refused after a.jpg went in. RAISE(ABORT) undoes just the
    // failing statement, so a.jpg disappears only if the whole batch is rolled back.
    outsider()->exec("CREATE TRIGGER refuse BEFORE INSERT ON thumbs WHEN NEW.path = 'b.jpg' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    try {
        m_store->insert({row("a.jpg", "A"), row("b.jpg", "B"), row("c.jpg", "C")});
        FAIL() << "inserted";
    } catch (const DBError& e) {
        EXPECT_EQ(e.message(), "refused");
    }
    outsider()->exec("CREATE TRIGGER refuseDelete BEFORE DELETE ON thumbs WHEN OLD.path = 'b2.jpg' "
                     "BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    m_store->insert({row("b2.jpg", "B2")});
    // The move must not survive the refused removal in the same call, so before.jpg keeps its old
    // path.
    EXPECT_THROW(m_store->apply({{"before.jpg", "moved.jpg"}}, {"b2.jpg"}), DBError);

    const auto all = m_store->all();
    EXPECT_EQ(all.size(), 2u);
    EXPECT_TRUE(all.contains("before.jpg"));
    EXPECT_TRUE(all.contains("b2.jpg"));
    // The store is usable afterwards: no transaction was left open.
    m_store->insert({row("later.jpg", "L")});
    EXPECT_EQ(image("later.jpg"), QByteArray("L"));
}

TEST_F(ThumbnailStoreTest, EmptyListsTakeNeitherTheLockNorATransaction)
{
    // Another connection holds the write lock: any BEGIN IMMEDIATE would fail at once.
    auto other = outsider();
    other->exec("BEGIN IMMEDIATE");
    auto held = m_store->lock();
    // The lock is not re-entrant; taking it here would never return.
    EXPECT_NO_THROW(m_store->apply({}, {}));
    EXPECT_NO_THROW(m_store->insert({}));
    other->exec("ROLLBACK");
}

TEST_F(ThumbnailStoreTest, DeletedImagesGiveTheirPagesBackToTheFileSystem)
{
    std::vector<ThumbnailStore::NewThumbnail> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back({file(numbered("f", i) + ".jpg"), 256, QByteArray(20000, char('a' + i % 26))});
    // Forty images of 20000 bytes make about 800 kB, so the file's fixed overhead hardly counts in
    // the comparison below.
    m_store->insert(rows);
    const auto grown = std::filesystem::file_size(storePath());
    std::vector<std::string> all;
    for (const auto& r : rows)
        all.push_back(r.file.path);
    m_store->apply({}, all);
    // In incremental mode SQLite keeps freed pages in the file until it is told to release them,
    // so deleting the rows alone would leave the size unchanged.
    EXPECT_LT(std::filesystem::file_size(storePath()), grown / 4);
}

TEST_F(ThumbnailStoreTest, ReadingAnImageNeedsThisStoresOwnLock)
{
    ThumbnailStore other(m_dir.filePath(QStringLiteral("Thumbnails/other.thumbs")).toStdString());
    auto otherLock = other.lock();
    // The path is in neither store. Without the check of whose lock this is, the call would find
    // no row instead of throwing.
    EXPECT_THROW(m_store->data(otherLock, "a.jpg"), std::logic_error);
}

TEST_F(ThumbnailStoreTest, ThreadsSharingAStoreAreSerialisedByItsLock)
{
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([this, t] {
            for (int i = 0; i < 20; ++i) {
                m_store->insert({row(numbered("t", t) + "/" + std::to_string(i) + ".jpg", "x")});
                // The lock ends with each turn of the loop. Kept any longer, it would block this
                // thread's own next insert.
                auto held = m_store->lock();
                m_store->data(held, "t0/0.jpg");
            }
        });
    }
    for (auto& w : writers)
        w.join();
    // Three threads write 20 distinct paths each, so a lost insert would show as fewer than 60.
    EXPECT_EQ(m_store->all().size(), 60u);
}

TEST(ThumbnailStoreOpening, AFolderThatCannotBeCreatedIsThrown)
{
    QTemporaryDir dir;
    // A plain file stands where a folder is needed, so creating file/sub fails whatever rights the
    // user has.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_ANY_THROW(ThumbnailStore(dir.filePath(QStringLiteral("file/sub/x.thumbs")).toStdString()));
}

} // namespace

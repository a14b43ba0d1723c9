// Scans into a catalog that cannot take them: a full disk and a damaged file. What the person is
// told must carry the real cause and name the catalog, and the archive must never be lost.
#include "catalog/Database.h"
#include "support/FailureBound.h"
#include "support/FakeTypeRegistry.h"
#include "volumes/MountedVolume.h"
#include "volumes/FileTree.h"
#include "volumes/ScanError.h"
#include "volumes/Scanner.h"

#include <sqlite3.h>

#include <QTemporaryDir>

#include <sys/mount.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

class CatalogTroubleTest : public testing::Test {
protected:
    void TearDown() override
    {
        m_db.reset();
        if (m_mounted)
            ::umount2(m_catalogFolder.c_str(), MNT_DETACH);
    }

    // The catalog on a small file system of its own, so that it can run out of room.
    bool openOnSmallDisk(std::string& reason)
    {
        m_catalogFolder = m_dir.path().toStdString() + "/catalog";
        std::filesystem::create_directories(m_catalogFolder);
        if (::mount("ck-full", m_catalogFolder.c_str(), "tmpfs", 0, "size=1m") != 0) {
            reason = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
            return false;
        }
        m_mounted = true;
        open();
        return true;
    }
    void open()
    {
        if (m_catalogFolder.empty())
            m_catalogFolder = m_dir.path().toStdString() + "/catalog";
        m_db.reset();
        m_db = Database::open(m_catalogFolder);
        if (!m_driveId)
        {
            MountedVolume volume;
            volume.url = m_tree.root();
            volume.uuid = "uuid-1";
            volume.name = "Grow";
            volume.filesystem = "ext4";
            m_driveId = m_db->addDrive(volume, std::nullopt, std::nullopt);
        }
    }
    ScanProgress scan()
    {
        Scanner scanner(m_driveId, m_tree.root(), "Grow", *m_db, m_types);
        return scanner.scan({});
    }
    // Scans 3000 photos into the catalog, then writes garbage over one leaf page of `tree` (a table
    // or an index): the one `pick` chooses from its leaves in tree order. The catalog is open again.
    void scanThenDamageLeafOf(const std::string& tree, std::size_t (*pick)(std::size_t leafCount))
    {
        for (int n = 0; n < 3000; ++n)
            m_tree.file("photos/IMG_" + std::to_string(n) + ".jpg", 100);
        open();
        ASSERT_EQ(scan().files, 3000);
        ASSERT_TRUE(m_db->checkpoint(failureBoundMs));
        const std::string file = Database::fileIn(m_catalogFolder);
        m_db.reset();

        int64_t page = 0, pageSize = 0;
        {
            Connection raw(file);
            std::vector<int64_t> leaves;
            raw.query("SELECT pageno FROM dbstat WHERE name=? AND pagetype='leaf' ORDER BY path", {tree},
                      [&](const Row& row) { leaves.push_back(row.int64(0)); });
            ASSERT_GT(leaves.size(), 4u);
            page = leaves[pick(leaves.size())];
            pageSize = raw.scalar("PRAGMA page_size").value_or(4096);
        }
        {
            std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
            out.seekp((page - 1) * pageSize);
            out << std::string(size_t(pageSize), 'x');
        }
        open();
    }
    Drive drive() const
    {
        for (const Drive& d : m_db->drives()) {
            if (d.id == m_driveId)
                return d;
        }
        ADD_FAILURE() << "the drive is gone";
        return {};
    }

    // A catalog of 3000 files, in a folder of its own, with garbage over a page in the middle of
    // the entries (the rows of the index a rescan replaces); gives its file, closed.
    std::string damagedCatalog()
    {
        m_db.reset();
        m_driveId = 0;
        m_catalogFolder = m_dir.path().toStdString() + "/damaged" + std::to_string(++m_catalogs);
        scanThenDamageLeafOf("entries", [](std::size_t leafCount) { return leafCount / 2; });
        m_db.reset();
        return Database::fileIn(m_catalogFolder);
    }
    static std::string contents(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    QTemporaryDir m_dir;
    int m_catalogs = 0;
    FileTree m_tree{m_dir.path().toStdString() + "/Grow"};
    FakeTypeRegistry m_types;
    std::string m_catalogFolder;
    bool m_mounted = false;
    std::unique_ptr<Database> m_db;
    int64_t m_driveId = 0;
};

TEST_F(CatalogTroubleTest, AFullDiskIsNamedAsTheCauseAndThePreviousIndexStays)
{
    std::string reason;
    if (!openOnSmallDisk(reason))
        GTEST_SKIP() << reason;
    for (int n = 0; n < 10; ++n)
        m_tree.file("first/" + std::to_string(n) + ".txt", 10);
    ASSERT_EQ(scan().files, 10);

    // Far more rows than a megabyte holds.
    for (int n = 0; n < 30000; ++n)
        m_tree.file("more/file number " + std::to_string(n) + ".txt");
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt == 0 ? "the scan that fills the disk" : "the next scan, the disk still full");
        try {
            scan();
            ADD_FAILURE() << "the scan succeeded";
        } catch (const DBError& error) {
            EXPECT_TRUE(error.isFull()) << error.what();
            const QString said = error.errorDescription();
            EXPECT_TRUE(said.contains(QStringLiteral("is full"))) << said.toStdString();
            EXPECT_TRUE(said.contains(QString::fromStdString(m_catalogFolder))) << said.toStdString();
        }
        EXPECT_EQ(drive().fileCount, 10);
    }
}

TEST_F(CatalogTroubleTest, ADamagedPageMetWhileTheScanInsertsNamesTheCatalogAndKeepsThePreviousIndex)
{
    // Garbage over the last leaf of the parent index: the rescan's new rows, whose parent is its
    // new root, are the first to go there; its root (no parent) goes to the first leaf.
    ASSERT_NO_FATAL_FAILURE(
        scanThenDamageLeafOf("idx_entries_parent", [](std::size_t leafCount) { return leafCount - 1; }));
    const std::string file = Database::fileIn(m_catalogFolder);
    try {
        scan();
        ADD_FAILURE() << "the rescan reported success over a damaged catalog";
    } catch (const DBError& error) {
        EXPECT_TRUE(error.isDamage()) << error.what();
        EXPECT_EQ(error.file(), file);
        const QString said = error.errorDescription();
        EXPECT_TRUE(said.contains(QStringLiteral("catalog file"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromStdString(file))) << said.toStdString();
    }
    EXPECT_EQ(drive().fileCount, 3000);
}

// The log is merged into catalog.sqlite while the program runs, so that the file alone holds the
// archive (for a backup of it, or a start that does not have to read a long log first).
TEST_F(CatalogTroubleTest, AfterAScanTheCatalogFileHoldsTheRowsAndTheLogStartsAgain)
{
    // Enough rows for well over a thousand pages of log.
    for (int n = 0; n < 30000; ++n)
        m_tree.file("photos/a rather long name for photo number " + std::to_string(n) + ".jpg", 100);
    open();
    ASSERT_EQ(scan().files, 30000);
    const std::string file = Database::fileIn(m_catalogFolder);
    const auto rowBytes = std::uintmax_t(30000) * 60;
    for (int i = 0; i < 6000 && std::filesystem::file_size(file) < rowBytes; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(std::filesystem::file_size(file), rowBytes);

    // Once merged, a write starts the log again from its beginning.
    Connection probe(file);
    probe.scalar("SELECT COUNT(*) FROM drives");
    int64_t logged = -1;
    for (int i = 0; i < 600; ++i) {
        m_db->setMetaValue("probe", std::to_string(i));
        probe.query("PRAGMA wal_checkpoint(PASSIVE)", {},
                               [&](const Row& row) { logged = row.int64(0) == 0 ? row.int64(1) : -1; });
        if (logged >= 0 && logged <= 10)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GE(logged, 0);
    EXPECT_LE(logged, 10);
}

// A damaged catalog is never written into: whether the check at its opening finds the damage or
// a statement meets it first, every write from then on is refused with the damage as the cause,
// the person is told once, and the file stays byte for byte as it was found.
TEST_F(CatalogTroubleTest, ADamagedCatalogIsFoundBeforeARescanWritesAndIsLeftAsItIs)
{
    for (const bool checked : {true, false}) {
        SCOPED_TRACE(checked ? "found by the check at the opening" : "met by a statement");
        const std::string file = damagedCatalog();
        const std::string found = contents(file);
        open();
        int told = 0;
        m_db->setDamageListener([&](const DBError& error) {
            ++told;
            EXPECT_TRUE(error.isDamage()) << error.what();
        });
        if (checked) {
            m_db->holdWritesForCheck();
            EXPECT_FALSE(m_db->checkCatalog());
        } else {
            // A read over every row of the drive meets the damaged page.
            EXPECT_THROW(m_db->fileTypeTotals(std::nullopt), DBError);
        }
        ASSERT_TRUE(m_db->damage());
        EXPECT_EQ(told, 1);

        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                scan();
                ADD_FAILURE() << "the rescan went ahead in a damaged catalog";
            } catch (const DBError& error) {
                EXPECT_TRUE(error.isDamage()) << error.what();
                const QString said = error.errorDescription();
                EXPECT_TRUE(said.contains(QStringLiteral("is damaged"))) << said.toStdString();
                EXPECT_TRUE(said.contains(QString::fromStdString(file))) << said.toStdString();
            }
        }
        EXPECT_THROW(m_db->setMetaValue("after", "damage"), DBError);
        EXPECT_FALSE(m_db->checkpoint(5000));
        EXPECT_EQ(told, 1);
        EXPECT_EQ(drive().fileCount, 3000);
        EXPECT_TRUE(contents(file) == found) << "the damaged file was written";
        std::error_code ec;
        EXPECT_EQ(std::filesystem::file_size(file + "-wal", ec), 0u);
        m_db.reset();
        EXPECT_TRUE(contents(file) == found) << "the damaged file was written when the catalog closed";
    }
}

} // namespace

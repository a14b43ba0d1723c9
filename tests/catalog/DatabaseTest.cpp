/*
 * Checks how Database opens, migrates, reads and writes its catalog, and how it reports a catalog
 * it cannot use. A typical test changes or inspects the file through a second raw connection and
 * compares that with what Database gives; both see the same rows because they share one file. The
 * migration tests prepare the file while no Database has it open, since the migrations run during
 * open. The connection inside Database belongs to its queue, so direct use of it goes through
 * sync. Tests that rely on refused access skip where the user running them cannot be refused.
 */
#include "CatalogFixture.h"
#include "support/FailureBound.h"
#include "volumes/OrdinaryUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <functional>
#include <semaphore>
#include <set>
#include <thread>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::vector<std::string> columnsOf(Connection& c, const std::string& table)
{
    std::vector<std::string> names;
    c.query("PRAGMA table_info(" + table + ")", {}, [&](const Row& row) { names.push_back(row.text(1)); });
    return names;
}

// Compared element by element, so the order counts. The list up to root_id is what
// createOldCatalog writes; the rest is what the migration appends, and ALTER TABLE puts each new
// column at the end.
const std::vector<std::string> allDriveColumns = {
    "id", "volume_uuid", "name", "label", "note", "kind", "capacity", "used", "filesystem", "added_at",
    "last_scan_at", "file_count", "folder_count", "total_size", "snapshot", "root_id",
    "manufacturer", "model", "icon_style", "color", "group_id", "tm_notice", "kind_manual", "icon_manual",
    "sort_index", "purchased_at", "age_notified"};

// The drives table as the first release created it, with `extra` migrated columns already added.
void createOldCatalog(const std::string& file, const std::string& extra)
{
    // The extra text lands inside the column list, so it must be empty or begin with a comma. No
    // meta table is made, so there is no marker yet and the next open runs the icon migration. The
    // connection closes on return.
    Connection c(file);
    c.exec("CREATE TABLE drives(id INTEGER PRIMARY KEY, volume_uuid TEXT UNIQUE NOT NULL, name TEXT NOT NULL, "
           "label TEXT NOT NULL DEFAULT '', note TEXT NOT NULL DEFAULT '', kind TEXT NOT NULL, "
           "capacity INTEGER NOT NULL DEFAULT 0, used INTEGER NOT NULL DEFAULT 0, filesystem TEXT NOT NULL DEFAULT '', "
           "added_at REAL NOT NULL, last_scan_at REAL, file_count INTEGER NOT NULL DEFAULT 0, "
           "folder_count INTEGER NOT NULL DEFAULT 0, total_size INTEGER NOT NULL DEFAULT 0, "
           "snapshot INTEGER NOT NULL DEFAULT 0, root_id INTEGER" + extra + ")");
}

using DatabaseTest = CatalogFixture;

TEST_F(DatabaseTest, ANewFolderGetsTheWholeSchemaAndTheIconMarker)
{
    // Neither a nor b exists yet, so open has to make the whole path.
    const std::string nested = folder() + "/a/b";
    auto db = Database::open(nested);
    Connection c(nested + "/catalog.sqlite");
    EXPECT_EQ(columnsOf(c, "drives"), allDriveColumns);
    EXPECT_EQ(columnsOf(c, "entries"),
              (std::vector<std::string>{"id", "drive_id", "snapshot", "parent_id", "name", "is_dir", "size", "item_count",
                                        "created", "modified", "uti", "kind_desc"}));
    for (const char* table : {"ignored_volumes", "pending_deletes", "drive_groups", "meta"})
        EXPECT_FALSE(columnsOf(c, table).empty()) << table;
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name IN "
                       "('idx_entries_parent','idx_entries_drive')"),
              2);
    // A new catalog carries the marker from the start, which keeps the one-time icon migration
    // away from drives added later.
    EXPECT_EQ(db->metaValue("iconDefaults13"), "1");

    // WAL mode is recorded in the database file, so this separate connection reports it as well.
    std::string mode;
    c.query("PRAGMA journal_mode", {}, [&](const Row& row) { mode = row.text(0); });
    EXPECT_EQ(mode, "wal");

    struct stat info {};
    ASSERT_EQ(::stat(nested.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(DatabaseTest, AnOlderCatalogGetsExactlyTheMissingColumnsInOrder)
{
    // The first two migrated columns are in place already. Adding either again would fail as a
    // duplicate, so open has to look at what is there and add just the rest.
    createOldCatalog(file(), ", manufacturer TEXT, model TEXT NOT NULL DEFAULT ''");
    raw()->run("INSERT INTO drives(volume_uuid, name, kind, added_at, manufacturer) VALUES('u', 'Old', 'hdd', 5, 'lacie')");
    openCatalog();
    auto c = raw();
    EXPECT_EQ(columnsOf(*c, "drives"), allDriveColumns);
    const auto drives = m_db->drives();
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].name, "Old");
    // The icon_style column did not exist when the row was written, so one and the same open has
    // to add the column first and then fill it.
    EXPECT_EQ(drives[0].iconStyle, IconStyle::rugged); // migrated default of the brand
    EXPECT_EQ(drives[0].tmNotice, "");
    EXPECT_EQ(drives[0].ageNotified, 0);

    // Opening again changes nothing.
    openCatalog();
    EXPECT_EQ(columnsOf(*raw(), "drives"), allDriveColumns);
}

TEST_F(DatabaseTest, TheOneTimeIconMigrationGivesBrandsTheirPicture)
{
    createOldCatalog(file(), "");
    struct Case {
        const char* manufacturer; // nullptr: NULL
        const char* kind;
        const char* iconBefore;
        const char* iconAfter;
    };
    // Brand and kind decide together: samsung gives t7 for ssd and flash but stays auto for hdd,
    // while toshiba gives canvio for hdd and nothing for ssd. "Samsung" with a capital does not
    // match, a NULL manufacturer changes nothing, and a picture that is no longer auto, such as
    // t9, is kept.
    const Case cases[] = {
        {"samsung", "hdd", "auto", "auto"},   {"samsung", "ssd", "auto", "t7"},
        {"samsung", "flash", "auto", "t7"},  {"toshiba", "ssd", "auto", "auto"},
        {"toshiba", "hdd", "auto", "canvio"}, {"lacie", "hdd", "auto", "rugged"},
        {"Samsung", "ssd", "auto", "auto"},  {nullptr, "ssd", "auto", "auto"},
        {"samsung", "ssd", "t9", "t9"},      {"kingston", "ssd", "auto", "pocketSSD"},
        {"westernDigital", "hdd", "auto", "myPassport"},
    };
    {
        Connection c(file());
        // Just the columns this test fills are added by hand; open adds the others before the
        // migration result is read.
        c.exec("ALTER TABLE drives ADD COLUMN manufacturer TEXT; ALTER TABLE drives ADD COLUMN icon_style TEXT NOT NULL "
               "DEFAULT 'auto'");
        // Braced lists are evaluated from left to right, so ++i takes effect before to_string(i):
        // the first row gets id 1 and "uuid1". The ids follow the order of the cases, which is how
        // the loop below finds each row again.
        int i = 0;
        for (const Case& k : cases)
            c.run("INSERT INTO drives(id, volume_uuid, name, kind, added_at, manufacturer, icon_style) "
                  "VALUES(?, ?, 'd', ?, 0, ?, ?)",
                  {++i, "uuid" + std::to_string(i), k.kind,
                   k.manufacturer ? SQLValue(k.manufacturer) : SQLValue(), k.iconBefore});
    }
    openCatalog();
    auto c = raw();
    int i = 0;
    for (const Case& k : cases) {
        std::string icon;
        c->query("SELECT icon_style FROM drives WHERE id=?", {++i}, [&](const Row& row) { icon = row.text(0); });
        EXPECT_EQ(icon, k.iconAfter) << (k.manufacturer ? k.manufacturer : "NULL") << "/" << k.kind;
    }
}

TEST_F(DatabaseTest, TheIconMigrationRunsOnlyWithoutItsMarker)
{
    openCatalog();
    // The migration is part of opening, so the catalog is closed here and opened again after the
    // change.
    m_db.reset();
    {
        Connection c(file());
        // The marker is changed and not removed: its presence counts, whatever its value. A
        // samsung ssd would become t7 if the migration ran, so auto shows that it did not.
        c.run("UPDATE meta SET value='0' WHERE key='iconDefaults13'");
        c.run("INSERT INTO drives(volume_uuid, name, kind, added_at, manufacturer) VALUES('u', 'd', 'ssd', 0, 'samsung')");
    }
    openCatalog();
    EXPECT_EQ(m_db->drives().at(0).iconStyle, IconStyle::auto_);
}

TEST_F(DatabaseTest, DrivesListInTheUsersOrderThenByShownNameIgnoringAsciiCase)
{
    openCatalog();
    {
        auto c = raw();
        // The sort index goes first, so "aaa" with 1 comes last in spite of its name. Among the
        // rows with 0 the label replaces the name where there is one, which lists "zeta" as
        // "Alpha". In plain byte order "Gamma" would stand before "beta"; ignoring case puts it
        // after.
        const char* insert = "INSERT INTO drives(volume_uuid, name, label, kind, added_at, sort_index) VALUES(?,?,?,'ssd',0,?)";
        c->run(insert, {"1", "beta", "", 0});
        c->run(insert, {"2", "zeta", "Alpha", 0});
        c->run(insert, {"3", "aaa", "", 1});
        c->run(insert, {"4", "Gamma", "", 0});
    }
    std::vector<std::string> shown;
    for (const Drive& d : m_db->drives())
        shown.push_back(d.displayName());
    EXPECT_EQ(shown, (std::vector<std::string>{"Alpha", "beta", "Gamma", "aaa"}));
}

TEST_F(DatabaseTest, ReadsOfTheDriveRowsAreNumberedInTheOrderTheyRanFromAnyThread)
{
    openCatalog();
    const NumberedDrives before = m_db->numberedDrives();
    EXPECT_TRUE(before.drives.empty());
    m_db->addDrive(volume("A", "Photos"), std::nullopt, std::nullopt);
    // Four threads at once: every read has a number of its own, and each saw the write made
    // before it was asked for.
    std::vector<NumberedDrives> reads(4);
    std::vector<std::thread> readers;
    // Each thread writes to an element of its own and the vector keeps its size meanwhile, so the
    // results need no lock. They are looked at only after the joins.
    for (NumberedDrives& read : reads)
        readers.emplace_back([&] { read = m_db->numberedDrives(); });
    for (std::thread& reader : readers)
        reader.join();
    std::set<uint64_t> numbers;
    for (const NumberedDrives& read : reads) {
        EXPECT_GT(read.read, before.read);
        EXPECT_EQ(read.drives.size(), 1u);
        numbers.insert(read.read);
    }
    // A set drops duplicates, so equal sizes mean that no two reads shared a number.
    EXPECT_EQ(numbers.size(), reads.size());
    // The set is sorted, so rbegin is the highest number handed out so far, and a later read has
    // to exceed it.
    EXPECT_GT(m_db->numberedDrives().read, *numbers.rbegin());
}

TEST_F(DatabaseTest, ADriveRowReadsWithTheFallbacksOfEachColumn)
{
    openCatalog();
    const double before = Date::now().secondsSince1970;
    // A SELECT of literals takes the place of a stored row. readDrive goes by column position, so
    // the order of the values here has to follow the order it reads; root_id comes right after the
    // totals, with no snapshot between them.
    const Drive d = m_db->sync([&] {
        Drive read;
        m_db->connection().query(
            "SELECT 7, NULL, 'Vol', NULL, NULL, 'HDD', 10, 5, NULL, NULL, NULL, 1, 2, 3, NULL, 'Samsung', NULL, "
            "'Auto', NULL, NULL, NULL, NULL, 2",
            {}, [&](const Row& row) { read = Database::readDrive(row); });
        return read;
    });
    EXPECT_EQ(d.id, 7);
    EXPECT_EQ(d.volumeUUID, "");
    EXPECT_EQ(d.label, "");
    // Stored names match only in their exact case: 'HDD' is unknown and falls back to ssd, just as
    // 'Samsung' below reads as no manufacturer and 'Auto' as auto_.
    EXPECT_EQ(d.kind, DriveKind::ssd);
    // A missing added_at becomes the time of the read, which cannot lie before the moment taken
    // above.
    EXPECT_GE(d.addedAt.secondsSince1970, before);
    EXPECT_EQ(d.lastScanAt, std::nullopt);
    EXPECT_EQ(d.rootId, std::nullopt);
    EXPECT_EQ(d.manufacturer, std::nullopt);
    EXPECT_EQ(d.iconStyle, IconStyle::auto_);
    EXPECT_EQ(d.color, std::nullopt);
    EXPECT_EQ(d.groupId, std::nullopt);
    EXPECT_EQ(d.purchasedAt, std::nullopt);
    EXPECT_EQ(d.ageNotified, 2);

    // The same positions, now filled with values that readDrive knows. The dates differ from each
    // other, so a mix-up would show, and their fractions of .5, .25 and .75 are exact in binary,
    // so comparing for equality is sound.
    const Drive full = m_db->sync([&] {
        Drive read;
        m_db->connection().query(
            "SELECT 1, 'U', 'N', 'L', 'note', 'hdd', 1, 2, 'ext4', 100.5, 200.25, 3, 4, 5, 6, 'seagate', 'M', "
            "'seagateDesktop', 'red', 9, 'tm', 300.75, 5",
            {}, [&](const Row& row) { read = Database::readDrive(row); });
        return read;
    });
    EXPECT_EQ(full.kind, DriveKind::hdd);
    EXPECT_EQ(full.addedAt, Date{100.5});
    EXPECT_EQ(full.lastScanAt, Date{200.25});
    EXPECT_EQ(full.rootId, 6);
    EXPECT_EQ(full.manufacturer, Manufacturer::seagate);
    EXPECT_EQ(full.iconStyle, IconStyle::seagateDesktop);
    EXPECT_EQ(full.color, "red");
    EXPECT_EQ(full.groupId, 9);
    EXPECT_EQ(full.purchasedAt, Date{300.75});
}

TEST_F(DatabaseTest, MetaValuesReadAsStoredOrAbsent)
{
    openCatalog();
    raw()->run("INSERT INTO meta(key, value) VALUES('mainGroupName', '')");
    // An empty text is a stored value and must not read as absent.
    EXPECT_EQ(m_db->metaValue("mainGroupName"), "");
    EXPECT_EQ(m_db->metaValue("neverStored"), std::nullopt);
    // The table vanishes while the catalog is open. metaValue then answers as for an unknown key
    // and does not throw.
    raw()->exec("DROP TABLE meta");
    EXPECT_EQ(m_db->metaValue("mainGroupName"), std::nullopt);
}

TEST_F(DatabaseTest, AfterACheckpointTheCatalogFileAloneHoldsTheArchive)
{
    Database& db = openCatalog();
    db.addDrive(volume("A", "Photos"), std::nullopt, std::nullopt);
    // The application ends without closing its connections, readers included.
    EXPECT_EQ(db.drives().size(), 1u);
    // Asserted, because the copy below takes only the catalog file and would miss whatever the log
    // still held.
    ASSERT_TRUE(db.checkpoint(failureBoundMs));
    // QFileInfo gives size 0 for a missing file too, so both an emptied log and a removed one
    // pass.
    EXPECT_EQ(QFileInfo(QString::fromStdString(file() + "-wal")).size(), 0);

    // A backup that copies only the catalog file.
    QTemporaryDir copy;
    const std::string copied = copy.filePath(QStringLiteral("catalog.sqlite")).toStdString();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(file()), QString::fromStdString(copied)));
    Connection alone(copied);
    EXPECT_EQ(alone.scalar("SELECT COUNT(*) FROM drives WHERE volume_uuid='A'"), 1);
}

TEST_F(DatabaseTest, ACheckpointGivesUpWhenTheCatalogQueueStaysBusy)
{
    Database& db = openCatalog();
    std::binary_semaphore letGo{0};
    // Occupies the queue until the semaphore is released. The limit of 60 seconds keeps the job
    // from blocking the queue for good if the release is never reached.
    db.queue().async([&] { letGo.try_acquire_for(std::chrono::seconds(60)); });
    // The 50 ms run out long before the job ends by itself, so the checkpoint has to return false
    // while the queue is still taken.
    EXPECT_FALSE(db.checkpoint(50));
    letGo.release();
    // The job still holds the semaphore of this frame until the queue has moved past it.
    db.sync([] {});
}

// A type of its own lets EXPECT_THROW tell the body's exception from a DBError that the rollback
// might raise.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

TEST_F(DatabaseTest, AThrowingTransactionLeavesNothingAndRethrowsTheBodysError)
{
    openCatalog();
    // Goes through the catalog's own connection and so may run only on the queue. volume_uuid is
    // UNIQUE, which is what makes inserting "c" twice fail.
    const auto insert = [&](const char* uuid) {
        m_db->connection().run("INSERT INTO drives(volume_uuid, name, kind, added_at) VALUES(?, 'd', 'ssd', 0)", {uuid});
    };
    EXPECT_THROW(m_db->sync([&] {
        m_db->transaction([&] {
            insert("a");
            throw Failure("body");
        });
    }),
                 Failure);
    // The body ends the transaction itself, so the rollback fails too: still the body's error.
    EXPECT_THROW(m_db->sync([&] {
        m_db->transaction([&] {
            insert("b");
            m_db->connection().exec("ROLLBACK");
            throw Failure("body");
        });
    }),
                 Failure);
    // A failing statement rolls back the rows before it.
    EXPECT_THROW(m_db->sync([&] {
        m_db->transaction([&] {
            insert("c");
            insert("c");
        });
    }),
                 DBError);
    EXPECT_TRUE(m_db->drives().empty());

    // SQLite refuses a BEGIN inside an open transaction, so this success shows that none of the
    // failures above left one behind.
    m_db->sync([&] { m_db->transaction([&] { insert("d"); }); });
    EXPECT_EQ(m_db->drives().size(), 1u);
}

TEST_F(DatabaseTest, TheConnectionIsOnlyReachableOnTheQueue)
{
    openCatalog();
    // The test body does not run on the queue, so both calls are refused at once.
    EXPECT_THROW(m_db->connection(), std::logic_error);
    EXPECT_THROW(m_db->transaction([] {}), std::logic_error);
    // A job waiting for its own queue would never finish.
    EXPECT_THROW(m_db->sync([&] { m_db->sync([] {}); }), std::logic_error);
}

TEST_F(DatabaseTest, ACatalogThatCannotBeWrittenStopsTheStartWithTheFileNamed)
{
    // Root writes a 0444 file anyway; a read-only mount stops everyone.
    const std::string dir = folder() + "/readonly";
    QDir().mkpath(QString::fromStdString(dir));
    bool mounted = false;
    if (geteuid() == 0) {
        // A small tmpfs of its own can be turned read-only without touching the file system that
        // holds the temporary folder.
        if (::mount("ck-ro", dir.c_str(), "tmpfs", 0, "size=1m") != 0)
            GTEST_SKIP() << "a tmpfs cannot be mounted here: " << std::strerror(errno);
        mounted = true;
    }
    // The catalog must exist before writing is taken away, and the reset closes it so that the
    // next open starts afresh.
    Database::open(dir).reset();
    const std::string catalog = Database::fileIn(dir);
    // A remount keeps the files on the tmpfs and changes only its flags, so the catalog made above
    // is still there.
    if (mounted)
        ASSERT_EQ(::mount("ck-ro", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    else
        ASSERT_EQ(::chmod(catalog.c_str(), 0444), 0);

    // ADD_FAILURE notes the failure and goes on, where FAIL would return from the test and skip
    // the unmount at its end.
    try {
        Database::open(dir);
        ADD_FAILURE() << "a catalog that cannot be written opened";
    } catch (const DBError& error) {
        const QString said = error.errorDescription();
        EXPECT_TRUE(said.contains(QString::fromStdString(catalog))) << said.toStdString();
    }
    // MNT_DETACH takes the mount out of the tree at once, even if something still uses it, so it
    // does not stand in the way when the temporary folder is deleted.
    if (mounted)
        ::umount2(dir.c_str(), MNT_DETACH);
}

// Another program that has the catalog open (the sqlite3 shell, a backup tool) holds its locks
// for a moment; the start and the writes wait for it instead of failing with "database is locked".
TEST_F(DatabaseTest, AnotherConnectionsLockIsWaitedForAtTheStartAndForAWrite)
{
    openCatalog();
    m_db.reset();
    // Holds a lock on a second connection, runs the given step against it and gives the lock up
    // from another thread after 300 ms. The step passes only if it waits that long; failing at
    // once with a busy error would throw.
    const auto heldFor = [&](const char* lock, const std::function<void()>& meanwhile) {
        auto other = raw();
        other->exec(lock);
        // A plain BEGIN takes no lock until a statement reads, so this SELECT is what makes the
        // first case a real reader.
        other->scalar("SELECT COUNT(*) FROM drives");
        // The connection is left to this thread until the join; the main thread does not touch it
        // meanwhile.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other->exec("COMMIT");
        });
        // An exception must not leave here: the thread still has to be joined, and destroying a
        // joinable std::thread ends the program.
        EXPECT_NO_THROW(meanwhile());
        release.join();
    };
    {
        SCOPED_TRACE("a reader while the start turns a catalog without a log into one with it");
        // Leaving WAL mode needs the file without other connections, which is why m_db was reset.
        // Opening then switches back to WAL, and for that it needs the exclusive access that the
        // reader holds up.
        raw()->exec("PRAGMA journal_mode=DELETE");
        heldFor("BEGIN", [&] { m_db = Database::open(folder()); });
    }
    ASSERT_TRUE(m_db);
    {
        SCOPED_TRACE("a writer elsewhere while the catalog writes");
        // IMMEDIATE takes the write lock at BEGIN. WAL lets readers go on beside a writer but
        // admits a single writer, so setMetaValue has to wait for the COMMIT.
        heldFor("BEGIN IMMEDIATE", [&] { m_db->setMetaValue("k", "v"); });
        EXPECT_EQ(m_db->metaValue("k"), "v");
    }
}

// SQLite says only "unable to open database file"; the start names the file and what stands in
// its way, as it does for a folder that cannot be made.
TEST_F(DatabaseTest, ACatalogThatCannotBeOpenedSaysItCannotBeReadAndWhy)
{
    // Run as root, the folders belong to root and the check runs as another user; otherwise the
    // user running the test owns them.
    ASSERT_EQ(::chmod(folder().c_str(), 0755), 0);
    const bool asOwner = geteuid() != 0;
    struct Case {
        const char* name;
        mode_t folderMode;
        mode_t fileMode;
        const char* why;
        // The catalog makes its folder its owner's own again, writable included.
        bool refusesTheOwner;
    };
    // The two cases stop the opening at different points: with mode 0 the file itself is refused,
    // while in a folder of mode 0555 the file may be opened but no log can be created beside it.
    const Case cases[] = {
        {"a file nobody may open", 0777, 0000, "cannot be opened for reading and writing (Permission denied)", true},
        {"a folder where its log files cannot be made", 0555, 0666, "is not writable", false},
    };
    std::string notRefused;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is collected for the end because GTEST_SKIP returns from the test, so the cases
        // after this one would not run.
        if (asOwner && !c.refusesTheOwner) {
            notRefused += std::string(notRefused.empty() ? "" : "; ") + c.name;
            continue;
        }
        const std::string dir = folder() + "/" + c.name;
        Database::open(dir).reset();
        const std::string catalog = Database::fileIn(dir);
        // Closing the last connection removes the log. If one were left, the next open would not
        // have to create it, and the folder case would test something else.
        ASSERT_FALSE(QFile::exists(QString::fromStdString(catalog + "-wal")));
        ASSERT_EQ(::chmod(catalog.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(dir.c_str(), c.folderMode), 0);
        // Made only after the catalog and its modes are in place, since changing a mode takes the
        // owner or root. A user id that is still 0 afterwards means that the permissions would not
        // bind.
        OrdinaryUser user;
        if (geteuid() == 0)
            GTEST_SKIP() << "cannot act as an ordinary user here";
        // Tries the access first, as some systems do not enforce the modes: reading the file where
        // its mode is 0, otherwise writing to the folder.
        if (!OrdinaryUser::isRefused(c.fileMode == 0 ? catalog : dir, c.fileMode == 0 ? R_OK : W_OK))
            GTEST_SKIP() << "file permissions do not bind this user";
        try {
            Database::open(dir);
            ADD_FAILURE() << "the catalog opened";
        } catch (const DBError& error) {
            const std::string said = error.errorDescription().toStdString();
            EXPECT_NE(said.find("The catalog file “"), std::string::npos) << said;
            EXPECT_NE(said.find(catalog), std::string::npos) << said;
            EXPECT_NE(said.find("” cannot be read: "), std::string::npos) << said;
            EXPECT_NE(said.find(c.why), std::string::npos) << said;
        }
    }
    if (!notRefused.empty())
        GTEST_SKIP() << "run by the folders' owner, who cannot be refused: " << notRefused;
}

TEST_F(DatabaseTest, TheFolderComesFromTheEnvironmentAndIsMadePrivate)
{
    ::chmod(folder().c_str(), 0755);
    // The variable names the catalog folder itself; unlike with the default, no "Cairnkeeper" is
    // appended.
    setenv("CAIRNKEEPER_DB_DIR", folder().c_str(), 1);
    EXPECT_EQ(Database::directory(), folder());
    openCatalog();
    struct stat info {};
    ASSERT_EQ(::stat(folder().c_str(), &info), 0);
    // The folder was opened to 0755 above, so 0700 shows that open narrows a folder that already
    // exists and not just one it makes.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file())));
    unsetenv("CAIRNKEEPER_DB_DIR");
    EXPECT_EQ(Database::directory(), QDir::homePath().toStdString() + "/.local/share/Cairnkeeper");
}

// Sets environment variables for one scope and puts back what was there.
class ScopedEnvironment {
public:
    void set(const char* name, const std::optional<std::string>& value)
    {
        // The old value is copied into a string before setenv runs, which may invalidate the
        // pointer from getenv. A variable that was not set is saved as nullopt, so that it is
        // unset again later and not left as an empty text.
        if (const char* old = std::getenv(name))
            m_saved.emplace_back(name, old);
        else
            m_saved.emplace_back(name, std::nullopt);
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // Goes backwards because a name set several times is saved several times. The loop over
        // the cases below sets HOME once per case; the first saved entry holds the original and
        // has to be put back last.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(DatabaseTest, TheDefaultFolderIsBuiltFromTheEnvironmentsBytes)
{
    struct Case {
        std::optional<std::string> home;
        std::optional<std::string> dataHome;
        std::string folder;
    };
    // Bytes that are not UTF-8 have to come through unchanged, and a trailing slash must not be
    // doubled. XDG_DATA_HOME counts only as an absolute path: with "relative/share" or an empty
    // value the folder is built from HOME.
    const Case cases[] = {
        {"/home/caf\xe9", std::nullopt, "/home/caf\xe9/.local/share/Cairnkeeper"},
        {"/home/u\xff\xfe/", std::nullopt, "/home/u\xff\xfe/.local/share/Cairnkeeper"},
        {"/home/u", "/data/\xe9t\xe9", "/data/\xe9t\xe9/Cairnkeeper"},
        {"/home/u", "/data/", "/data/Cairnkeeper"},
        {"/home/u", "relative/share", "/home/u/.local/share/Cairnkeeper"},
        {"/home/u", "", "/home/u/.local/share/Cairnkeeper"},
    };
    ScopedEnvironment environment;
    // The override would win over both variables in each case, so it is taken out first.
    environment.set("CAIRNKEEPER_DB_DIR", std::nullopt);
    for (const Case& c : cases) {
        environment.set("HOME", c.home);
        environment.set("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(Database::directory(), c.folder) << c.home.value_or("(none)") << " " << c.dataHome.value_or("(none)");
    }
}

TEST_F(DatabaseTest, AFolderThatCannotBeMadeIsAFileSystemError)
{
    // A regular file where a parent folder should be stops the creation even for root, whom
    // permissions would not stop.
    QFile blocker(QString::fromStdString(folder() + "/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(Database::open(folder() + "/file/catalog"), FileSystemError);
}

TEST_F(DatabaseTest, TheSharedCatalogStopsTheProgramWhenItCannotOpen)
{
    // In this style the child process starts the test program again and runs the test up to the
    // death check, where a bare fork would be risky with threads running. The child gets a
    // temporary folder of its own, so the patterns below match the path with ".*".
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QFile blocker(QString::fromStdString(folder() + "/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::string bad = folder() + "/file/catalog";
    // The statement runs in the child, so neither the variable nor the hook reaches this process.
    // The pattern also fixes the order: the message goes to stderr first and to the hook after it.
    EXPECT_EXIT(
        {
            setenv("CAIRNKEEPER_DB_DIR", bad.c_str(), 1);
            Database::setFatalStopHook(
                [](const QString& message) { std::fprintf(stderr, "shown: %s\n", message.toUtf8().constData()); });
            Database::shared();
        },
        testing::ExitedWithCode(1),
        "Cairnkeeper could not open its catalog “.*/file/catalog/catalog.sqlite.*”: .*\nshown: Cairnkeeper could not open");

    // A file that is not a database fails in SQLite; the stop names the file and calls it damaged.
    const std::string garbage = folder() + "/garbage";
    QDir().mkpath(QString::fromStdString(garbage));
    QFile notSQLite(QString::fromStdString(garbage + "/catalog.sqlite"));
    ASSERT_TRUE(notSQLite.open(QIODevice::WriteOnly));
    // The bytes lack the signature a database starts with. An empty file would not do here,
    // because SQLite takes one for a new database.
    notSQLite.write(QByteArray(4096, 'x'));
    notSQLite.close();
    // No hook is set this time, so the stop has to work from stderr and the exit code alone.
    EXPECT_EXIT(
        {
            setenv("CAIRNKEEPER_DB_DIR", garbage.c_str(), 1);
            Database::shared();
        },
        testing::ExitedWithCode(1),
        "Cairnkeeper could not open its catalog “.*/garbage/catalog.sqlite.*”: The catalog file “.*/garbage/catalog.sqlite.*” "
        "is damaged \\(file is not a database\\)");
}

} // namespace

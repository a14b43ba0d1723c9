#include "catalog/Database.h"

#include "catalog/IsolatedName.h"
#include "platform/UserFolders.h"
#include "volumes/MountedVolume.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const setupScript =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "CREATE TABLE IF NOT EXISTS drives("
    "id INTEGER PRIMARY KEY, "
    "volume_uuid TEXT UNIQUE NOT NULL, "
    "name TEXT NOT NULL, "
    "label TEXT NOT NULL DEFAULT '', "
    "note TEXT NOT NULL DEFAULT '', "
    "kind TEXT NOT NULL, "
    "capacity INTEGER NOT NULL DEFAULT 0, "
    "used INTEGER NOT NULL DEFAULT 0, "
    "filesystem TEXT NOT NULL DEFAULT '', "
    "added_at REAL NOT NULL, "
    "last_scan_at REAL, "
    "file_count INTEGER NOT NULL DEFAULT 0, "
    "folder_count INTEGER NOT NULL DEFAULT 0, "
    "total_size INTEGER NOT NULL DEFAULT 0, "
    "snapshot INTEGER NOT NULL DEFAULT 0, "
    "root_id INTEGER);"
    "CREATE TABLE IF NOT EXISTS entries("
    "id INTEGER PRIMARY KEY, "
    "drive_id INTEGER NOT NULL, "
    "snapshot INTEGER NOT NULL, "
    "parent_id INTEGER, "
    "name TEXT NOT NULL, "
    "is_dir INTEGER NOT NULL, "
    "size INTEGER NOT NULL DEFAULT 0, "
    "item_count INTEGER NOT NULL DEFAULT 0, "
    "created REAL, "
    "modified REAL, "
    "uti TEXT, "
    "kind_desc TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX IF NOT EXISTS idx_entries_parent ON entries(parent_id);"
    "CREATE INDEX IF NOT EXISTS idx_entries_drive ON entries(drive_id, snapshot);"
    "CREATE TABLE IF NOT EXISTS ignored_volumes(volume_uuid TEXT PRIMARY KEY, name TEXT);"
    "CREATE TABLE IF NOT EXISTS pending_deletes(drive_id INTEGER PRIMARY KEY);"
    "CREATE TABLE IF NOT EXISTS drive_groups(id INTEGER PRIMARY KEY, name TEXT NOT NULL, sort INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);";

// Columns added to drives after the first release, in the order they were added.
struct MigratedColumn {
    const char* name;
    const char* declaration;
};
const MigratedColumn migratedColumns[] = {
    {"manufacturer", "TEXT"},
    {"model", "TEXT NOT NULL DEFAULT ''"},
    {"icon_style", "TEXT NOT NULL DEFAULT 'auto'"},
    {"color", "TEXT"},
    {"group_id", "INTEGER"},
    {"tm_notice", "TEXT NOT NULL DEFAULT ''"},
    {"kind_manual", "INTEGER NOT NULL DEFAULT 0"},
    {"icon_manual", "INTEGER NOT NULL DEFAULT 0"},
    {"sort_index", "INTEGER NOT NULL DEFAULT 0"},
    {"purchased_at", "REAL"},
    {"age_notified", "INTEGER NOT NULL DEFAULT 0"},
};

// The catalog holds the user's whole archive: a new folder is the user's alone from the start,
// an existing one is made so (a failure there is not worth stopping for).
void prepareFolder(const std::string& folder)
{
    const std::filesystem::path path = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    std::error_code ec;
    if (path.has_parent_path() && path.parent_path() != path) {
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec)
            throw FileSystemError("The folder “" + path.parent_path().string() + "” couldn't be created: " + ec.message());
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        throw FileSystemError("The folder “" + path.string() + "” couldn't be created: " + std::strerror(errno));
    ::chmod(path.c_str(), 0700);
}

// SQLite says only "unable to open database file" (or, where the log files beside the catalog
// cannot be made, that it is read-only); the person is told what stands in the way: the file's
// own permissions, or its folder's.
DBError explainedCannotOpen(const DBError& error, const std::string& file)
{
    const auto refused = [](const std::string& path, int mode) {
        return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) != 0 ? errno : 0;
    };
    const std::string folder = std::filesystem::path(file).parent_path().string();
    const bool exists = ::access(file.c_str(), F_OK) == 0;
    std::string why;
    if (const int e = exists && error.code() == SQLITE_CANTOPEN ? refused(file, R_OK | W_OK) : 0) {
        why = std::string("it cannot be opened for reading and writing (") + std::strerror(e) + ")";
    } else if (const int e = refused(folder.empty() ? "." : folder, W_OK | X_OK); e == EACCES || e == EPERM) {
        // A folder on a read-only disk is the read-only case, said as such.
        why = "its folder “" + folder + "” is not writable" +
            (exists ? ", and the catalog keeps its log files there (" : " (") + std::strerror(e) + ")";
    }
    if (why.empty())
        return error;
    return DBError(why, SQLITE_PERM, file, "catalog file");
}

std::mutex g_hookMutex;
Database::FatalStopHook g_fatalStopHook;

} // namespace

std::string Database::directory()
{
    if (const char* dir = std::getenv("CAIRNKEEPER_DB_DIR"))
        return dir;
    // The user's data folder, from the environment's bytes: a path that is not valid UTF-8 would
    // come back from a QString as another folder. A relative XDG_DATA_HOME counts as unset.
    return xdgBaseFolder("XDG_DATA_HOME", ".local/share") + "/Cairnkeeper";
}

void Database::setFatalStopHook(FatalStopHook hook)
{
    std::lock_guard lock(g_hookMutex);
    g_fatalStopHook = std::move(hook);
}

[[noreturn]] static void stopForCatalog(const std::string& file, const QString& description)
{
    const QString message =
        QStringLiteral("Cairnkeeper could not open its catalog “%1”: %2").arg(isolatedName(file), description);
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    Database::FatalStopHook hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_fatalStopHook;
    }
    if (hook)
        hook(message);
    std::exit(EXIT_FAILURE);
}

Database& Database::shared()
{
    static Database* instance = [] {
        const std::string folder = directory();
        try {
            return open(folder).release();
        } catch (const DBError& e) {
            stopForCatalog(fileIn(folder), e.errorDescription());
        } catch (const std::exception& e) {
            stopForCatalog(fileIn(folder), QString::fromUtf8(e.what()));
        }
    }();
    return *instance;
}

Database::Database(std::string folder, BackgroundPriority analysisPriority)
    : m_folder(std::move(folder))
    , m_queue(std::make_unique<SerialQueue>("Cairnkeeper.database"))
    , m_analysisPriority(analysisPriority)
{
}

Database::~Database()
{
    // Let queued work finish while the connection still exists.
    m_queue.reset();
    m_checkpointer.reset();
    if (damage()) {
        // The last connection to close would merge the log into the damaged file.
        m_readerQueue.reset();
        m_analysisQueue.reset();
        m_searchQueue.reset();
        for (Connection* conn : {m_conn.get(), m_readerConn.get(), m_analysisConn.get(), m_searchConn.get()}) {
            if (conn)
                sqlite3_db_config(conn->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        }
    }
}

std::unique_ptr<Database> Database::open(const std::string& folder, BackgroundPriority analysis)
{
    std::unique_ptr<Database> db(new Database(folder, analysis));
    prepareFolder(folder);
    const std::string file = fileIn(folder);
    try {
        db->openFile(file);
    } catch (const DBError& e) {
        if (e.code() == SQLITE_CANTOPEN || e.code() == SQLITE_READONLY)
            throw explainedCannotOpen(e, file);
        throw;
    }
    return db;
}

void Database::openFile(const std::string& file)
{
    m_queue->sync([&] {
        m_conn = openCatalogFile(file, Connection::defaultFlags);
        // SQLite falls back to reading when the file or its mount cannot be written; every scan
        // would then fail with a misleading message, so say so now.
        if (m_conn->isReadOnly())
            throw DBError("it is read-only (check its permissions, and that its disk is not mounted read-only)",
                          SQLITE_READONLY, file, "catalog file");
        m_conn->exec(setupScript);
        migrateColumns();
        migrateDefaultIcons();
        // Debian's SQLite overwrites every deleted row and freed page with zeros, which doubles
        // what a rescan's clean-up writes; FAST still clears what it can without extra writes.
        m_conn->exec("PRAGMA secure_delete=FAST");
        // The log is reused from its start once merged; its file is cut back then, so a burst of
        // writes (a first scan) does not leave a file of its size next to the catalog for good.
        m_conn->exec("PRAGMA journal_size_limit=" + std::to_string(journalSizeLimit));
        m_checkpointer = std::make_unique<Checkpointer>(file, m_conn->handle());
        m_conn->onDamage([this](const DBError& error) { markDamaged(error); });
        m_conn->guardWrites([this] { admitWrite(); });
    });
    openReaderConnection();
    openAnalysisConnection();
    openSearchConnection();
    m_readerQueue->sync([&] { m_readerConn->onDamage([this](const DBError& error) { markDamaged(error); }); });
    m_analysisQueue->sync([&] { m_analysisConn->onDamage([this](const DBError& error) { markDamaged(error); }); });
    m_searchQueue->sync([&] { m_searchConn->onDamage([this](const DBError& error) { markDamaged(error); }); });
}

std::string Database::fileIn(const std::string& folder)
{
    return (std::filesystem::path(folder.empty() ? "." : folder) / "catalog.sqlite").string();
}

std::unique_ptr<Connection> Database::openCatalogFile(const std::string& file, int flags)
{
    try {
        auto conn = std::make_unique<Connection>(file, flags);
        conn->describeFileAs("catalog file");
        return conn;
    } catch (const DBError& e) {
        throw DBError(e.message(), e.code(), file, "catalog file");
    }
}

void Database::requireQueue() const
{
    if (!m_queue->isCurrent())
        throw std::logic_error("catalog connection used outside the catalog queue");
}

void Database::migrateColumns()
{
    std::set<std::string> existing;
    m_conn->query("PRAGMA table_info(drives)", {}, [&](const Row& row) { existing.insert(row.text(1)); });
    for (const MigratedColumn& column : migratedColumns) {
        if (!existing.contains(column.name))
            m_conn->exec(std::string("ALTER TABLE drives ADD COLUMN ") + column.name + " " + column.declaration);
    }
}

// Drives added before brands had their own pictures were drawn by kind alone; give them their
// brand's standard picture once.
void Database::migrateDefaultIcons()
{
    bool done = false;
    m_conn->query("SELECT value FROM meta WHERE key='iconDefaults13'", {}, [&](const Row&) { done = true; });
    if (done)
        return;

    struct Candidate {
        int64_t id;
        std::optional<Manufacturer> manufacturer;
        std::optional<DriveKind> kind;
    };
    std::vector<Candidate> candidates;
    m_conn->query("SELECT id, manufacturer, kind FROM drives WHERE icon_style='auto' AND manufacturer IS NOT NULL", {},
                  [&](const Row& row) {
                      candidates.push_back(
                          {row.int64(0), Manufacturer::fromRawValue(row.text(1)), DriveKind::fromRawValue(row.text(2))});
                  });
    for (const Candidate& c : candidates) {
        if (!c.manufacturer)
            continue;
        const IconStyle icon = MountedVolume::defaultIcon(c.manufacturer, c.kind);
        if (icon != IconStyle::auto_)
            m_conn->run("UPDATE drives SET icon_style=? WHERE id=?", {std::string(icon.rawValue()), c.id});
    }
    m_conn->exec("INSERT OR REPLACE INTO meta(key, value) VALUES('iconDefaults13', '1')");
}

Drive Database::readDrive(const Row& row)
{
    const auto optionalDate = [&](int column) -> std::optional<Date> {
        if (row.isNull(column))
            return std::nullopt;
        return Date{row.real(column)};
    };
    Drive d;
    d.id = row.int64(0);
    d.volumeUUID = row.text(1);
    d.name = row.text(2);
    d.label = row.text(3);
    d.note = row.text(4);
    d.kind = DriveKind::fromStoredText(row.text(5));
    d.capacity = row.int64(6);
    d.used = row.int64(7);
    d.filesystem = row.text(8);
    d.addedAt = row.isNull(9) ? Date::now() : Date{row.real(9)};
    d.lastScanAt = optionalDate(10);
    d.fileCount = row.int64(11);
    d.folderCount = row.int64(12);
    d.totalSize = row.int64(13);
    d.rootId = row.optionalInt64(14);
    d.manufacturer = row.isNull(15) ? std::nullopt : Manufacturer::fromRawValue(row.text(15));
    d.model = row.text(16);
    d.iconStyle = IconStyle::fromStoredText(row.text(17));
    d.color = row.optionalText(18);
    d.groupId = row.optionalInt64(19);
    d.tmNotice = row.text(20);
    d.purchasedAt = optionalDate(21);
    d.ageNotified = static_cast<int>(row.int64(22));
    return d;
}

std::vector<Drive> Database::drives()
{
    return numberedDrives().drives;
}

NumberedDrives Database::numberedDrives()
{
    return readerSync([&](Connection& conn) {
        NumberedDrives list;
        list.read = ++m_driveReads;
        conn.query(std::string("SELECT ") + driveColumns +
                          " FROM drives ORDER BY sort_index, COALESCE(NULLIF(label,''), name) COLLATE NOCASE",
                      {}, [&](const Row& row) { list.drives.push_back(readDrive(row)); });
        return list;
    });
}

std::optional<std::string> Database::readMetaValue(Connection& conn, const std::string& key)
{
    try {
        std::optional<std::string> value;
        conn.query("SELECT value FROM meta WHERE key=?", {key}, [&](const Row& row) {
            if (!value)
                value = row.text(0);
        });
        return value;
    } catch (const DBError&) {
        return std::nullopt;
    }
}

std::optional<std::string> Database::metaValue(const std::string& key)
{
    return readerSync([&](Connection& conn) { return readMetaValue(conn, key); });
}

bool Database::checkpoint(int timeoutMs)
{
    // A damaged file stays as it is.
    if (damage())
        return false;
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> merged = done->get_future();
    m_queue->async([this, done] {
        try {
            // TRUNCATE also empties the log file, so a copy of the folder carries no stale log.
            bool busy = true;
            m_conn->query("PRAGMA wal_checkpoint(TRUNCATE)", {}, [&](const Row& row) { busy = row.int64(0) != 0; });
            done->set_value(!busy);
        } catch (const DBError&) {
            done->set_value(false);
        }
    });
    return merged.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready && merged.get();
}

#pragma once

#include "catalog/Checkpointer.h"
#include "catalog/Connection.h"
#include "catalog/Drive.h"
#include "catalog/DriveDetails.h"
#include "catalog/DriveGroup.h"
#include "catalog/Entry.h"
#include "catalog/EntryScope.h"
#include "catalog/NameIndex.h"
#include "catalog/NumberedDrives.h"
#include "catalog/SearchResult.h"
#include "catalog/ScannedEntry.h"
#include "platform/BackgroundPriority.h"
#include "platform/SerialQueue.h"

#include "catalog/Duplicates.h"
#include "catalog/FileTypeTotal.h"
#include "catalog/MediaFiles.h"
#include "catalog/SharedItem.h"
#include "platform/TypeRegistry.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

struct MountedVolume;

// A catalog folder that could not be created.
class FileSystemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The archive: one SQLite file, catalog.sqlite, in the catalog folder, with one connection and
// one serial queue ("Cairnkeeper.database") on which every operation runs. Public operations put
// themselves on the queue, whichever thread calls; routines that work on the connection
// directly (readDrive, transaction) run only inside such a block.
class Database {
public:
    // Every reader of whole drive rows selects these 23 columns in this order.
    static constexpr const char* driveColumns =
        "id, volume_uuid, name, label, note, kind, capacity, used, filesystem, added_at, last_scan_at, "
        "file_count, folder_count, total_size, root_id, manufacturer, model, icon_style, color, group_id, "
        "tm_notice, purchased_at, age_notified";

    // The catalog folder: CAIRNKEEPER_DB_DIR when set (also when empty: the current folder),
    // else Cairnkeeper in the user's data folder ($XDG_DATA_HOME, else ~/.local/share). Paths
    // are bytes, taken from the environment as they are.
    static std::string directory();

    // The application's one catalog, opened on first use. When it cannot be opened the program
    // stops with "Cairnkeeper could not open its catalog: <description>".
    static Database& shared();

    // Shows the fatal stop's message to the user before the program exits (a dialog, installed
    // by the application); without one the message only goes to standard error.
    using FatalStopHook = std::function<void(const QString& message)>;
    static void setFatalStopHook(FatalStopHook hook);

    // Opens (creating and migrating when needed) the catalog in `folder`. Throws DBError, or
    // FileSystemError when the folder cannot be created. `analysis` places the thread of the
    // whole-archive reads.
    static std::unique_ptr<Database> open(const std::string& folder,
                                          BackgroundPriority analysis = BackgroundPriority::yielding);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The window's short reads below (drive rows, groups, ignored volumes, meta values) run on
    // a read-only connection of their own, never behind the writer: a scan's last transaction
    // holds the catalog queue for most of a second on a large drive, and the window reloads at
    // exactly that moment. Write-ahead logging hands each read what was committed before it
    // began, so a read that follows a write (both synchronous) sees it.

    // All drives in display order: the user's order, then the shown name (ASCII case folded).
    std::vector<Drive> drives();
    // The same list with the number of its read.
    NumberedDrives numberedDrives();

    // The stored text of a meta key; absent for no row or any failure.
    std::optional<std::string> metaValue(const std::string& key);

    // Bytes the write-ahead log's file is cut back to when the log starts again from its beginning.
    static constexpr int64_t journalSizeLimit = 16 * 1024 * 1024;

    // Merges the write-ahead log into catalog.sqlite, so the file alone holds the archive (the
    // application ends without closing its connections). Waits at most `timeoutMs` for the
    // catalog queue; gives whether the merge ran to its end.
    bool checkpoint(int timeoutMs);

    // --- the catalog's health ---
    // Damage in the file, found by the check or by any statement that meets it (SQLITE_CORRUPT,
    // SQLITE_NOTADB), ends every write for good: nothing more goes into a file whose pages cannot
    // be trusted, nor is the log merged into it, so it stays as it is for a repair or a restore.
    // Reads go on where they can.

    // Holds every write until checkCatalog answers; reads go on meanwhile.
    void holdWritesForCheck();
    // SQLite's quick check of the whole file, on a read-only connection of its own in the calling
    // thread, then lets the held writes go: refused from then on when it found damage. Stops early
    // when asked (the writes then go ahead unchecked). Gives whether the file was found sound.
    bool checkCatalog(std::stop_token stop = {});
    // Whether writes are held for the check right now.
    bool isBeingChecked() const;
    // Waits in the calling thread while writes are held for the check, so that a background
    // writer does not hold the catalog queue (and every read behind it) while it waits there.
    void waitForCheck() const;
    // The damage found, if any.
    std::optional<DBError> damage() const;
    // Called once, on the thread that found it, when damage is first found.
    using DamageListener = std::function<void(const DBError&)>;
    void setDamageListener(DamageListener listener);

    // --- drive rows ---

    // Adds the volume as a drive (taking it off the ignored list) and gives the drive's id; a
    // volume already in the archive gives its existing id and changes nothing else.
    int64_t addDrive(const MountedVolume& volume, std::optional<Manufacturer> manufacturer,
                     const std::optional<DriveDetails>& details);
    // Follows a known drive's volume on mount: name, sizes and file system always; brand and
    // model only where missing; kind and icon only where not chosen by hand.
    void refreshDrive(int64_t driveId, const MountedVolume& volume);
    void updateDrive(int64_t driveId, const std::string& label, const std::string& note, DriveKind kind);
    // A new brand resets an icon that was not chosen by hand to the brand's own.
    void setManufacturer(int64_t driveId, std::optional<Manufacturer> manufacturer);
    void setIconStyle(int64_t driveId, IconStyle style);
    void setColor(int64_t driveId, const std::optional<std::string>& color);
    void setPurchaseDate(int64_t driveId, std::optional<Date> date);
    void setAgeNotified(int64_t driveId, int years);
    void setGroup(int64_t driveId, std::optional<int64_t> groupId);
    void setTimeMachineNotice(int64_t driveId, const std::string& key);

    // --- groups, ignored volumes and meta values ---

    std::vector<DriveGroup> groups();
    int64_t createGroup(const std::string& name);
    void renameGroup(int64_t groupId, const std::string& name);
    // The group's drives move to the main section.
    void deleteGroup(int64_t groupId);
    void reorderGroups(const std::vector<int64_t>& groupIds);
    void reorderDrives(const std::vector<int64_t>& driveIds);
    void setMetaValue(const std::string& key, const std::string& value);
    std::vector<std::string> ignoredVolumes();
    void ignoreVolume(const MountedVolume& volume);
    void clearIgnoredVolumes();

    // --- snapshots and deletion ---

    // Rows per deletion statement: bounds each block on the queue and the growth of the log.
    static constexpr int deleteChunkRows = 20000;

    // A scan's own clean-up runs while the person browses and other drives are scanned, where
    // no block of the queue may pass 100 ms; a 20,000-row chunk takes 40 to 110 ms on a busy
    // machine, half of it stays well below.
    static constexpr int scanCleanupChunkRows = deleteChunkRows / 2;

    // Deletes at most `rows` entries of `scope`; gives how many. On the queue only.
    int64_t deleteEntriesChunk(const EntryScope& scope, int rows = deleteChunkRows);
    // How a deletion in chunks ended: every row gone, or stopped when asked, or failed with the
    // catalog's own error (the cause the person is told).
    struct ChunkedDeletion {
        bool complete = false;
        std::optional<DBError> failure;
        explicit operator bool() const { return complete; }
    };
    // Deletes every entry of `scope`, one chunk per block on the queue so other catalog work
    // interleaves.
    ChunkedDeletion deleteEntriesInChunks(const EntryScope& scope, std::stop_token stop = {},
                                          int rowsPerChunk = deleteChunkRows);
    // Start-up clean-up: rows of other snapshots than a drive's current one, then the entries of
    // removed drives. A drive being scanned is left alone (its new rows are not stale). Stops
    // early when asked; a later start finishes the job. Never fails.
    void removeStaleSnapshots(std::stop_token stop = {});
    // Removes the drive row and marks its entries for deletion, in one transaction.
    void deleteDrive(int64_t driveId);
    // Deletes the entries of every marked drive; a mark stays until its entries are gone.
    void processPendingDeletes(std::stop_token stop = {});

    // --- scanning ---
    // A scan writes its rows under the drive's next snapshot number and switches the drive to it
    // in its last transaction; until then readers see the previous index.

    // The drive's snapshot number plus 1 (a drive without a row or never scanned gives 1). The
    // drive counts as being scanned from a successful call until scanEnded; a call that throws
    // leaves nothing to end.
    int64_t nextSnapshot(int64_t driveId);
    void scanEnded(int64_t driveId);
    // Writes the root entry of a scan ("public.volume", "Volume", totals filled in by finishScan)
    // and gives its id.
    int64_t insertScanRoot(int64_t driveId, int64_t snapshot, const std::string& volumeName,
                           std::optional<Date> created, std::optional<Date> modified);
    // Queues the writing of `batch` after every batch handed over before it, and gives its end
    // (or its DBError) without waiting for it, so the scan can go on walking. `folderIds` maps
    // the scan's folder numbers to row ids, starting with the root's: each row's parent is read
    // from it and each folder's new id appended. The transaction of the batch's last rows writes
    // the totals of `finished` folders, each written in this batch or an earlier one. None may be
    // touched until the returned future is ready.
    // Batches are written by one block on the queue at a time, in transactions that end once
    // scanWriteSlice has passed (whatever the number of rows); the block then goes behind the
    // work queued meanwhile, so a slow machine makes the slices smaller, not the waits longer.
    std::future<void> insertScanBatch(int64_t driveId, int64_t snapshot, const std::vector<ScannedEntry>& batch,
                                      const std::vector<FinishedFolder>& finished, std::vector<int64_t>& folderIds);
    static constexpr std::chrono::milliseconds scanWriteSlice{25};
    // For tests: another slice (0 writes a few rows per block).
    void setScanWriteSlice(std::chrono::microseconds slice) { m_scanWriteSlice = slice; }
    // In one transaction: writes the root's totals and switches the drive to the snapshot with the
    // scan's totals. Every other folder's totals went with the batches, so the switch stays short
    // whatever the size of the volume. The names the batches gathered for search take the place of
    // the drive's names with the commit.
    void finishScan(int64_t driveId, int64_t snapshot, const std::vector<int64_t>& folderIds, FolderTotals rootTotals,
                    int64_t fileCount);

    // --- for code already running on the queue ---

    // A row of the drive column list.
    static Drive readDrive(const Row& row);

    // Runs `body` between "BEGIN IMMEDIATE" and "COMMIT"; on failure rolls back and rethrows
    // the body's (or the commit's) error.
    template <typename F>
    void transaction(F&& body)
    {
        requireQueue();
        m_conn->exec("BEGIN IMMEDIATE");
        try {
            body();
            m_conn->exec("COMMIT");
        } catch (...) {
            try {
                m_conn->exec("ROLLBACK");
            } catch (...) {
            }
            throw;
        }
    }

    // The connection, for the catalog's own writers while on the queue.
    Connection& connection()
    {
        requireQueue();
        return *m_conn;
    }

    // Runs `fn` on the catalog queue and waits for it. For the catalog's own writers (the
    // scanner); views call the operations above instead.
    template <typename F>
    auto sync(F&& fn)
    {
        return m_queue->sync(std::forward<F>(fn));
    }

    SerialQueue& queue() { return *m_queue; }
    // The queue of the window's short reads, for tests that hold it.
    SerialQueue& readerQueue() { return *m_readerQueue; }
    const std::string& folder() const { return m_folder; }
    // The catalog file in `folder`.
    static std::string fileIn(const std::string& folder);
    std::string file() const { return fileIn(m_folder); }

    // --- browsing and search ---
    // The drive browser's reads go by entry ids reached from a drive's root, so they see only
    // the drive's current index; search joins the drive row for the same reason. None of these
    // throws, and none may be called from code already running on a catalog queue.

    // Every reader of entry rows selects these eleven columns first, in this order.
    static constexpr const char* entryColumns =
        "e.id, e.drive_id, e.parent_id, e.name, e.is_dir, e.size, e.item_count, e.created, e.modified, e.uti, "
        "e.kind_desc";
    // Columns 0 to 10 of a row of the entry column list; further columns are the query's own.
    static Entry readEntry(const Row& row);

    // One entry by id; absent for no such entry or any failure.
    std::optional<Entry> entry(int64_t id);
    // A folder's contents in the catalog's own order (the views sort); empty on any failure, and
    // when `stop` is asked for while the rows are read (a listing nobody waits for any more ends
    // early).
    std::vector<Entry> children(int64_t parentId, std::stop_token stop = {});
    // The chain from the drive's root down to the entry, at most maxAncestors long: a walk that
    // stops early (missing parent, failure, cap) returns what it found, still top-down.
    std::vector<Entry> ancestors(int64_t id);
    static constexpr std::size_t maxAncestors = 513;

    struct SearchHits {
        std::vector<SearchResult> hits;
        // More matching entries exist than the limit allowed.
        bool hasMore = false;
        // A later search started before this one ended, or its caller asked it to stop: it
        // stopped early and found nothing.
        bool superseded = false;
        friend bool operator==(const SearchHits&, const SearchHits&) = default;
    };
    // Entries of the current indexes whose names contain every white-space separated term of
    // `query` (ASCII letters case-insensitive), in all drives or in one; at most `limit` hits, in
    // the catalog's order. The names held in memory answer when they are up to date for every
    // drive searched, else the catalog itself on the search connection; both give the same
    // hits. A search started while another runs supersedes it: the earlier one stops within
    // milliseconds and gives no hits, marked superseded; so does one whose `stop` is asked. Its
    // reads run on a connection and queue of their own, never behind an analysis.
    SearchHits search(const std::string& query, std::optional<int64_t> driveId, int64_t limit,
                      std::stop_token stop = {});

    // Brings the entries held in memory up to date with every drive's current index, reading
    // the catalog on a connection of its own in the calling thread; drives removed or rescanned
    // since are let go. For the background, after the start-up, a scan or a removal. Stops early
    // when asked. Never fails: a drive whose names cannot be read is searched in the catalog.
    // A scan gathers its drive's names as it writes them and puts them in place with its switch,
    // and a removal lets them go with the drive row, so this reads what neither did.
    // Drives are read in the order people search them: connected ones first
    // (setConnectedDrives), then the most recently scanned; a search within one drive is answered
    // from memory as soon as that drive is read.
    void refreshNameIndexes(std::stop_token stop = {});
    // The drives connected now, read first by refreshNameIndexes. Any thread.
    void setConnectedDrives(std::set<int64_t> driveIds);
    // Bytes of the names held in memory.
    std::size_t nameIndexMemory() const;
    // Searches started so far (each supersedes the ones before it).
    uint64_t searchesStarted() const { return m_searchGeneration.load(); }

    // Folder id -> folder path ("/", "/A/B"), kept for one search call.
    using PathMemo = std::unordered_map<int64_t, std::string>;
    // The path of a folder as shown with a search hit: "/" for the root entry, else "/" and the
    // folder names below the root. A missing or repeated (damaged catalog) ancestor ends the
    // path there. Throws DBError; works on `connection` from code running on its queue.
    static std::string folderPath(Connection& connection, int64_t folderId, PathMemo& memo);

    // --- analysis connection ---
    // A second, read-only connection to the same file with its own queue, for the long
    // whole-archive reads (totals, duplicates, media, shared copies): they take seconds
    // on a large archive and must not hold "Cairnkeeper.database", where the views list folders
    // synchronously. Write-ahead logging gives each read a consistent snapshot of what was
    // committed, so results equal those of the main connection. Everything that writes, and the
    // short reads of the views, stay on the catalog queue.

    // Runs `fn(connection)` on the analysis queue and waits for it.
    template <typename F>
    auto analysisSync(F&& fn)
    {
        return m_analysisQueue->sync([&] { return fn(*m_analysisConn); });
    }

    SerialQueue& analysisQueue() { return *m_analysisQueue; }
    // The search's own read-only connection and queue, like the analysis ones, so a typed search
    // never waits behind a whole-archive analysis. Runs `fn(connection)` there and waits for it.
    template <typename F>
    auto searchSync(F&& fn)
    {
        return m_searchQueue->sync([&] { return fn(*m_searchConn); });
    }
    SerialQueue& searchQueue() { return *m_searchQueue; }

    // --- analyses ---
    // Whole-archive reads over the current indexes, on the analysis connection: each holds the
    // analysis queue for its statements and never the catalog queue. Totals, duplicates and
    // shared copies add up the entries held in memory instead (refreshNameIndexes) while those
    // match every drive row, with the same answers. Each throws DBError; the callers turn a
    // failure into an empty result. None may be called from a catalog queue.

    // Files (never folders) per type identifier, the empty identifier for none: one row per
    // identifier, in SQLite's order. All drives, or the one given.
    std::vector<FileTypeTotal::TypeRow> fileTypeTotals(std::optional<int64_t> driveId);

    // The drive's photos, RAW images and videos of the kinds asked for, in the catalog's order,
    // with their paths below the volume root. No kinds: nothing, without reading the catalog.
    // While the drive's entries are held in memory, the files refer to the names there and only
    // their times are read from the catalog.
    MediaFiles mediaFiles(int64_t driveId, const std::set<MediaKind>& kinds,
                          const TypeRegistry& registry = TypeRegistry::shared());

    // Files that share their name (exactly, letter case included) and size across the archive,
    // files of 0 bytes aside: bytes and copies beyond the first, and the groups wasting most.
    DuplicateSummary duplicateSummary();
    static constexpr int64_t duplicateGroupsShown = 10;

    // Folders (by content) and files (by name and size) found on two or more scanned drives,
    // at least `minimumSize` bytes, the topmost shared folders only: at most `limit` items,
    // largest first, each place with its folder path. While every drive's entries are held in
    // memory they answer, several drives and groups at a time; otherwise each drive's rows are
    // read in their own block on the analysis queue, and hashed outside it. The paths are read
    // on the analysis connection.
    std::vector<SharedItem> sharedCopies(int64_t limit, int64_t minimumSize);

private:
    Database(std::string folder, BackgroundPriority analysisPriority);
    // Opens the connections to `file`, setting it up and migrating it.
    void openFile(const std::string& file);
    void requireQueue() const;
    void migrateColumns();
    void markDamaged(const DBError& error);
    // The catalog connection's gate before every write.
    void admitWrite();
    void migrateDefaultIcons();
    static std::optional<std::string> readMetaValue(Connection& conn, const std::string& key);

    std::string m_folder;
    std::unique_ptr<Connection> m_conn;
    // Merges the log off the catalog queue; declared after the connection, so it ends first.
    std::unique_ptr<Checkpointer> m_checkpointer;
    enum class Health { unchecked, checking, sound, damaged };
    mutable std::mutex m_healthMutex;
    mutable std::condition_variable m_healthChanged;
    Health m_health = Health::unchecked;
    std::optional<DBError> m_damage;
    DamageListener m_damageListener;
    // Drives whose scan is writing a new snapshot; touched only on the catalog queue.
    std::multiset<int64_t> m_scanning;
    // Batches handed over by scans and not yet written, oldest first; the writing block is queued
    // while there are any.
    struct ScanBatch {
        int64_t driveId = 0;
        int64_t snapshot = 0;
        const std::vector<ScannedEntry>* rows = nullptr;
        const std::vector<FinishedFolder>* finished = nullptr;
        std::vector<int64_t>* folderIds = nullptr;
        std::size_t written = 0;
        std::promise<void> done;
    };
    void writeScanBatches(SerialQueue& queue);
    std::mutex m_scanBatchesMutex;
    std::deque<ScanBatch> m_scanBatches;
    bool m_scanWriterQueued = false;
    std::atomic<std::chrono::microseconds> m_scanWriteSlice{scanWriteSlice};
    // Declared last so it is destroyed first: its worker finishes before the connection closes.
    std::unique_ptr<SerialQueue> m_queue;

    // --- reader connection ---
    // A connection whose errors name the catalog file.
    static std::unique_ptr<Connection> openCatalogFile(const std::string& file, int flags);
    void openReaderConnection();
    template <typename F>
    auto readerSync(F&& fn)
    {
        return m_readerQueue->sync([&] { return fn(*m_readerConn); });
    }
    std::unique_ptr<Connection> m_readerConn;
    // A big folder's rows read as two halves (below the id at the middle of the folder's order,
    // and from it on), one on the main connection and one on the reader's; none when they do not
    // come to `count` rows.
    std::optional<std::vector<Entry>> childrenInHalves(int64_t parentId, std::size_t count,
                                                       const std::stop_token& stop);
    // Reads of the drive rows so far; touched only on the reader's queue.
    uint64_t m_driveReads = 0;
    // Declared after its connection so it is joined before the connection closes.
    std::unique_ptr<SerialQueue> m_readerQueue;

    // --- entries held in memory (search, totals, duplicates, shared copies) ---
    struct Found;
    // The indexes held for every drive read (all, or the one given) as the drive rows are now;
    // absent when any is missing or out of date.
    // The drive rows are read on the analysis connection, or on the search's own.
    enum class Lane { analysis, search };
    std::optional<std::vector<std::shared_ptr<const NameIndex>>> heldIndexes(std::optional<int64_t> driveId,
                                                                             Lane lane = Lane::analysis);
    // The indexes held for the drives read, and the drives whose names are not held (yet) as
    // their rows are now; absent when a drive without a finished scan holds rows.
    struct HeldAndMissing {
        std::vector<std::shared_ptr<const NameIndex>> held;
        std::vector<NameIndex::Source> missing;
    };
    std::optional<HeldAndMissing> heldAndMissing(std::optional<int64_t> driveId, Lane lane);
    // The drive's media files listed from its names held in memory, read on the analysis
    // connection; absent when they are not held as the drive row is now.
    std::optional<MediaFiles> heldMediaFiles(int64_t driveId, const std::set<MediaKind>& kinds,
                                             const TypeRegistry& registry);
    // Looks the terms up in the names held in memory and builds the hits from them: names,
    // folders and paths from memory, the rest of each row from the catalog. While the names of
    // some drives are still being read, those drives alone are searched in the catalog, each
    // through its own index, and the hits merged in the catalog's order. Absent when no drive
    // searched has its names held.
    std::optional<SearchHits> searchNameIndexes(const std::vector<std::string>& terms, std::optional<int64_t> driveId,
                                                int64_t limit, std::size_t wanted, const std::function<bool()>& stopped);
    // One look: answered (found, or stopped), not held for the drive rows read, or a scan
    // switched a drive searched before its hits were read.
    enum class HeldSearch { answered, notHeld, switched };
    HeldSearch searchHeldNamesOnce(const std::vector<std::string>& terms, std::optional<int64_t> driveId, int64_t limit,
                                   std::size_t wanted, const std::function<bool()>& stopped, SearchHits& result);
    mutable std::shared_mutex m_namesMutex;
    std::map<int64_t, std::shared_ptr<const NameIndex>> m_names;
    // A scan's sealed names during its switch: searched only by a search that read the drive row
    // as the switch left it, before they take the place of the drive's names.
    std::map<int64_t, std::shared_ptr<const NameIndex>> m_incomingNames;
    std::mutex m_refreshMutex;
    std::mutex m_connectedMutex;
    std::set<int64_t> m_connectedDrives;

    // --- a scan's names, gathered as its batches write its rows ---
    // By drive; touched only on the catalog queue, like m_scanning. No index: given up (a write
    // failed, or the names could not be held), the catalog is read after the scan instead.
    struct ScanNames {
        int64_t snapshot = 0;
        int64_t lastId = 0;
        std::shared_ptr<NameIndex> index;
    };
    std::map<int64_t, ScanNames> m_scanNames;
    void beginScanNames(int64_t driveId, int64_t snapshot, int64_t rootId, const std::string& volumeName);
    // The names a batch of the drive's snapshot adds to; null when none are gathered.
    ScanNames* scanNamesFor(int64_t driveId, int64_t snapshot);
    static void addScanName(ScanNames& names, int64_t id, int64_t parentId, const ScannedEntry& entry);
    static void setScanFolderTotals(ScanNames& names, int64_t id, FolderTotals totals);
    // Takes the drive's gathered names out, when they are of `snapshot`.
    std::shared_ptr<NameIndex> takeScanNames(int64_t driveId, int64_t snapshot);
    // Seals the names of a finished scan for the drive row it writes; null when they do not
    // add up to it.
    static std::shared_ptr<const NameIndex> sealScanNames(std::shared_ptr<NameIndex> names, NameIndex::Source source,
                                                          FolderTotals rootTotals);
    std::atomic<uint64_t> m_searchGeneration{0};

    // --- analysis connection ---
    void openAnalysisConnection();
    std::unique_ptr<Connection> m_analysisConn;
    // Declared after its connection so it is joined before the connection closes.
    std::unique_ptr<SerialQueue> m_analysisQueue;
    BackgroundPriority m_analysisPriority;

    // --- search connection ---
    void openSearchConnection();
    std::unique_ptr<Connection> m_searchConn;
    // Declared after its connection so it is joined before the connection closes.
    std::unique_ptr<SerialQueue> m_searchQueue;
};

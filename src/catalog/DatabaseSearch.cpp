#include "catalog/Database.h"
#include "catalog/HeldSearch.h"
#include "catalog/NameLoadOrder.h"
#include "catalog/ReadTransaction.h"
#include "catalog/SearchTerms.h"
#include "platform/MemoryRelease.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <thread>
#include <unordered_set>

namespace {

std::string searchStatement(std::size_t termCount, bool oneDrive)
{
    std::string sql = std::string("SELECT ") + Database::entryColumns + ", COALESCE(NULLIF(d.label,''), d.name)\n" +
                      "FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot\n" +
                      "WHERE e.parent_id IS NOT NULL AND ";
    for (std::size_t i = 0; i < termCount; ++i) {
        if (i > 0)
            sql += " AND ";
        sql += "e.name LIKE ? ESCAPE '\\'";
    }
    if (oneDrive)
        sql += " AND e.drive_id = ?";
    sql += "\nLIMIT ?";
    return sql;
}

// What the names held in memory lack of the hits found there, read with the same join as the
// statement above, so a drive switched since gives nothing: hits close together (a common term
// in one folder) as one run of rows, the others in one statement whose ids travel as a JSON array.
const std::string restOfHitsFrom = "SELECT e.id, e.created, e.modified, e.uti, e.kind_desc, "
                                   "COALESCE(NULLIF(d.label,''), d.name)\n"
                                   "FROM entries e JOIN drives d ON d.id = e.drive_id AND d.snapshot = e.snapshot\n";
const std::string restOfHitRun = restOfHitsFrom + "WHERE e.id BETWEEN ? AND ?";
const std::string restOfHitList = restOfHitsFrom + "WHERE e.id IN (SELECT value FROM json_each(?))";
// Rows between two hits that a run reads rather than look the next hit up on its own.
constexpr int64_t runGap = 4;

// A folder's parent and name, as the walk up to the root reads them.
struct FolderStep {
    std::optional<int64_t> parent;
    std::string name;
};

std::optional<FolderStep> folderRow(Connection& connection, int64_t id)
{
    std::optional<FolderStep> step;
    connection.query("SELECT parent_id, name FROM entries WHERE id=?", {id}, [&](const Row& row) {
        if (!step)
            step = FolderStep{row.optionalInt64(0), row.text(1)};
    });
    return step;
}

// Walks up until a folder whose path is known (memoised, or the root), then writes the paths
// on the way back down. A loop rather than recursion: a damaged catalog may hold a parent cycle
// or a chain deeper than any stack, and the walk must end either way.
template <typename Lookup>
std::string walkFolderPath(int64_t folderId, Database::PathMemo& memo, const Lookup& lookup)
{
    struct Step {
        int64_t id;
        std::string name;
    };
    std::vector<Step> below;
    std::unordered_set<int64_t> visited;
    std::string base;
    for (int64_t id = folderId;;) {
        if (const auto known = memo.find(id); known != memo.end()) {
            base = known->second;
            break;
        }
        // A parent seen before on this walk closes a cycle: end the path there, as at a
        // missing folder.
        if (!visited.insert(id).second)
            break;
        std::optional<FolderStep> folder = lookup(id);
        // A missing folder (deleted since the hit was read) has no path and is not memoised.
        if (!folder)
            break;
        if (!folder->parent) {
            base.assign(1, '/');
            memo.emplace(id, base);
            break;
        }
        below.push_back({id, std::move(folder->name)});
        id = *folder->parent;
    }
    for (auto step = below.rbegin(); step != below.rend(); ++step) {
        if (base != "/")
            base += '/';
        base += step->name;
        memo.emplace(step->id, base);
    }
    return base;
}

// Asked by SQLite every thousand steps of the statement: non-zero stops it.
int stopWhenAsked(void* stopped)
{
    return (*static_cast<const std::function<bool()>*>(stopped))() ? 1 : 0;
}

// Runs the catalog's search statement on `c` for the terms (in one drive, or all), at most
// `wanted` rows; `stopped` is asked as it goes, and a stop ends it with a DBError.
template <typename F>
void querySearchStatement(Connection& c, const std::vector<std::string>& terms, std::optional<int64_t> driveId,
                          std::size_t wanted, const std::function<bool()>& stopped, F&& onRow)
{
    std::vector<SQLValue> values;
    for (const std::string& term : terms)
        values.emplace_back(likePattern(term));
    if (driveId)
        values.emplace_back(*driveId);
    // SQLite reads a negative limit as none at all.
    values.emplace_back(wanted == std::numeric_limits<std::size_t>::max() ? int64_t(-1) : int64_t(wanted));
    sqlite3_progress_handler(c.handle(), 1000, &stopWhenAsked, const_cast<std::function<bool()>*>(&stopped));
    struct Unhook {
        sqlite3* handle;
        ~Unhook() { sqlite3_progress_handler(handle, 0, nullptr, nullptr); }
    } unhook{c.handle()};
    c.query(searchStatement(terms.size(), driveId.has_value()), values, std::forward<F>(onRow));
}

} // namespace

struct Database::Found {
    Entry entry;
    std::string driveName;
};

std::optional<std::vector<std::shared_ptr<const NameIndex>>> Database::heldIndexes(std::optional<int64_t> driveId,
                                                                                   Lane lane)
{
    std::optional<HeldAndMissing> found = heldAndMissing(driveId, lane);
    if (!found || !found->missing.empty())
        return std::nullopt;
    return std::move(found->held);
}

std::optional<Database::HeldAndMissing> Database::heldAndMissing(std::optional<int64_t> driveId, Lane lane)
{
    // Every drive as it is now; a drive without a finished scan has no rows to read unless
    // something wrote some (then the catalog answers).
    struct Current {
        NameIndex::Source source;
        bool scanned;
    };
    std::vector<Current> drives;
    bool unscannedRows = false;
    const auto readDrives = [&](Connection& c) {
        c.query("SELECT id, snapshot, root_id, file_count + folder_count + 1 FROM drives", {}, [&](const Row& row) {
            if (driveId && row.int64(0) != *driveId)
                return;
            drives.push_back({{row.int64(0), row.int64(1), row.int64(2), row.int64(3)}, !row.isNull(2)});
        });
        for (const Current& drive : drives) {
            if (!drive.scanned &&
                c.scalar("SELECT 1 FROM entries WHERE drive_id=? AND snapshot=? LIMIT 1",
                         {drive.source.driveId, drive.source.snapshot}))
                unscannedRows = true;
        }
    };
    if (lane == Lane::search)
        searchSync(readDrives);
    else
        analysisSync(readDrives);
    if (unscannedRows)
        return std::nullopt;
    HeldAndMissing found;
    std::shared_lock lock(m_namesMutex);
    for (const Current& drive : drives) {
        if (!drive.scanned)
            continue;
        // A scan's switch has committed the drive row a moment before its names take their place.
        const auto held = m_names.find(drive.source.driveId);
        const auto incoming = m_incomingNames.find(drive.source.driveId);
        if (held != m_names.end() && held->second->source() == drive.source)
            found.held.push_back(held->second);
        else if (incoming != m_incomingNames.end() && incoming->second->source() == drive.source)
            found.held.push_back(incoming->second);
        else
            found.missing.push_back(drive.source);
    }
    return found;
}

namespace {

// The scanned drives searched (all, or the one given) as the drive rows say now, by id.
std::vector<NameIndex::Source> scannedSources(Connection& c, std::optional<int64_t> driveId)
{
    std::vector<NameIndex::Source> sources;
    c.query("SELECT id, snapshot, root_id, file_count + folder_count + 1 FROM drives WHERE root_id IS NOT NULL "
            "ORDER BY id",
            {}, [&](const Row& row) {
                if (!driveId || row.int64(0) == *driveId)
                    sources.push_back({row.int64(0), row.int64(1), row.int64(2), row.int64(3)});
            });
    return sources;
}

} // namespace

std::optional<Database::SearchHits> Database::searchNameIndexes(const std::vector<std::string>& terms,
                                                               std::optional<int64_t> driveId, int64_t limit,
                                                               std::size_t wanted,
                                                               const std::function<bool()>& stopped)
{
    for (const std::string& term : terms) {
        if (!NameIndex::isPlain(term))
            return std::nullopt;
    }
    // The names answer for the drive rows they were chosen by. A scan's switch between the
    // reading of those rows and the look at the names, or between that choice and the reading
    // of the hits (the old index's hits are no longer current), is met by choosing again, with
    // the names the switch put in place.
    constexpr int attempts = 3;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        SearchHits hits;
        const HeldSearch outcome = searchHeldNamesOnce(terms, driveId, limit, wanted, stopped, hits);
        if (outcome == HeldSearch::answered)
            return hits;
    }
    return std::nullopt;
}

Database::HeldSearch Database::searchHeldNamesOnce(const std::vector<std::string>& terms,
                                                   std::optional<int64_t> driveId, int64_t limit,
                                                   std::size_t wanted, const std::function<bool()>& stopped,
                                                   SearchHits& result)
{
    const std::optional<HeldAndMissing> drives = heldAndMissing(driveId, Lane::search);
    // Before any drive's names are held the catalog's statement reads every drive in one pass.
    if (!drives || (drives->held.empty() && !drives->missing.empty()))
        return HeldSearch::notHeld;
    const std::vector<std::shared_ptr<const NameIndex>>& indexes = drives->held;
    std::vector<NameIndex::Source> chosen = drives->missing;
    for (const auto& index : indexes)
        chosen.push_back(index->source());
    std::sort(chosen.begin(), chosen.end(),
              [](const NameIndex::Source& a, const NameIndex::Source& b) { return a.driveId < b.driveId; });

    const std::optional<std::vector<HeldHit>> found = findHeld(indexes, terms, wanted, stopped);
    // The caller sees that it was stopped.
    if (!found || stopped())
        return HeldSearch::answered;
    // Runs of hits by id (first, last) and the ids of the hits that stand alone.
    std::vector<std::pair<int64_t, int64_t>> runs;
    std::string alone = "[";
    for (std::size_t i = 0; i < found->size();) {
        std::size_t j = i;
        while (j + 1 < found->size() && (*found)[j + 1].id - (*found)[j].id <= runGap)
            ++j;
        if (j > i) {
            runs.emplace_back((*found)[i].id, (*found)[j].id);
        } else {
            if (alone.size() > 1)
                alone += ',';
            alone += std::to_string((*found)[i].id);
        }
        i = j + 1;
    }
    alone += ']';

    struct Rest {
        std::optional<Date> created;
        std::optional<Date> modified;
        std::optional<std::string> uti;
        std::string kindDesc;
        std::string driveName;
    };
    const auto date = [](const Row& row, int column) {
        return row.isNull(column) ? std::nullopt : std::optional<Date>(Date{row.real(column)});
    };
    bool current = false;
    searchSync([&](Connection& c) {
        // The drive rows and the hits are read at one moment of the catalog.
        ReadTransaction reading(c);
        current = scannedSources(c, driveId) == chosen;
        if (!current)
            return;
        std::vector<std::optional<Rest>> rest(found->size());
        std::size_t rows = 0;
        const auto take = [&](const Row& row) {
            const int64_t id = row.int64(0);
            const auto it = std::lower_bound(found->begin(), found->end(), id,
                                             [](const HeldHit& hit, int64_t key) { return hit.id < key; });
            if (it == found->end() || it->id != id || rest[std::size_t(it - found->begin())])
                return;
            rest[std::size_t(it - found->begin())] =
                Rest{date(row, 1), date(row, 2), row.optionalText(3), row.text(4), row.text(5)};
            ++rows;
        };
        for (const auto& [first, last] : runs)
            c.query(restOfHitRun, {first, last}, take);
        if (alone.size() > 2)
            c.query(restOfHitList, {alone}, take);
        // The drives whose names are still being read, each through its own rows.
        std::vector<Found> fromCatalog;
        for (const NameIndex::Source& missing : drives->missing) {
            querySearchStatement(c, terms, missing.driveId, wanted, stopped,
                                 [&](const Row& row) { fromCatalog.push_back({readEntry(row), row.text(11)}); });
        }
        // Each source gave its first hits in the catalog's order: together, merged by id, they
        // give the first hits of all.
        rows += fromCatalog.size();
        result.hasMore = int64_t(rows) > limit;
        struct Next {
            int64_t id;
            bool held;
            std::size_t at;
        };
        std::vector<Next> merged;
        for (std::size_t i = 0; i < found->size(); ++i) {
            if (rest[i])
                merged.push_back({(*found)[i].id, true, i});
        }
        for (std::size_t i = 0; i < fromCatalog.size(); ++i)
            merged.push_back({fromCatalog[i].entry.id, false, i});
        std::sort(merged.begin(), merged.end(), [](const Next& a, const Next& b) { return a.id < b.id; });
        // Paths from the folders held in memory; a folder that is not among its drive's entries
        // (a damaged catalog) is read from the catalog, and the walk goes on there.
        PathMemo memo;
        try {
            for (const Next& next : merged) {
                if (int64_t(result.hits.size()) >= limit)
                    break;
                if (!next.held) {
                    Found& row = fromCatalog[next.at];
                    std::string path = row.entry.parentId ? folderPath(c, *row.entry.parentId, memo) : "/";
                    result.hits.push_back({std::move(row.entry), std::move(row.driveName), std::move(path)});
                    continue;
                }
                const std::size_t i = next.at;
                const HeldHit& hit = (*found)[i];
                const NameIndex& index = *indexes[hit.drive];
                const std::size_t k = hit.position;
                Entry entry;
                entry.id = hit.id;
                entry.driveId = index.source().driveId;
                entry.parentId = index.parentIdAt(k);
                entry.name = index.nameAt(k);
                entry.isDir = index.isDirAt(k);
                entry.size = index.sizeAt(k);
                entry.itemCount = index.itemCountAt(k);
                entry.created = rest[i]->created;
                entry.modified = rest[i]->modified;
                entry.uti = std::move(rest[i]->uti);
                entry.kindDesc = std::move(rest[i]->kindDesc);
                std::string path = "/";
                if (entry.parentId) {
                    path = walkFolderPath(*entry.parentId, memo, [&](int64_t id) -> std::optional<FolderStep> {
                        if (const std::optional<std::size_t> at = index.positionOf(id))
                            return FolderStep{index.parentIdAt(*at), std::string(index.nameAt(*at))};
                        return folderRow(c, id);
                    });
                }
                result.hits.push_back({std::move(entry), std::move(rest[i]->driveName), std::move(path)});
            }
        } catch (const std::exception&) {
            result.hits.clear();
        }
    });
    return current ? HeldSearch::answered : HeldSearch::switched;
}

Database::SearchHits Database::search(const std::string& query, std::optional<int64_t> driveId, int64_t limit,
                                      std::stop_token stop)
{
    const std::vector<std::string> terms = splitSearchTerms(query);
    if (terms.empty())
        return {};
    limit = std::max<int64_t>(limit, 0);
    const uint64_t generation = ++m_searchGeneration;
    const std::function<bool()> superseded = [this, generation, stop] {
        return m_searchGeneration.load(std::memory_order_relaxed) != generation || stop.stop_requested();
    };
    SearchHits stale;
    stale.superseded = true;

    // One row more than asked tells whether the list was cut.
    const bool unlimited = limit == std::numeric_limits<int64_t>::max();
    const std::size_t wanted = unlimited ? std::numeric_limits<std::size_t>::max() : std::size_t(limit) + 1;

    std::optional<SearchHits> held;
    try {
        held = searchNameIndexes(terms, driveId, limit, wanted, superseded);
    } catch (const std::exception&) {
        held.reset();
    }
    if (superseded())
        return stale;
    if (held)
        return std::move(*held);

    std::vector<Found> rows;
    try {
        searchSync([&](Connection& c) {
            querySearchStatement(c, terms, driveId, wanted, superseded,
                                 [&](const Row& row) { rows.push_back({readEntry(row), row.text(11)}); });
        });
    } catch (const std::exception&) {
        return superseded() ? stale : SearchHits{};
    }

    SearchHits result;
    result.hasMore = int64_t(rows.size()) > limit;
    if (result.hasMore)
        rows.resize(std::size_t(limit));
    try {
        searchSync([&](Connection& c) {
            PathMemo memo;
            result.hits.reserve(rows.size());
            for (Found& found : rows) {
                std::string path = found.entry.parentId ? folderPath(c, *found.entry.parentId, memo) : "/";
                result.hits.push_back({std::move(found.entry), std::move(found.driveName), std::move(path)});
            }
        });
    } catch (const std::exception&) {
        result.hits.clear();
    }
    if (superseded())
        return stale;
    return result;
}

namespace {

// The names of the drive's index as `source` describes it, read on `c`; null when stopped, when
// they cannot be read, or when they do not add up to the drive's counts (rescanned or removed
// meanwhile: the catalog answers for it).
std::shared_ptr<NameIndex> readNames(Connection& c, const NameIndex::Source& source, const std::stop_token& stop)
{
    // Short reads, so that no read keeps the write-ahead log from being merged for long.
    constexpr int64_t rowsPerBlock = 100000;
    auto index = std::make_shared<NameIndex>(source);
    try {
        for (int64_t after = 0;;) {
            if (stop.stop_requested())
                return nullptr;
            int64_t read = 0;
            c.query("SELECT id, parent_id, name, is_dir, size, item_count, uti FROM entries "
                    "WHERE drive_id=? AND snapshot=? AND id>? ORDER BY id LIMIT ?",
                    {source.driveId, source.snapshot, after, rowsPerBlock}, [&](const Row& row) {
                        after = row.int64(0);
                        index->add(after, row.optionalInt64(1), row.textView(2), row.int64(3) != 0, row.int64(4),
                                   row.int64(5), row.isNull(6) ? std::nullopt : std::optional(row.textView(6)));
                        ++read;
                    });
            if (read < rowsPerBlock)
                break;
        }
    } catch (const std::exception&) {
        return nullptr;
    }
    index->seal();
    if (int64_t(index->size()) != source.entries)
        return nullptr;
    return index;
}

} // namespace

void Database::setConnectedDrives(std::set<int64_t> driveIds)
{
    std::lock_guard lock(m_connectedMutex);
    m_connectedDrives = std::move(driveIds);
}

void Database::refreshNameIndexes(std::stop_token stop)
{
    // One refresh at a time: a second caller waits and then finds little left to do.
    std::lock_guard refreshing(m_refreshMutex);
    // A read-only connection of the refresh's own, on the caller's thread: reading millions of
    // rows must not hold the analysis queue, where searches wait for their short reads.
    const std::string file = (std::filesystem::path(m_folder.empty() ? "." : m_folder) / "catalog.sqlite").string();
    std::unique_ptr<Connection> reader;
    std::map<int64_t, NameIndex::Source> sources;
    std::vector<NameLoadCandidate> waiting;
    const char* const sourceSQL = "SELECT id, snapshot, root_id, file_count + folder_count + 1, last_scan_at FROM drives "
                                  "WHERE root_id IS NOT NULL";
    try {
        reader = std::make_unique<Connection>(file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
        reader->query(sourceSQL, {}, [&](const Row& row) {
            sources[row.int64(0)] = {row.int64(0), row.int64(1), row.int64(2), row.int64(3)};
            waiting.push_back({row.int64(0), row.isNull(4) ? std::nullopt : std::optional(row.real(4))});
        });
    } catch (const DBError&) {
        return;
    }
    // Names of drives removed or rescanned since go; names newer than the rows read here (a scan
    // switched meanwhile) stay.
    const auto outdated = [&](const NameIndex& held) {
        const auto it = sources.find(held.source().driveId);
        return it == sources.end() ||
            (held.source() != it->second && held.source().snapshot <= it->second.snapshot);
    };
    {
        std::unique_lock lock(m_namesMutex);
        std::erase_if(m_names, [&](const auto& held) { return outdated(*held.second); });
    }
    // The drive picked next: the drives connected now first, also when one came while others
    // were being read.
    std::mutex picking;
    const auto next = [&]() -> std::optional<int64_t> {
        std::lock_guard lock(picking);
        if (waiting.empty() || stop.stop_requested())
            return std::nullopt;
        std::set<int64_t> connected;
        {
            std::lock_guard connectedLock(m_connectedMutex);
            connected = m_connectedDrives;
        }
        const int64_t driveId = nameLoadOrder(waiting, connected).front();
        std::erase_if(waiting, [&](const NameLoadCandidate& c) { return c.driveId == driveId; });
        return driveId;
    };
    const auto readDrives = [&](Connection& c) {
        while (const std::optional<int64_t> driveId = next()) {
            const NameIndex::Source& source = sources.at(*driveId);
            {
                std::shared_lock lock(m_namesMutex);
                if (m_names.contains(source.driveId))
                    continue;
            }
            std::shared_ptr<NameIndex> index = readNames(c, source, stop);
            if (!index)
                continue;
            // Nor do names go in for a drive that was removed or switched while they were read:
            // the rows they stand for may be gone.
            std::optional<NameIndex::Source> now;
            try {
                c.query("SELECT id, snapshot, root_id, file_count + folder_count + 1 FROM drives WHERE id=?",
                        {*driveId}, [&](const Row& row) {
                            now = NameIndex::Source{row.int64(0), row.int64(1), row.int64(2), row.int64(3)};
                        });
            } catch (const DBError&) {
                continue;
            }
            std::unique_lock lock(m_namesMutex);
            if (now == source && !m_names.contains(*driveId))
                m_names[*driveId] = std::move(index);
        }
    };
    // Several drives are read side by side, each on a connection of its own, so that the names of
    // a large archive are all held seconds sooner; half the cores, so searches and the window
    // keep theirs.
    const std::size_t readers =
        std::min<std::size_t>(waiting.size(), std::max(1u, std::thread::hardware_concurrency() / 2));
    std::vector<std::thread> others;
    for (std::size_t k = 1; k < readers; ++k) {
        others.emplace_back([&] {
            try {
                Connection own(file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
                readDrives(own);
            } catch (const DBError&) {
            }
        });
    }
    readDrives(*reader);
    for (std::thread& other : others)
        other.join();
    if (stop.stop_requested())
        return;
    // Building grew and copied arrays of hundreds of megabytes; what they left free goes back to
    // the system rather than staying with the process.
    MemoryRelease::afterLargeWork();
}

std::size_t Database::nameIndexMemory() const
{
    std::shared_lock lock(m_namesMutex);
    std::size_t bytes = 0;
    for (const auto& held : m_names)
        bytes += held.second->memory();
    return bytes;
}

std::string Database::folderPath(Connection& connection, int64_t folderId, PathMemo& memo)
{
    return walkFolderPath(folderId, memo, [&](int64_t id) { return folderRow(connection, id); });
}

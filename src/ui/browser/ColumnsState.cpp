/*
 * Keeps the column browser's selected path and a cache of folder listings, and loads or sorts on
 * background tasks what the path needs. A path change goes through afterPathChange to showColumns,
 * which stamps the visible folders and calls run for those without a listing or in another order.
 * Results come back through firstRowsArrived and arrived, which accept only the folder's latest
 * serial, store the listing and signal the change. A key that needs a listing still on its way
 * waits in m_pendingKey, and trim keeps the cache near its budget without touching visible
 * folders.
 */
#include "ui/browser/ColumnsState.h"

#include "catalog/Database.h"
#include "core/AppState.h"
#include "core/LivePath.h"
#include "platform/Settings.h"
#include "ui/browser/ListingRelease.h"
#include "ui/browser/QuickLook.h"

#include <algorithm>

ColumnsState::ColumnsState(AppState& state, std::optional<Drive> drive, QObject* parent)
    : QObject(parent)
    , m_state(&state)
    , m_drive(std::move(drive))
    , m_lister([&db = state.db()](int64_t folderId, std::stop_token stop) {
        // Captures the database and not this, since run copies the lister into a task that can
        // outlast the browser.
        return db.children(folderId, std::move(stop));
    })
{
    // The sort is read before showColumns, whose first listings are started with m_sort.
    readSort();
    connect(&state.settings(), &Settings::valueChanged, this, &ColumnsState::settingChanged);
    showColumns();
}

ColumnsState::~ColumnsState()
{
    // Listings still running for this browser are of no use to anyone.
    if (!m_state)
        return;
    // A cancel names only the kind and the folder id, so isCurrent first makes sure that the task
    // under that id is still the one this browser started.
    for (auto& [id, folder] : m_folders) {
        if (folder.task && m_state->tasks().isCurrent(*folder.task))
            m_state->tasks().cancel(TaskKind::columns, id);
        releaseBig(std::move(folder.listing));
    }
}

// Hands over a listing of at least fromEntries rows to be let go later; a smaller one loses this
// reference when the parameter ends.
void ColumnsState::releaseBig(std::shared_ptr<const BrowserListing> listing)
{
    if (listing && m_state && listing->size() >= ListingRelease::fromEntries)
        ListingRelease::later(m_state->tasks(), m_state->listingMemoryRelease(), std::move(listing));
}

void ColumnsState::setDrive(std::optional<Drive> drive)
{
    if (drive == m_drive)
        return;
    // Folders of the former drive stay cached under their ids until trim needs their room.
    m_drive = std::move(drive);
    showColumns();
}

// The folder behind each column, from the left: the root, then the folders on the path. A path of
// Docs and a.txt gives the root and Docs, as a file opens no column. Without a root there are no
// columns.
std::vector<int64_t> ColumnsState::columnFolders() const
{
    std::vector<int64_t> folders;
    if (!m_drive || !m_drive->rootId)
        return folders;
    folders.push_back(*m_drive->rootId);
    for (const Entry& e : m_path) {
        if (e.isDir)
            folders.push_back(e.id);
    }
    return folders;
}

// Null both for an unknown folder and for one whose listing has not arrived; what it gives may
// still be partial.
std::shared_ptr<const BrowserListing> ColumnsState::listing(int64_t folderId) const
{
    const auto it = m_folders.find(folderId);
    return it == m_folders.end() ? nullptr : it->second.listing;
}

// Names from below the root down to `entry`, taken as an item of `column`. With a path of a, b, c,
// column 1 and entry x it gives a, x: the path from that column on does not count.
std::vector<std::string> ColumnsState::components(std::size_t column, const Entry& entry) const
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < column && i < m_path.size(); ++i)
        names.push_back(m_path[i].name);
    names.push_back(entry.name);
    return names;
}

int ColumnsState::scrollTarget() const
{
    if (m_path.empty())
        return 0;
    // Columns count from 0 with the root's, so a path of two entries ending in a folder targets
    // column 2, the one showing that folder's contents. The name below counts from 1 and calls it
    // "col-3".
    return m_path.back().isDir ? static_cast<int>(m_path.size()) : infoColumn;
}

QString ColumnsState::scrollTargetName() const
{
    const int target = scrollTarget();
    return target == infoColumn ? QStringLiteral("col-info") : QStringLiteral("col-%1").arg(target + 1);
}

// --- the path ---

void ColumnsState::select(const Entry& entry, std::size_t column)
{
    // Keeps the path left of the clicked column and drops the rest: with a, b, c and a click on x
    // in column 1 the path becomes a, x. The min keeps the iterator in range when the column lies
    // past the path's end.
    std::vector<Entry> path(m_path.begin(), m_path.begin() + static_cast<std::ptrdiff_t>(std::min(column, m_path.size())));
    path.push_back(entry);
    setPath(std::move(path));
}

void ColumnsState::setPath(std::vector<Entry> path)
{
    // Clicking the selected entry of the last column changes nothing.
    if (path == m_path)
        return;
    m_path = std::move(path);
    afterPathChange();
}

void ColumnsState::afterPathChange()
{
    // A waiting key belonged to the old path, so any change of path drops it.
    m_pendingKey.reset();
    showColumns();
    saveBrowseSpot();
    if (m_drive && m_state && m_quickLook)
        m_quickLook->update(pathEndItem());
    emit pathChanged();
}

std::optional<QuickLook::Item> ColumnsState::pathEndItem() const
{
    if (m_path.empty() || !m_state || !m_drive)
        return std::nullopt;
    // The last entry sits in column size - 1, so components gives the full path: for a, b it is
    // called with column 1 and b.
    return QuickLook::itemFor(*m_state, *m_drive, components(m_path.size() - 1, m_path.back()), m_path.back());
}

// Stores the path under the drive's id, split into the entries before the last and the last one,
// which may itself be a folder. The root id goes along so that restoreBrowseSpot can refuse a spot
// saved under another root.
void ColumnsState::saveBrowseSpot()
{
    if (!m_state || !m_drive || !m_drive->rootId)
        return;
    BrowseSpot spot;
    spot.rootId = *m_drive->rootId;
    if (!m_path.empty()) {
        spot.folders.assign(m_path.begin(), m_path.end() - 1);
        spot.selected = m_path.back();
    }
    m_state->browseSpots()[m_drive->id] = std::move(spot);
}

// Gives false and leaves the path alone when no spot fits the drive and its root. It sets m_path
// without setPath, so pathChanged is emitted even if the restored path equals the present one.
bool ColumnsState::restoreBrowseSpot()
{
    if (!m_state || !m_drive || !m_drive->rootId)
        return false;
    const auto spot = m_state->browseSpots().find(m_drive->id);
    if (spot == m_state->browseSpots().end() || spot->second.rootId != *m_drive->rootId)
        return false;
    std::vector<Entry> path = spot->second.folders;
    if (spot->second.selected)
        path.push_back(*spot->second.selected);
    // Taken as they are: the entries are not read again.
    m_path = std::move(path);
    afterPathChange();
    return true;
}

// --- keys ---

bool ColumnsState::handleKey(ArrowKeys::Key key)
{
    using Key = ArrowKeys::Key;
    if (!m_drive || !m_drive->rootId)
        return false;
    // With fewer than two entries there is no column to go back to. This also guarantees keyResult
    // a path it can shorten for the left key.
    if (key == Key::left && m_path.size() < 2) {
        emit leftEdge();
        return true;
    }
    if (key == Key::space) {
        if (m_quickLook)
            m_quickLook->toggle(pathEndItem());
        return true;
    }
    const std::optional<bool> taken = keyResult(key);
    if (taken)
        return *taken;
    // The listing it needs is on its way: the key acts when it arrives, if the path is the same.
    m_pendingKey = PendingKey{key, m_path};
    return true;
}

// Does what the key asks if the listing it needs is there, and gives no value if that listing has
// yet to arrive. A key that finds nowhere to go still counts as taken.
std::optional<bool> ColumnsState::keyResult(ArrowKeys::Key key)
{
    using Key = ArrowKeys::Key;
    const std::size_t n = m_path.size();
    // The folder whose column holds the last selection, and the path above that selection. For a,
    // b, c they are b and a, b; with one entry or none, the root and an empty path.
    const int64_t parent = n < 2 ? *m_drive->rootId : m_path[n - 2].id;
    const std::vector<Entry> prefix(m_path.begin(), m_path.begin() + static_cast<std::ptrdiff_t>(n < 2 ? 0 : n - 1));
    switch (key) {
    case Key::left:
        setPath(std::vector<Entry>(m_path.begin(), m_path.end() - 1));
        return true;
    case Key::right: {
        if (n > 0 && m_path.back().isDir) {
            const std::shared_ptr<const BrowserListing> inside = listing(m_path.back().id);
            if (!inside)
                return std::nullopt;
            // An empty folder takes the key without moving.
            if (inside->size() > 0) {
                std::vector<Entry> deeper = m_path;
                deeper.push_back(inside->at(0));
                setPath(std::move(deeper));
            }
            return true;
        }
        if (n == 0) {
            const std::shared_ptr<const BrowserListing> first = listing(parent);
            if (!first)
                return std::nullopt;
            if (first->size() > 0)
                setPath({first->at(0)});
        }
        return true;
    }
    case Key::up:
    case Key::down: {
        const std::shared_ptr<const BrowserListing> shown = listing(parent);
        if (!shown)
            return std::nullopt;
        if (shown->size() == 0)
            return true;
        std::optional<std::size_t> k;
        if (n > 0) {
            // Found by id, since the row changes with every new order.
            for (std::size_t i = 0; i < shown->size() && !k; ++i) {
                if (shown->at(i).id == m_path.back().id)
                    k = i;
            }
        }
        // Nothing selected, or a selection the listing no longer holds: the first sibling alone.
        if (!k) {
            setPath({shown->at(0)});
            return true;
        }
        // Signed, so that up from row 0 gives -1 and is caught below instead of wrapping round.
        const long target = key == Key::up ? long(*k) - 1 : long(*k) + 1;
        if (target < 0 || std::size_t(target) >= shown->size())
            return true;
        std::vector<Entry> moved = prefix;
        moved.push_back(shown->at(std::size_t(target)));
        setPath(std::move(moved));
        return true;
    }
    case Key::enter:
    case Key::focus:
    case Key::space:
        return true;
    }
    return true;
}

// --- listings ---

void ColumnsState::showColumns()
{
    // Columns shown together share one stamp; trim drops the folders with the lowest stamps first.
    ++m_showCount;
    for (const int64_t id : columnFolders()) {
        Folder& folder = m_folders[id];
        folder.lastShown = m_showCount;
        if (!folder.listing) {
            // A listing in flight is not started again, even if the sort has changed since:
            // arrived compares the orders and sorts again then.
            if (!folder.listingInFlight)
                list(id);
        } else if (!(folder.sortedBy == m_sort) && !folder.listingInFlight) {
            resort(id);
        }
    }
    trim();
}

void ColumnsState::list(int64_t folderId)
{
    run(folderId, nullptr);
}

// With no listing to sort, this passes null and run lists the folder afresh.
void ColumnsState::resort(int64_t folderId)
{
    run(folderId, m_folders[folderId].listing);
}

// Starts the folder's task: null `sorted` reads the folder and sorts it, otherwise the entries at
// hand are only put in the present order. The new serial makes the result of an earlier run for
// the folder count for nothing.
void ColumnsState::run(int64_t folderId, std::shared_ptr<const BrowserListing> sorted)
{
    if (!m_state)
        return;
    Folder& folder = m_folders[folderId];
    const uint64_t serial = ++m_serial;
    folder.serial = serial;
    // Worked out, like `turn`, before `sorted` is moved into the task.
    const bool listing = !sorted;
    if (listing)
        folder.listingInFlight = true;
    const SortChoice sort = m_sort;
    // Only the direction changed: the runs of equal keys turn round, no key is made again.
    const bool turn = sorted && folder.sortedBy && folder.sortedBy->key == sort.key &&
        sorted->tiedWithPrevious.size() == sorted->size();
    // The work reads no member: lister, sort and threshold are captured by value, and `self` is
    // looked at only by the closures that deliver a result.
    folder.task = m_state->tasks().start(
        TaskKind::columns, folderId, TaskPriority::userInitiated,
        [self = QPointer<ColumnsState>(this), lister = m_lister, folderId, serial, sorted = std::move(sorted), sort,
         turn, firstRowsFrom = m_firstRowsFrom](const TaskBoard::Context& context) {
            if (turn)
                return std::make_shared<const BrowserListing>(ColumnSorting::reversedListing(*sorted));
            // The listing and its first sort in one go: the column shows once, already in order.
            auto entries = sorted ? sorted->entries : std::make_shared<const std::vector<Entry>>(lister(folderId, context.stop()));
            // A big folder's top shows before every name has its key; the whole order follows.
            if (!sorted && entries->size() >= firstRowsFrom) {
                // No value for keys other than the name; those columns wait for the whole sort.
                if (std::optional<BrowserListing> first =
                        ColumnSorting::firstRowsListing(entries, sort, firstRows, context.stop())) {
                    context.report([self, folderId, serial, first = std::make_shared<const BrowserListing>(
                                                                std::move(*first))]() mutable {
                        if (self)
                            self->firstRowsArrived(folderId, serial, std::move(first));
                    });
                }
            }
            return std::make_shared<const BrowserListing>(ColumnSorting::sortedListing(entries, sort, context.stop()));
        },
        [self = QPointer<ColumnsState>(this), folderId, serial, sort, listing](std::shared_ptr<const BrowserListing> result) {
            if (self)
                self->arrived(folderId, serial, std::move(result), sort, listing);
        });
}

// Takes a task's final result. Serials are counted across all folders, so a folder dropped by trim
// and listed anew does not accept the result of its former run.
void ColumnsState::arrived(int64_t folderId, uint64_t serial, std::shared_ptr<const BrowserListing> listing,
                           const SortChoice& used, bool listed)
{
    const auto it = m_folders.find(folderId);
    if (it == m_folders.end() || it->second.serial != serial)
        return;
    Folder& folder = it->second;
    folder.task.reset();
    if (listed)
        folder.listingInFlight = false;
    // A sort stopped half way is no order at all; the sort asked for since replaces it.
    if (listing->entries && listing->order.size() == listing->entries->size()) {
        ++m_sortsRun;
        folder.listing = std::move(listing);
        folder.sortedBy = used;
    }
    // The sort may have changed while the task ran. If the direction went to descending and back,
    // the descending result is stored first and then turned again here.
    const std::vector<int64_t> shown = columnFolders();
    const bool isShown = std::find(shown.begin(), shown.end(), folderId) != shown.end();
    if (isShown && !(folder.sortedBy == m_sort))
        resort(folderId);
    trim();
    emit listingChanged(folderId);
    if (m_pendingKey && m_pendingKey->path == m_path) {
        const ArrowKeys::Key key = m_pendingKey->key;
        // A key that moved the path was already cleared by afterPathChange; this reset serves one
        // taken without a move. If its listing is still missing, the key waits for the next
        // arrival.
        if (const std::optional<bool> taken = keyResult(key); taken)
            m_pendingKey.reset();
    }
}

// Shows the top of a big folder early. Task and listingInFlight stay set, so showColumns starts no
// second sort meanwhile.
void ColumnsState::firstRowsArrived(int64_t folderId, uint64_t serial, std::shared_ptr<const BrowserListing> listing)
{
    const auto it = m_folders.find(folderId);
    if (it == m_folders.end() || it->second.serial != serial || !listing->entries ||
        listing->order.size() != listing->entries->size())
        return;
    // The task goes on with the whole sort, which replaces this listing when it arrives; a
    // listing dropped meanwhile is asked for again when next shown.
    it->second.listing = std::move(listing);
    // Empty means no finished order: run cannot turn this listing round, and arrived sorts it
    // again if the whole sort comes back stopped while the folder is shown.
    it->second.sortedBy.reset();
    emit listingChanged(folderId);
}

void ColumnsState::setEntryBudget(std::size_t entries)
{
    m_budget = entries;
    trim();
}

// Drops listings not on show, longest unseen first, until the total fits. With a budget of 100 and
// 60 rows on show, 40 last seen at stamp 2 and 30 at stamp 4, the 40 go and 90 remain. Visible
// folders alone may exceed the budget.
void ColumnsState::trim()
{
    std::size_t total = cachedEntries();
    if (total <= m_budget)
        return;
    const std::vector<int64_t> shown = columnFolders();
    std::vector<std::pair<uint64_t, int64_t>> candidates;
    for (const auto& [id, folder] : m_folders) {
        if (folder.listing && std::find(shown.begin(), shown.end(), id) == shown.end())
            candidates.emplace_back(folder.lastShown, id);
    }
    std::sort(candidates.begin(), candidates.end());
    for (const auto& [lastShown, id] : candidates) {
        if (total <= m_budget)
            break;
        const auto it = m_folders.find(id);
        // The size is taken off before the listing is moved away.
        total -= it->second.listing->size();
        if (it->second.task && m_state && m_state->tasks().isCurrent(*it->second.task))
            m_state->tasks().cancel(TaskKind::columns, id);
        releaseBig(std::move(it->second.listing));
        m_folders.erase(it);
    }
}

std::vector<int64_t> ColumnsState::cachedFolders() const
{
    std::vector<int64_t> ids;
    for (const auto& [id, folder] : m_folders) {
        if (folder.listing)
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// True during a new sort as well as a first listing, since arrived clears the task in both cases.
bool ColumnsState::isLoading() const
{
    return std::any_of(m_folders.begin(), m_folders.end(), [](const auto& f) { return f.second.task.has_value(); });
}

std::size_t ColumnsState::cachedEntries() const
{
    std::size_t total = 0;
    for (const auto& [id, folder] : m_folders) {
        if (folder.listing)
            total += folder.listing->size();
    }
    return total;
}

// --- settings ---

void ColumnsState::readSort()
{
    if (!m_state)
        return;
    m_sort = ColumnSorting::read(m_state->settings());
}

void ColumnsState::settingChanged(const QString& key)
{
    if (key != ColumnSorting::sortKey() && key != ColumnSorting::descendingKey())
        return;
    const SortChoice before = m_sort;
    readSort();
    // A write can leave the choice as it was, for example when an unknown text replaces "name",
    // which reads as name too.
    if (m_sort == before)
        return;
    // The shown columns sort again on workers; the others when they are next shown.
    showColumns();
}

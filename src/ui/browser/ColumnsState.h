#pragma once

#include "catalog/Drive.h"
#include "catalog/Entry.h"
#include "core/TaskBoard.h"
#include "ui/browser/BrowserSort.h"
#include "ui/browser/ColumnSort.h"
#include "ui/browser/QuickLook.h"
#include "ui/kit/ArrowKeys.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

class AppState;
class QuickLook;

// The column browser of one drive without widgets: the selection path (element i is what is
// selected in column i), the folders' listings, and what clicks and keys do to the path. Column 0
// lists the root's children; every folder of the path adds the column of its children; a path
// ending on a file adds the information column.
//
// Folders are listed and sorted on workers, one task per folder, so folders asked for together
// never replace one another; a column shows nothing until its listing arrives. Each listing is
// sorted once per sort choice, not at every paint. Listings are kept while shown; the others are
// dropped, least recently shown first, once all of them hold more entries than the budget.
class ColumnsState final : public QObject {
    Q_OBJECT
public:
    // Reads a folder's children in the catalog's order (empty when the read fails or is stopped);
    // the drive browser's kind.
    using Lister = std::function<std::vector<Entry>(int64_t folderId, std::stop_token stop)>;

    ColumnsState(AppState& state, std::optional<Drive> drive, QObject* parent = nullptr);
    ~ColumnsState() override;

    // The preview Space toggles and the path's end is shown in; none: nothing is previewed.
    void setQuickLook(QuickLook* quickLook) { m_quickLook = quickLook; }

    static constexpr std::size_t defaultEntryBudget = 600000;
    // A folder of at least this many entries shows its first rows in order first, and all of them
    // once the whole sort ends (the name key only; the others sort fast).
    static constexpr std::size_t defaultFirstRowsFrom = 20000;
    // More rows than a column shows on any screen at the smallest zoom.
    static constexpr std::size_t firstRows = 256;

    const std::optional<Drive>& drive() const { return m_drive; }
    // A new record of the drive (a rescan gives a new root): the first column follows it, the path
    // and the other listings stay.
    void setDrive(std::optional<Drive> drive);

    const std::vector<Entry>& path() const { return m_path; }
    // The folders whose children the columns show, left to right: the root, then every folder of
    // the path. Empty without a drive record or a root.
    std::vector<int64_t> columnFolders() const;
    // The path ends on a file: the information column follows the folder columns.
    bool showsInfo() const { return !m_path.empty() && !m_path.back().isDir; }
    // A folder's children in display order; none until they arrive.
    std::shared_ptr<const BrowserListing> listing(int64_t folderId) const;
    // The names below the root down to the entry shown in column `column`: those of the first
    // `column` elements of the path, then the entry's.
    std::vector<std::string> components(std::size_t column, const Entry& entry) const;

    // The column the strip scrolls to after a change: the root's with an empty path, the last
    // folder's column, or the information column (`infoColumn`).
    static constexpr int infoColumn = -1;
    int scrollTarget() const;
    // The same as the scroll identifier: "col-1", "col-N", "col-info".
    QString scrollTargetName() const;

    // --- operations ---
    // The path's first `column` elements, then the entry.
    void select(const Entry& entry, std::size_t column);
    // The keys of the column browser; true when the key is taken.
    bool handleKey(ArrowKeys::Key key);
    // The position the drive last had, in any layout, while the drive's root is still the same.
    bool restoreBrowseSpot();

    void setLister(Lister lister) { m_lister = std::move(lister); }
    void setEntryBudget(std::size_t entries);
    void setFirstRowsFrom(std::size_t entries) { m_firstRowsFrom = entries; }
    // The folders cached now, and the entries they hold.
    std::vector<int64_t> cachedFolders() const;
    std::size_t cachedEntries() const;
    // A listing or a sort is under way.
    bool isLoading() const;
    // How many sorts ran, on workers, since the state was made.
    int sortsRun() const { return m_sortsRun; }

signals:
    // The path changed, by a click, a key or the restore; the spot and the preview followed.
    void pathChanged();
    // A folder's listing arrived, or came in another order.
    void listingChanged(int64_t folderId);
    // Left at the first column: the keyboard goes back to the sidebar.
    void leftEdge();

private:
    using SortChoice = ColumnSortChoice;
    struct Folder {
        std::shared_ptr<const BrowserListing> listing;
        // None while the listing has only its first rows in order.
        std::optional<SortChoice> sortedBy;
        uint64_t lastShown = 0;
        // The task of this folder running now, and its number.
        std::optional<TaskId> task;
        uint64_t serial = 0;
        bool listingInFlight = false;
    };
    struct PendingKey {
        ArrowKeys::Key key;
        std::vector<Entry> path;
    };

    void setPath(std::vector<Entry> path);
    void afterPathChange();
    void saveBrowseSpot();
    void showColumns();
    void list(int64_t folderId);
    void resort(int64_t folderId);
    // Lists the folder (without `sorted`) and sorts it, or sorts `sorted`'s entries again, on a
    // worker of the folder's own; a listing sorted by the same key only turns round. A big folder
    // listed anew comes with its first rows in order, and is sorted again when it arrives.
    void run(int64_t folderId, std::shared_ptr<const BrowserListing> sorted);
    // A big folder's first rows in order, while its task sorts the rest.
    void firstRowsArrived(int64_t folderId, uint64_t serial, std::shared_ptr<const BrowserListing> listing);
    void arrived(int64_t folderId, uint64_t serial, std::shared_ptr<const BrowserListing> listing,
                 const SortChoice& used, bool listed);
    void trim();
    // A big folder's listing dropped from the cache is freed on a worker.
    void releaseBig(std::shared_ptr<const BrowserListing> listing);
    void readSort();
    void settingChanged(const QString& key);
    std::optional<bool> keyResult(ArrowKeys::Key key);
    // The preview's item for the path's last entry; none for an empty path.
    std::optional<QuickLook::Item> pathEndItem() const;

    QPointer<AppState> m_state;
    QPointer<QuickLook> m_quickLook;
    std::optional<Drive> m_drive;
    std::vector<Entry> m_path;
    std::unordered_map<int64_t, Folder> m_folders;
    SortChoice m_sort;
    uint64_t m_showCount = 0;
    uint64_t m_serial = 0;
    std::size_t m_budget = defaultEntryBudget;
    std::size_t m_firstRowsFrom = defaultFirstRowsFrom;
    int m_sortsRun = 0;
    std::optional<PendingKey> m_pendingKey;
    Lister m_lister;
};

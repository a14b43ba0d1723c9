#pragma once

#include "catalog/Drive.h"
#include "catalog/Entry.h"
#include "core/TaskBoard.h"
#include "ui/browser/BrowserSort.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

class AppState;
class Database;
class QuickLook;

// The browsing state of one drive's archived index, without widgets: the open folder chain, the
// listed entries in their sort order, the selection as entry ids, and the operations the layouts
// call. Folders are listed and sorted on a background task (a big folder takes a while, and the
// catalog may be busy with a scan's writes); the old folder stays meanwhile, and a listing applies
// on the main thread together with what its step selects, only while it is the latest one. A big
// folder shows its first rows in order as soon as it is read, and the whole sort replaces them in
// place when it ends. It remembers the position per drive, answers reveal requests and follows
// the layout setting.
class DriveBrowser final : public QObject {
    Q_OBJECT
public:
    // Reads a folder's children; the catalog's by default (tests hold it). A listing superseded by
    // a newer one is asked to stop and may end early with nothing.
    using Lister = std::function<std::vector<Entry>(int64_t folderId, std::stop_token stop)>;
    // Shows a file of the mounted volume in the file manager; absolute path bytes.
    using FileShower = std::function<void(const std::string& absolutePath)>;

    DriveBrowser(AppState& state, const Drive& drive, QObject* parent = nullptr);
    ~DriveBrowser() override;

    // The preview that follows the selection while it is shown; none: nothing is previewed.
    void setQuickLook(QuickLook* quickLook);
    QuickLook* quickLook() const;

    static const QString layoutKey;
    static const QString scaleKey;
    static constexpr double minScale = 0.75;
    static constexpr double maxScale = 1.6;

    const Drive& drive() const { return m_drive; }
    // A new record of the same drive; an equal one changes nothing. A new root entry (a rescan)
    // opens the new root.
    void setDrive(const Drive& drive);
    bool isConnected() const;

    const std::vector<Entry>& path() const { return m_path; }
    // The listed entries in their order, by row.
    std::size_t itemCount() const;
    const Entry& item(std::size_t row) const;
    // All of them, copied: for small folders.
    std::vector<Entry> items() const;
    // Selected entry ids; the first is the one a single action applies to.
    const std::vector<int64_t>& selection() const { return m_selection; }
    const BrowserSortOrder& sortOrder() const { return m_sortOrder; }
    // A listing or a sort is under way (also while a big folder shows only its first rows in order).
    bool isLoading() const { return m_pending; }

    // A folder of at least this many entries shows its first rows in order before the whole sort.
    static constexpr std::size_t defaultFirstRowsFrom = 20000;
    // More rows than the table or the gallery shows on any screen at the smallest zoom.
    static constexpr std::size_t firstRows = 256;
    void setFirstRowsFrom(std::size_t entries) { m_firstRowsFrom = entries; }

    // The row of an id among the items.
    std::optional<int> row(int64_t id) const;
    std::optional<Entry> entry(std::optional<int64_t> id) const;
    // The names below the volume's root down to the entry: the open folders without the root,
    // then the entry's own name.
    std::vector<std::string> relativeComponents(const Entry& entry) const;
    // Those names joined by "/"; none when one of them is no plain name.
    std::optional<std::string> relativePath(const Entry& entry) const;
    // The entry on the mounted volume; none while the drive is not connected or the names give
    // no path.
    std::optional<std::string> liveURL(const Entry& entry);
    // What "Copy Path" copies: the path's bytes, and as text, where names that are not UTF-8
    // show the replacement character.
    std::optional<std::string> copyPathBytes(const Entry& entry);
    std::optional<QString> copyPathText(const Entry& entry);

    // --- operations ---
    void navigate(std::vector<Entry> path);
    // Enters a folder; shows a file in the file manager while the drive is connected.
    void open(const Entry& entry);
    void goUp();
    void jumpTo(int index);
    void loadRoot();
    bool applyReveal();
    bool restoreBrowseSpot();
    void saveBrowseSpot();
    void appearLoad();
    // Selects the file at that place of the mounted volume in the file manager.
    void showInFileManager(const std::string& absolutePath);
    // The layout's selection; the browser remembers it and keeps the preview on it.
    void setSelection(std::vector<int64_t> ids);
    // A selection chosen for the layout (by the keyboard): it makes it current and shows it.
    void chooseSelection(std::vector<int64_t> ids) { setSelectionFromBrowser(std::move(ids)); }
    // Opens the folder chain and selects the first entry of the new listing, if any.
    void navigateSelectingFirst(std::vector<Entry> path);
    void setSortOrder(BrowserSortOrder order);
    // The zoom setting moved by `delta`, kept within the bounds.
    void zoom(double delta);
    double scale() const;
    QString layout() const;

    void setLister(Lister lister) { m_lister = std::move(lister); }
    const Lister& lister() const { return m_lister; }
    void setFileShower(FileShower shower) { m_showFile = std::move(shower); }

signals:
    void driveChanged();
    void pathChanged();
    void itemsChanged();
    // The selection changed, by the layout or by the browser.
    void selectionChanged();
    // The browser itself chose the selection (a folder left, a revealed or remembered entry): the
    // layout makes it current and scrolls it into view.
    void selectionSet();
    void sortOrderChanged();
    void loadingChanged();

private:
    // Where a navigation goes, worked out on the worker.
    struct Step {
        std::vector<Entry> path;
        std::vector<int64_t> select;
        // Selects only what the new listing holds.
        bool onlyListed = false;
        // Without anything to select, selects the first entry of the new listing.
        bool selectFirst = false;
    };
    using Plan = std::function<Step(Database&)>;
    struct Listing;

    void run(Plan plan);
    // Shows a navigation's listing with what its step selects; a partial one (a big folder's
    // first rows) keeps the navigation pending.
    void apply(uint64_t serial, Step step, std::shared_ptr<const Listing> listing, const BrowserSortOrder& used,
               bool partial);
    // The whole sort of a navigation whose first rows are shown: it replaces them in place.
    void completeListing(uint64_t serial, std::shared_ptr<const Listing> listing, const BrowserSortOrder& used);
    void resort();
    // Shows `listing`; a big folder's listing let go of is freed on a worker.
    void setListing(std::shared_ptr<const Listing> listing);
    void setPending(bool pending);
    void setSelectionFromBrowser(std::vector<int64_t> ids);
    void selectionDidChange();
    void settingChanged(const QString& key);
    Plan rootPlan() const;
    // The open folders below the root are these, by id.
    bool showsFolders(const std::vector<Entry>& folders) const;

    QPointer<AppState> m_state;
    QPointer<QuickLook> m_quickLook;
    Drive m_drive;
    std::vector<Entry> m_path;
    std::shared_ptr<const Listing> m_listing;
    std::vector<int64_t> m_selection;
    BrowserSortOrder m_sortOrder = initialBrowserSortOrder();
    QString m_layout;
    uint64_t m_serial = 0;
    // The navigation whose first rows are shown while its whole sort runs, and what it selected.
    std::optional<uint64_t> m_firstRowsOf;
    std::vector<int64_t> m_firstRowsSelection;
    std::size_t m_firstRowsFrom = defaultFirstRowsFrom;
    // The task started last, to be stopped with the browser while it is still the drive's.
    std::optional<TaskId> m_task;
    bool m_pending = false;
    // The pending task is a listing (not a sort), which sorts by the newest order itself.
    bool m_navigating = false;
    bool m_writingLayout = false;
    Lister m_lister;
    FileShower m_showFile;
};

#include "ui/browser/DriveBrowser.h"

#include "catalog/Database.h"
#include "catalog/IsolatedName.h"
#include "core/AppState.h"
#include "core/LivePath.h"
#include "core/TaskBoard.h"
#include "platform/Settings.h"
#include "ui/browser/FileManagerReveal.h"
#include "ui/browser/ListingRelease.h"
#include "ui/browser/ListingRows.h"
#include "ui/browser/QuickLook.h"

#include <QUrl>

#include <algorithm>
#include <utility>

const QString DriveBrowser::layoutKey = QStringLiteral("driveLayout");
const QString DriveBrowser::scaleKey = QStringLiteral("browserScale");

// A listing with its rows by entry id, both made on the worker.
struct DriveBrowser::Listing {
    BrowserListing sorted;
    ListingRows rows;

    explicit Listing(BrowserListing listing)
        : sorted(std::move(listing))
        , rows(sorted)
    {
    }

    std::optional<int> row(int64_t id) const { return rows.row(sorted, id); }
};

DriveBrowser::DriveBrowser(AppState& state, const Drive& drive, QObject* parent)
    : QObject(parent)
    , m_state(&state)
    , m_drive(drive)
    , m_layout(state.settings().text(layoutKey, QStringLiteral("detail")))
    , m_lister([&db = state.db()](int64_t folderId, std::stop_token stop) {
        return db.children(folderId, std::move(stop));
    })
    , m_showFile([&state](const std::string& path) { FileManagerReveal::show(state, path); })
{
    connect(&state.settings(), &Settings::valueChanged, this, &DriveBrowser::settingChanged);
    // A request that arrives while this drive is shown is served at once; its result is not needed.
    connect(&state, &AppState::revealChanged, this, [this] { (void)applyReveal(); });
}

DriveBrowser::~DriveBrowser()
{
    // A listing still running for this browser is of no use to anyone; one that another browser
    // of the drive started since is left alone.
    if (m_task && m_state && m_state->tasks().isCurrent(*m_task))
        m_state->tasks().cancel(TaskKind::browse, m_drive.id);
    setListing(nullptr);
}

void DriveBrowser::setDrive(const Drive& drive)
{
    if (drive == m_drive)
        return;
    const bool newRoot = drive.rootId != m_drive.rootId;
    m_drive = drive;
    emit driveChanged();
    if (newRoot)
        loadRoot();
}

bool DriveBrowser::isConnected() const
{
    return m_state && m_state->isConnected(m_drive);
}

std::size_t DriveBrowser::itemCount() const
{
    return m_listing ? m_listing->sorted.size() : 0;
}

const Entry& DriveBrowser::item(std::size_t row) const
{
    return m_listing->sorted.at(row);
}

std::vector<Entry> DriveBrowser::items() const
{
    std::vector<Entry> all;
    all.reserve(itemCount());
    for (std::size_t row = 0; row < itemCount(); ++row)
        all.push_back(item(row));
    return all;
}

std::optional<int> DriveBrowser::row(int64_t id) const
{
    return m_listing ? m_listing->row(id) : std::nullopt;
}

std::optional<Entry> DriveBrowser::entry(std::optional<int64_t> id) const
{
    if (!id)
        return std::nullopt;
    const std::optional<int> r = row(*id);
    return r ? std::optional<Entry>(item(static_cast<std::size_t>(*r))) : std::nullopt;
}

std::vector<std::string> DriveBrowser::relativeComponents(const Entry& entry) const
{
    std::vector<std::string> names;
    for (std::size_t i = 1; i < m_path.size(); ++i)
        names.push_back(m_path[i].name);
    names.push_back(entry.name);
    return names;
}

std::optional<std::string> DriveBrowser::relativePath(const Entry& entry) const
{
    return LivePath::relative(relativeComponents(entry));
}

std::optional<std::string> DriveBrowser::liveURL(const Entry& entry)
{
    if (!m_state)
        return std::nullopt;
    const std::optional<std::string> mountPoint = m_state->volumeURL(m_drive);
    if (!mountPoint)
        return std::nullopt;
    return LivePath::under(*mountPoint, relativeComponents(entry));
}

std::optional<std::string> DriveBrowser::copyPathBytes(const Entry& entry)
{
    if (!m_state)
        return std::nullopt;
    return LivePath::copyText(m_state->volumeURL(m_drive), LivePath::loginName(), m_drive.name,
                              relativeComponents(entry));
}

std::optional<QString> DriveBrowser::copyPathText(const Entry& entry)
{
    const std::optional<std::string> bytes = copyPathBytes(entry);
    // Text cannot hold bytes that are not UTF-8; the clipboard's file URI beside it keeps them.
    return bytes ? std::optional<QString>(QString::fromUtf8(*bytes)) : std::nullopt;
}

// --- navigation ---

void DriveBrowser::run(Plan plan)
{
    if (!m_state)
        return;
    const uint64_t serial = ++m_serial;
    const BrowserSortOrder order = m_sortOrder;
    struct Result {
        Step step;
        std::shared_ptr<const Listing> listing;
        // The first rows went ahead (if the task was still current then).
        bool firstRowsSent = false;
        // Asked to stop: the listing may lack rows or order, and is not shown.
        bool stopped = false;
    };
    m_task = m_state->tasks().start(
        TaskKind::browse, m_drive.id, TaskPriority::userInitiated,
        [self = QPointer<DriveBrowser>(this), serial, plan = std::move(plan), lister = m_lister, &db = m_state->db(),
         order, firstRowsFrom = m_firstRowsFrom](const TaskBoard::Context& context) {
            Result result{plan(db), nullptr};
            std::vector<Entry> children;
            if (!result.step.path.empty() && !context.stopRequested())
                children = lister(result.step.path.back().id, context.stop());
            const auto entries = std::make_shared<const std::vector<Entry>>(std::move(children));
            // A big folder's top shows before the whole sort, which replaces it when it ends.
            if (entries->size() >= firstRowsFrom && !context.stopRequested()) {
                BrowserListing first = firstRowsListing(entries, order, firstRows, context.stop());
                if (first.entries) {
                    context.report([self, serial, step = result.step,
                                    first = std::make_shared<const Listing>(std::move(first)), order]() mutable {
                        if (self)
                            self->apply(serial, std::move(step), std::move(first), order, true);
                    });
                    result.firstRowsSent = true;
                }
            }
            result.listing = std::make_shared<const Listing>(sortedListing(entries, order, context.stop()));
            result.stopped = context.stopRequested();
            return result;
        },
        [self = QPointer<DriveBrowser>(this), serial, order](Result result) {
            // A browser dropped meanwhile ignores its listing.
            if (!self || result.stopped)
                return;
            if (result.firstRowsSent && self->m_firstRowsOf == serial)
                self->completeListing(serial, std::move(result.listing), order);
            else
                self->apply(serial, std::move(result.step), std::move(result.listing), order, false);
        });
    m_navigating = true;
    m_firstRowsOf.reset();
    setPending(true);
}

void DriveBrowser::apply(uint64_t serial, Step step, std::shared_ptr<const Listing> listing,
                         const BrowserSortOrder& used, bool partial)
{
    if (serial != m_serial)
        return;
    if (partial) {
        m_firstRowsOf = serial;
    } else {
        m_navigating = false;
        setPending(false);
    }
    m_path = std::move(step.path);
    setListing(std::move(listing));
    std::vector<int64_t> select;
    for (const int64_t id : step.select) {
        if (!step.onlyListed || row(id))
            select.push_back(id);
    }
    if (step.selectFirst && select.empty() && itemCount() > 0)
        select.push_back(item(0).id);
    if (partial)
        m_firstRowsSelection = select;
    emit itemsChanged();
    emit pathChanged();
    saveBrowseSpot();
    setSelectionFromBrowser(std::move(select));
    // The order changed while the folder was being listed.
    if (!partial && used != m_sortOrder)
        resort();
}

void DriveBrowser::completeListing(uint64_t serial, std::shared_ptr<const Listing> listing,
                                   const BrowserSortOrder& used)
{
    if (serial != m_serial)
        return;
    m_firstRowsOf.reset();
    m_navigating = false;
    setPending(false);
    setListing(std::move(listing));
    emit itemsChanged();
    // What the browser selected (the folder just left, a revealed entry) moved with the whole
    // order: it is brought into view again, unless the person chose something else meanwhile.
    if (!m_selection.empty() && m_selection == m_firstRowsSelection)
        emit selectionSet();
    m_firstRowsSelection.clear();
    if (used != m_sortOrder)
        resort();
}

void DriveBrowser::resort()
{
    if (!m_state || !m_listing || m_listing->sorted.size() == 0)
        return;
    const uint64_t serial = ++m_serial;
    const BrowserSortOrder order = m_sortOrder;
    m_task = m_state->tasks().start(
        TaskKind::browse, m_drive.id, TaskPriority::userInitiated,
        [listing = m_listing, order](const TaskBoard::Context& context) {
            return std::make_shared<const Listing>(resortedListing(listing->sorted, order, context.stop()));
        },
        [self = QPointer<DriveBrowser>(this), serial, order](std::shared_ptr<const Listing> listing) {
            if (!self || serial != self->m_serial)
                return;
            self->setPending(false);
            self->setListing(std::move(listing));
            emit self->itemsChanged();
            if (order != self->m_sortOrder)
                self->resort();
        });
    setPending(true);
}

void DriveBrowser::setListing(std::shared_ptr<const Listing> listing)
{
    std::shared_ptr<const Listing> old = std::exchange(m_listing, std::move(listing));
    // A new order of the same folder shares its entries: only letting go of a big folder's
    // entries frees anything worth a worker.
    if (old && m_state && old->sorted.size() >= ListingRelease::fromEntries &&
        (!m_listing || m_listing->sorted.entries != old->sorted.entries))
        ListingRelease::later(m_state->tasks(), m_state->listingMemoryRelease(), std::move(old));
}

void DriveBrowser::setPending(bool pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    emit loadingChanged();
}

void DriveBrowser::navigate(std::vector<Entry> path)
{
    run([path = std::move(path)](Database&) { return Step{path, {}, false}; });
}

void DriveBrowser::navigateSelectingFirst(std::vector<Entry> path)
{
    run([path = std::move(path)](Database&) { return Step{path, {}, false, true}; });
}

void DriveBrowser::open(const Entry& entry)
{
    if (entry.isDir) {
        std::vector<Entry> deeper = m_path;
        deeper.push_back(entry);
        navigate(std::move(deeper));
        return;
    }
    if (const std::optional<std::string> url = liveURL(entry))
        showInFileManager(*url);
}

void DriveBrowser::showInFileManager(const std::string& absolutePath)
{
    if (m_showFile)
        m_showFile(absolutePath);
}

void DriveBrowser::goUp()
{
    if (m_path.size() < 2)
        return;
    std::vector<Entry> up(m_path.begin(), m_path.end() - 1);
    const int64_t left = m_path.back().id;
    run([up = std::move(up), left](Database&) { return Step{up, {left}, false}; });
}

void DriveBrowser::jumpTo(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_path.size())
        return;
    navigate(std::vector<Entry>(m_path.begin(), m_path.begin() + index + 1));
}

DriveBrowser::Plan DriveBrowser::rootPlan() const
{
    return [rootId = *m_drive.rootId](Database& db) {
        if (std::optional<Entry> root = db.entry(rootId))
            return Step{{std::move(*root)}, {}, false};
        return Step{};
    };
}

void DriveBrowser::loadRoot()
{
    if (m_drive.rootId) {
        run(rootPlan());
        return;
    }
    // Nothing to read: the placeholder shows, and a listing under way is void.
    ++m_serial;
    m_navigating = false;
    setPending(false);
    m_path.clear();
    setListing(nullptr);
    emit itemsChanged();
    emit pathChanged();
}

bool DriveBrowser::applyReveal()
{
    if (!m_state)
        return false;
    const std::optional<RevealRequest> request = m_state->reveal();
    if (!request || request->driveId != m_drive.id)
        return false;
    m_state->setReveal(std::nullopt);
    // The reveal shows the table; the layout's own restore must not follow this write, or an
    // older position would replace the revealed one.
    m_layout = QStringLiteral("detail");
    m_writingLayout = true;
    m_state->settings().setValue(layoutKey, m_layout);
    m_writingLayout = false;

    const std::optional<int64_t> rootId = m_drive.rootId;
    const Plan fallback = rootId ? rootPlan() : Plan([](Database&) { return Step{}; });
    run([request = *request, rootId, fallback](Database& db) {
        std::vector<Entry> chain = db.ancestors(request.folderId);
        const bool reachesRoot = chain.empty() ? !rootId : (rootId && chain.front().id == *rootId);
        if (reachesRoot)
            return Step{std::move(chain), {request.entryId}, false};
        return fallback(db);
    });
    return true;
}

bool DriveBrowser::restoreBrowseSpot()
{
    if (!m_state || !m_drive.rootId)
        return false;
    const auto spot = m_state->browseSpots().find(m_drive.id);
    if (spot == m_state->browseSpots().end() || spot->second.rootId != *m_drive.rootId)
        return false;
    std::vector<int64_t> select;
    if (spot->second.selected)
        select.push_back(spot->second.selected->id);
    // The spot's folder is the one listed (another layout of the same folder): the entries of one
    // index never change, so its listing stands and only the selection follows the spot. A big
    // folder is not read and sorted again at every switch of the layout.
    if (!m_pending && m_listing && showsFolders(spot->second.folders)) {
        std::erase_if(select, [this](int64_t id) { return !row(id); });
        setSelectionFromBrowser(std::move(select));
        return true;
    }
    // The stored folders are not read again: only the last one's id matters for the listing.
    run([rootId = *m_drive.rootId, folders = spot->second.folders, select](Database& db) {
        std::optional<Entry> root = db.entry(rootId);
        if (!root)
            return Step{};
        std::vector<Entry> path{std::move(*root)};
        path.insert(path.end(), folders.begin(), folders.end());
        return Step{std::move(path), select, true};
    });
    return true;
}

bool DriveBrowser::showsFolders(const std::vector<Entry>& folders) const
{
    if (!m_drive.rootId || m_path.empty() || m_path.front().id != *m_drive.rootId ||
        m_path.size() != folders.size() + 1)
        return false;
    return std::equal(folders.begin(), folders.end(), m_path.begin() + 1,
                      [](const Entry& a, const Entry& b) { return a.id == b.id; });
}

void DriveBrowser::saveBrowseSpot()
{
    if (!m_state || !m_drive.rootId || m_path.empty() || m_path.front().id != *m_drive.rootId)
        return;
    // The column browser keeps the position while it is shown; what this state lists meanwhile
    // (its own restore landing late, a rescan's new root) is not what the person sees.
    if (m_layout == QLatin1String("columns"))
        return;
    BrowseSpot spot;
    spot.rootId = *m_drive.rootId;
    spot.folders.assign(m_path.begin() + 1, m_path.end());
    if (m_selection.size() == 1)
        spot.selected = entry(m_selection.front());
    m_state->browseSpots()[m_drive.id] = std::move(spot);
}

void DriveBrowser::appearLoad()
{
    if (!applyReveal() && !restoreBrowseSpot())
        loadRoot();
}

// --- selection, sort, settings ---

void DriveBrowser::setSelection(std::vector<int64_t> ids)
{
    if (ids == m_selection)
        return;
    m_selection = std::move(ids);
    selectionDidChange();
}

void DriveBrowser::setSelectionFromBrowser(std::vector<int64_t> ids)
{
    const bool changed = ids != m_selection;
    m_selection = std::move(ids);
    if (changed)
        selectionDidChange();
    emit selectionSet();
}

void DriveBrowser::setQuickLook(QuickLook* quickLook)
{
    m_quickLook = quickLook;
}

QuickLook* DriveBrowser::quickLook() const
{
    return m_quickLook;
}

void DriveBrowser::selectionDidChange()
{
    saveBrowseSpot();
    emit selectionChanged();
    // The preview follows the selection while it is open.
    if (!m_quickLook)
        return;
    std::optional<QuickLook::Item> item;
    if (const std::optional<Entry> e = entry(m_selection.empty() ? std::nullopt : std::optional(m_selection.front())))
        item = QuickLook::itemFor(*this, *e);
    m_quickLook->update(item);
}

void DriveBrowser::setSortOrder(BrowserSortOrder order)
{
    if (order.empty() || order == m_sortOrder)
        return;
    m_sortOrder = std::move(order);
    emit sortOrderChanged();
    // A listing under way sorts again when it lands; a sort under way is replaced.
    if (!m_navigating)
        resort();
}

double DriveBrowser::scale() const
{
    if (!m_state)
        return 1.0;
    return m_state->settings().real(scaleKey, 1.0, minScale, maxScale);
}

QString DriveBrowser::layout() const
{
    return m_layout;
}

void DriveBrowser::zoom(double delta)
{
    if (!m_state)
        return;
    const double current = scale();
    m_state->settings().setValue(scaleKey, std::min(std::max(current + delta, minScale), maxScale));
}

void DriveBrowser::settingChanged(const QString& key)
{
    if (key != layoutKey || !m_state)
        return;
    const QString layout = m_state->settings().text(layoutKey, QStringLiteral("detail"));
    if (layout == m_layout)
        return;
    m_layout = layout;
    // "detail" and "gallery" resume where the other layout left off.
    if (!m_writingLayout && layout != QLatin1String("columns"))
        (void)restoreBrowseSpot();
}

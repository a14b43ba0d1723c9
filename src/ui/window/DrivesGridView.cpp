/*
 * Shows the drives as cards or rows in a scrolling page of blocks, one per section or a single
 * plain one. Signals from the state and the settings mostly just mark bits in schedule();
 * refresh() hands them together to apply(), which brings blocks, flags, layout and selection up to
 * date in that order, as the later steps read what the earlier ones left. Every drive in an open
 * block has a place, but views are made only near the viewport: placeTiles() makes, updates, moves
 * and hides them at each scroll step. Clicks, keys and zoom write to the state or the settings and
 * return through those signals.
 */
#include "ui/window/DrivesGridView.h"

#include "catalog/IsolatedName.h"
#include "catalog/SidebarItem.h"
#include "core/AppState.h"
#include "platform/Settings.h"
#include "ui/kit/CommandScrollZoom.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/WheelRubberBand.h"
#include "ui/window/DriveCard.h"
#include "ui/window/DriveContextMenu.h"
#include "ui/window/DriveControlsBinder.h"
#include "ui/window/DriveReorder.h"
#include "ui/window/DriveRow.h"
#include "ui/window/GroupSection.h"
#include "ui/window/InsertionLine.h"
#include "ui/window/OverviewParts.h"
#include "ui/window/ScanStatusBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString layoutKey = QStringLiteral("drivesLayout");
const QString collapsedKey = QStringLiteral("collapsedGroups");
// Also sets where the insertion line runs: half of it, 13, away from the section's edge.
constexpr int blockSpacing = 26;
constexpr int pad = int(OverviewRules::padding);

// The scroll content: the blocks placed by the overview. A click on its empty space (or on
// anything that leaves the click to it) clears the selection.
class OverviewContent : public QWidget {
public:
    explicit OverviewContent(std::function<void()> onEmptyClick) : m_onEmptyClick(std::move(onEmptyClick))
    {
        setObjectName(QStringLiteral("overviewContent"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_onEmptyClick)
            m_onEmptyClick();
        // Accepted for every button, so a press on empty space goes no further up.
        event->accept();
    }

private:
    std::function<void()> m_onEmptyClick;
};

} // namespace

DrivesGridView::DrivesGridView(AppState& state, QuickLook* quickLook, QWidget* parent)
        : QWidget(parent), m_state(state), m_quickLook(quickLook), m_settings(state.settings()), m_scroll(new QScrollArea(this)),
          m_content(new OverviewContent([this] { clearSelection(); })),
          m_unarchived(new UnarchivedBlock(state, m_content)), m_empty(new OverviewEmptyState(m_content)),
          m_plainBlock(new TileBlock(m_content)), m_bottomBar(new QWidget(this)),
          m_statusBar(new ScanStatusBar(state, 4, m_bottomBar)), m_summary(new SummaryLine(m_bottomBar)),
          m_probeCard(new DriveCard(1, this)), m_probeRow(new DriveRow(1, this))
{
    setObjectName(QStringLiteral("overview"));
    // The probes are never shown; itemHeight() asks them how high a card or a row is.
    m_probeCard->hide();
    m_probeRow->hide();
    m_plainBlock->setObjectName(QStringLiteral("driveGrid"));

    m_scroll->setObjectName(QStringLiteral("overviewScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is not seen but still holds the scroll position that placeTiles() and the scroll
    // motion work with.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // relayout() sizes the content itself; a resizable widget would be fitted to the viewport
    // instead.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_content);
    m_content->setAutoFillBackground(false);
    new WheelRubberBand(m_scroll);
    // The viewport's width is what the layout works from; eventFilter() picks it up from the
    // resize.
    m_scroll->viewport()->installEventFilter(this);
    // Each scroll step can bring drives near that have no tile yet, or one that is out of date.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeTiles(std::nullopt); });

    auto* bar = new QVBoxLayout(m_bottomBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(m_statusBar);
    bar->addWidget(m_summary);
    m_bottomBar->setObjectName(QStringLiteral("bottomBar"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_scroll, 1);
    column->addWidget(m_bottomBar);

    m_scrollMotion.setStartValue(0);
    m_scrollMotion.setEndValue(0);
    // Each step of the motion moves the bar, whose valueChanged then places the tiles.
    connect(&m_scrollMotion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_scroll->verticalScrollBar()->setValue(value.toInt()); });

    m_keys = new ArrowKeys(this, ArrowKeys::Role::content);
    m_keys->setHandler([this](ArrowKeys::Key key, ArrowKeys& hook) { return handleKey(key, hook); });
    m_zoom = new CommandScrollZoom(this, [this](double step) { applyZoom(step); });
    m_reorder = new DriveReorder(state, m_scroll, this);
    m_insertionLine = new InsertionLine(m_content);

    // layoutChanged is not part of it: apply() finds out for itself whether new records change the
    // places.
    const auto all = structureChanged | flagsChanged | selectionChanged | unarchivedChanged | summaryChanged;
    connect(&state, &AppState::drivesChanged, this, [this, all] { schedule(all); });
    connect(&state, &AppState::groupsChanged, this, [this] { schedule(structureChanged); });
    connect(&state, &AppState::mainGroupIndexChanged, this, [this] { schedule(structureChanged); });
    connect(&state, &AppState::mainGroupNameChanged, this, [this] { schedule(structureChanged); });
    // Connected drives may come first in their sections.
    connect(&state, &AppState::mountedChanged, this,
            [this] { schedule(structureChanged | flagsChanged | unarchivedChanged | summaryChanged); });
    connect(&state, &AppState::ignoredChanged, this, [this] { schedule(unarchivedChanged); });
    connect(&state, &AppState::scansChanged, this, [this] { schedule(flagsChanged); });
    connect(&state, &AppState::thumbJobsChanged, this, [this] { schedule(flagsChanged); });
    connect(&state, &AppState::ejectingChanged, this, [this] {
        // updateFlags() compares only the ids of scans and jobs, which an eject need not change;
        // without this it could return early and miss it.
        m_flagsCurrent = false;
        schedule(flagsChanged);
    });
    connect(&state, &AppState::selectedDrivesChanged, this, [this] { schedule(selectionChanged); });
    connect(&m_settings, &Settings::valueChanged, this, &DrivesGridView::settingChanged);
    // The insertion line has a turn of its own, so a moving drop target marks no bits for apply().
    connect(&state, &AppState::sectionDropTargetChanged, this,
            [this] { m_lineTurn.request(ChangeAnimation::none); });

    // The selection is shown as it stands; it is followed (scrolled to, previewed) only when it
    // changes while the overview is shown.
    m_selected = state.selectedDrives();
    // layoutChanged makes the first pass lay out even when there are no drives and so no block
    // that could count as reshaped.
    apply((all & ~unsigned(selectionChanged)) | layoutChanged, std::nullopt);
}

DrivesGridView::~DrivesGridView() = default;

// --- rules ---

bool DrivesGridView::isList() const
{
    return OverviewRules::isList(m_settings.text(layoutKey, QStringLiteral("grid")));
}

double DrivesGridView::scale() const
{
    return OverviewRules::storedZoom(m_settings, isList());
}

// The grid's zoom is passed even while the list is shown, just as relayout() does for
// m_laidColumns.
int DrivesGridView::columnCount() const
{
    return OverviewRules::columnCount(isList(), m_width, OverviewRules::storedZoom(m_settings, false));
}

std::set<QString> DrivesGridView::collapsedKeys() const
{
    return OverviewRules::collapsedKeys(m_settings.text(collapsedKey));
}

// Only writes the setting; settingChanged() hears of it and schedules the rebuild that folds or
// opens the section.
void DrivesGridView::toggleCollapsed(bool collapse, const QString& key)
{
    m_settings.setValue(collapsedKey, OverviewRules::toggleCollapsed(m_settings.text(collapsedKey), collapse, key));
}

OverviewRules::Sections DrivesGridView::sections() const
{
    return OverviewRules::sections(m_state, collapsedKeys());
}

std::vector<int64_t> DrivesGridView::orderedDriveIds() const
{
    return OverviewRules::orderedDriveIds(sections());
}

// --- selection and actions ---

void DrivesGridView::selectOnly(int64_t id)
{
    // The anchor goes first: syncSelectionScroll() follows only a selection that consists of the
    // anchor alone.
    m_anchor = id;
    m_state.setSelectedDrives({id});
}

void DrivesGridView::selectDrive(int64_t id, Qt::KeyboardModifiers modifiers)
{
    const OverviewRules::Selection next =
        OverviewRules::selectDrive(id, modifiers, {m_state.selectedDrives(), m_anchor}, orderedDriveIds());
    m_anchor = next.anchor;
    m_state.setSelectedDrives(next.selected);
}

void DrivesGridView::clearSelection()
{
    // The anchor stays, so currentDrive() still receives it at the next key. With nothing
    // selected, syncSelectionScroll() returns at once.
    m_state.setSelectedDrives({});
}

void DrivesGridView::openDrive(int64_t id)
{
    if (m_quickLook)
        m_quickLook->closePanel();
    // The scope lasts until the method ends, so the change of selection is made inside it.
    const AnimatedChange scope(Theme::ease());
    m_state.setSelection(SidebarItem::drive(id));
}

std::optional<QuickLook::Item> DrivesGridView::previewItem(const Drive& drive) const
{
    const std::optional<MountedVolume> volume = m_state.mountedVolume(drive);
    // A drive that is not mounted has no place on disk to preview, and callers pass the empty
    // result on to the panel.
    if (!volume)
        return std::nullopt;
    return QuickLook::Item{QUrl::fromLocalFile(QString::fromStdString(volume->url)),
                           isolatedName(drive.displayName())};
}

bool DrivesGridView::handleKey(ArrowKeys::Key key, ArrowKeys& hook)
{
    using Action = OverviewRules::KeyResult::Action;
    // One snapshot serves both the current drive and the key, so the two agree on the order and
    // the collapsed sections.
    const OverviewRules::Sections shown = sections();
    const std::optional<int64_t> current =
        OverviewRules::currentDrive(m_anchor, m_state.selectedDrives(), OverviewRules::orderedDriveIds(shown));
    const OverviewRules::KeyResult result = OverviewRules::handleKey(key, shown, columnCount(), isList(), current);
    const auto focusSidebar = [] {
        if (ArrowKeys* sidebar = ArrowKeys::sidebarHook())
            sidebar->focus(true);
    };
    switch (result.action) {
    case Action::none:
        break;
    case Action::select:
        selectOnly(result.drive);
        break;
    case Action::focusAndSelect:
        hook.focus(false);
        selectOnly(result.drive);
        break;
    case Action::focus:
        hook.focus(false);
        break;
    case Action::focusSidebar:
        focusSidebar();
        break;
    case Action::closePreviewAndFocusSidebar:
        if (m_quickLook)
            m_quickLook->closePanel();
        focusSidebar();
        break;
    case Action::open:
        // The overview goes away with this: nothing of it is touched afterwards.
        openDrive(result.drive);
        break;
    case Action::togglePreview: {
        // The drive may be gone by now; the panel is then given nothing to show.
        const std::optional<Drive> drive = m_state.drive(result.drive);
        if (m_quickLook)
            m_quickLook->toggle(drive ? previewItem(*drive) : std::nullopt);
        break;
    }
    }
    // A local value, so it can still be returned when opening a drive has ended the overview.
    return result.handled;
}

void DrivesGridView::applyZoom(double step)
{
    // Read once, so that the zoom is read and written for the same layout. Cards and rows keep
    // separate zooms; the written value comes back through settingChanged().
    const bool list = isList();
    const OverviewRules::ZoomSetting setting = OverviewRules::zoomSetting(list);
    m_settings.setValue(setting.key, OverviewRules::zoomed(OverviewRules::storedZoom(m_settings, list), step, list));
}

// --- following the coordinator ---

void DrivesGridView::settingChanged(const QString& key)
{
    if (key == layoutKey || key == QLatin1String("gridScale") || key == QLatin1String("listScale"))
        schedule(layoutChanged);
    else if (key == collapsedKey || key == QLatin1String("connectedFirst"))
        schedule(structureChanged);
}

// Gathers bits until the next turn: a change of structure followed by one of flags gives a single
// apply() with both. The animation in force now goes with the request, since it may be over when
// the turn comes.
void DrivesGridView::schedule(unsigned changes)
{
    m_pending |= changes;
    m_turn.request(m_state.animation());
}

void DrivesGridView::refresh()
{
    const std::optional<Animation> animation = m_turn.take();
    // Cleared before apply(), so that changes scheduled while it runs wait for the next turn
    // instead of being lost.
    const unsigned changes = std::exchange(m_pending, 0u);
    if (changes)
        apply(changes, animation);
}

void DrivesGridView::apply(unsigned changes, const std::optional<Animation>& animation)
{
    if (changes & structureChanged) {
        // Connection and live space can change together with the structure, which the comparison
        // of ids in updateFlags() would not notice.
        m_flagsCurrent = false;
        // Makes the facts pushed to every tile out of date. Visible tiles are updated in
        // rebuildStructure(), hidden ones when placeTiles() reaches them again.
        ++m_recordsRevision;
        m_recordIndex.clear();
        for (size_t i = 0; i < m_state.drives().size(); ++i)
            m_recordIndex[m_state.drives()[i].id] = i;
    }
    if (changes & summaryChanged) {
        const bool hasDrives = !m_state.drives().empty();
        m_summary->setText(OverviewRules::summaryText(OverviewRules::summaryFigures(m_state)));
        // isVisibleTo() tells the bar's own state even while the overview is hidden, as it is in
        // the constructor; isVisible() would be false then.
        if (m_bottomBar->isVisibleTo(this) != hasDrives)
            m_bottomBar->setVisible(hasDrives);
    }
    bool placeAgain = changes & layoutChanged;
    if (changes & unarchivedChanged) {
        const std::vector<MountedVolume> volumes = m_state.visibleUnarchivedVolumes();
        // A different list of rows calls for a new layout, as the places of the blocks below hang
        // on the height of this one.
        const std::vector<UnarchivedRow*> before = m_unarchived->rows();
        m_unarchived->setVolumes(volumes);
        placeAgain = placeAgain || m_unarchived->rows() != before;
    }
    // The call comes first in the ||, or a layout that is already due would skip the rebuild.
    if (changes & structureChanged)
        placeAgain = rebuildStructure() || placeAgain;
    if (changes & flagsChanged)
        updateFlags();
    // Before the selection, because syncSelectionScroll() scrolls to the places worked out here.
    if (placeAgain)
        relayout(animation);
    if (changes & selectionChanged)
        updateSelection();
}

// Builds the new blocks beside the old ones, reuses the sections and tiles that stay and lets go
// of the rest. Returns whether the widgets, their drives or a collapsed state differ from before,
// as only then do the places have to be worked out again.
bool DrivesGridView::rebuildStructure()
{
    const std::set<QString> collapsed = collapsedKeys();
    std::vector<Block> blocks;
    std::map<QString, GroupSection*> sections;
    if (m_state.groups().empty()) {
        if (!m_state.drives().empty()) {
            Block block;
            block.widget = m_plainBlock;
            for (const Drive& d : m_state.drives())
                block.drives.push_back(d.id);
            blocks.push_back(std::move(block));
        }
    } else if (!m_state.drives().empty()) {
        for (const OverviewRules::SectionId& id : m_state.sections()) {
            const QString key = OverviewRules::sectionKey(id);
            GroupSection* section = nullptr;
            if (const auto it = m_sections.find(key); it != m_sections.end()) {
                section = it->second;
                // Taken out of the old map, so that what is left there at the end is what has
                // gone.
                m_sections.erase(it);
            } else {
                section = new GroupSection(m_state, id, m_content);
                // The pointer turns null once the overview is gone, so a late call from the
                // section does nothing.
                const QPointer<DrivesGridView> self(this);
                section->setOnCollapse([self, key](bool collapse) {
                    if (!self)
                        return;
                    const AnimatedChange scope(Theme::ease());
                    self->toggleCollapsed(collapse, key);
                });
                section->setOnDriveDragOver([self](std::optional<QPoint> global) {
                    if (!self)
                        return;
                    if (global)
                        self->m_reorder->followPointer(*global);
                    else
                        self->m_reorder->stopFollowing();
                });
            }
            section->setTitle(m_state.sectionName(id));
            section->setCollapsed(collapsed.contains(key));
            sections[key] = section;
            Block block;
            block.section = id;
            block.widget = section;
            block.collapsed = section->collapsed();
            std::vector<Drive> drives = m_state.drivesInSection(id);
            // The ids are taken before the list is moved into the section.
            for (const Drive& d : drives)
                block.drives.push_back(d.id);
            section->setDrives(std::move(drives));
            blocks.push_back(std::move(block));
        }
    }

    // Tiles of drives that went are let go; the others move to their block when placed.
    const double zoom = scale();
    // Drives in collapsed sections count as present: their tiles are hidden further down, not
    // dropped.
    std::set<int64_t> present;
    for (const Block& block : blocks)
        present.insert(block.drives.begin(), block.drives.end());
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        // dropTile() erases the entry, so the next one has to be found beforehand.
        const auto next = std::next(it);
        if (!present.contains(it->first))
            dropTile(it);
        it = next;
    }
    for (const Block& block : blocks) {
        for (const int64_t id : block.drives) {
            const auto tile = m_tiles.find(id);
            if (tile == m_tiles.end())
                continue;
            if (tile->second->parentWidget() != block.widget) {
                // A regroup: the same tile goes on in its new section (never left in a section
                // that goes away).
                const bool shown = tile->second->isVisible() && !block.collapsed;
                // setParent() hides a widget, which is why shown is read before it and put back
                // below.
                tile->second->setParent(block.widget);
                block.widget->adopt(tile->second);
                tile->second->setVisible(shown);
            } else if (block.collapsed) {
                tile->second->hide();
            }
            // A hidden tile is brought up to date when it comes near the viewport again.
            if (tile->second->isVisible())
                pushFacts(tile->second, id, zoom);
        }
    }
    // Sections that went; their tiles have moved out or been let go. One whose own drag runs is
    // still on the stack of that drag: it goes when the drag ends.
    for (auto& [key, section] : m_sections) {
        section->hide();
        if (section->dragRunning())
            section->releaseAfterDrag();
        else
            section->deleteLater();
    }
    m_sections = std::move(sections);
    const auto sameShape = [](const Block& a, const Block& b) {
        return a.widget == b.widget && a.drives == b.drives && a.collapsed == b.collapsed;
    };
    // Both ends of both lists are given, so a different number of blocks counts as reshaped too.
    const bool reshaped = !std::equal(blocks.begin(), blocks.end(), m_blocks.begin(), m_blocks.end(), sameShape);
    if (!reshaped) {
        // Same blocks with the same drives: the places stand.
        for (size_t i = 0; i < blocks.size(); ++i) {
            // The new blocks start without a geometry, and with no relayout to come nothing else
            // would fill it in.
            blocks[i].geometry = m_blocks[i].geometry;
            blocks[i].gridOrigin = m_blocks[i].gridOrigin;
        }
    }
    m_blocks = std::move(blocks);
    m_plainBlock->setVisible(!m_blocks.empty() && m_blocks.front().widget == m_plainBlock);
    // A widget made under a parent that is already on screen stays hidden until it is shown.
    for (auto& [key, section] : m_sections)
        section->show();
    std::erase_if(m_flags, [&](const auto& entry) { return !present.contains(entry.first); });
    return reshaped;
}

DrivesGridView::Flags DrivesGridView::flagsOf(int64_t id) const
{
    Flags f;
    // The index is renewed only in apply(), so after a change of the drives a position can lie
    // past the end until the next turn; the size check catches that.
    if (const auto record = m_recordIndex.find(id);
        record != m_recordIndex.end() && record->second < m_state.drives().size()) {
        const Drive& drive = m_state.drives()[record->second];
        f.connected = m_state.isConnected(drive);
        f.live = m_state.liveSpace(drive);
    }
    f.scanning = m_state.scans().contains(id);
    f.ejecting = m_state.isEjecting(id);
    f.active = f.scanning || m_state.thumbJobs().contains(id);
    // Taken from m_selected, the selection already passed on to the tiles, and not from the state:
    // updateSelection() then brings this tile the difference like the others.
    f.selected = m_selected.contains(id);
    return f;
}

// A tile is current only if its last push was at this revision of the records and its zoom is the
// one wanted. A tile at zoom 1 is pushed again when 1.1 is wanted, though the records are the
// same.
bool DrivesGridView::factsCurrent(const DriveTileView* tile, int64_t id, double zoom) const
{
    // Flags of a tile once pushed are kept current as they flip (updateFlags, updateSelection).
    const auto pushed = m_pushedRevision.find(id);
    return pushed != m_pushedRevision.end() && pushed->second == m_recordsRevision && tile->scale() == zoom &&
        m_flags.contains(id);
}

// Hands a tile all its facts, whether it was just made or is out of date. Recording the flags here
// is what makes updateFlags() follow the drive from now on. The revision is noted so that
// factsCurrent() can skip the tile at the next scroll step.
void DrivesGridView::pushFacts(DriveTileView* tile, int64_t id, double zoom)
{
    ++m_factsPushed;
    m_pushedRevision[id] = m_recordsRevision;
    if (const auto record = m_recordIndex.find(id);
        record != m_recordIndex.end() && record->second < m_state.drives().size())
        tile->setDrive(m_state.drives()[record->second]);
    const Flags f = flagsOf(id);
    m_flags[id] = f;
    tile->setConnected(f.connected);
    tile->setLiveSpace(f.live);
    tile->setScanning(f.scanning);
    tile->setEjecting(f.ejecting);
    tile->setActiveTask(f.active);
    tile->setSelected(f.selected);
    tile->setScale(zoom);
}

void DrivesGridView::updateFlags()
{
    // A progress report replaces a scan's entry and flips nothing: it ends here.
    std::vector<int64_t> scans, jobs;
    for (const auto& [id, progress] : m_state.scans())
        scans.push_back(id);
    for (const auto& [id, progress] : m_state.thumbJobs())
        jobs.push_back(id);
    if (scans == m_scanIds && jobs == m_jobIds && m_flagsCurrent)
        return;
    m_scanIds = std::move(scans);
    m_jobIds = std::move(jobs);
    m_flagsCurrent = true;
    // Only the drives whose flags flipped are told.
    for (auto& [id, flags] : m_flags) {
        const Flags now = flagsOf(id);
        if (now == flags)
            continue;
        flags = now;
        if (DriveTileView* t = tile(id)) {
            // The selection is not passed on here: updateSelection() keeps it up to date in both
            // the entry and the tile.
            t->setConnected(now.connected);
            t->setLiveSpace(now.live);
            t->setScanning(now.scanning);
            t->setEjecting(now.ejecting);
            t->setActiveTask(now.active);
        }
    }
}

void DrivesGridView::updateSelection()
{
    const std::set<int64_t>& selected = m_state.selectedDrives();
    std::vector<int64_t> flipped;
    // Finds the ids that are in just one of the sets: going from {1, 2} to {2, 3} gives 1 and 3,
    // and the tile of 2 is left alone. The algorithm needs sorted input, which std::set provides.
    std::set_symmetric_difference(selected.begin(), selected.end(), m_selected.begin(), m_selected.end(),
                                  std::back_inserter(flipped));
    m_selected = selected;
    for (const int64_t id : flipped) {
        if (const auto f = m_flags.find(id); f != m_flags.end())
            f->second.selected = selected.contains(id);
        if (DriveTileView* t = tile(id))
            t->setSelected(selected.contains(id));
    }
    syncSelectionScroll();
}

void DrivesGridView::syncSelectionScroll()
{
    // Only a single selected drive that is also the anchor is followed; a selection of several
    // leaves the scroll position and the preview as they are.
    if (!m_anchor || m_state.selectedDrives() != std::set<int64_t>{*m_anchor})
        return;
    if (const std::optional<QRect> place = tileRect(*m_anchor)) {
        QScrollBar* bar = m_scroll->verticalScrollBar();
        const int viewport = m_scroll->viewport()->height();
        // During a motion its end counts rather than the bar's value, so quick key presses build
        // on where the page is going.
        const int top =
            m_scrollMotion.state() == QAbstractAnimation::Running ? m_scrollMotion.endValue().toInt() : bar->value();
        // Scrolls no further than needed. With a viewport of 600 at 0, a tile from 580 to 800
        // gives min(580, 200) = 200. One taller than the viewport, from 500 to 1200, gives
        // min(500, 600) = 500, so its top is shown.
        int target = top;
        if (place->top() < top)
            target = place->top();
        else if (place->bottom() + 1 > top + viewport)
            target = std::min(place->top(), place->bottom() + 1 - viewport);
        target = std::clamp(target, bar->minimum(), bar->maximum());
        if (target != bar->value()) {
            m_scrollMotion.stop();
            const Animation& ease = Theme::ease();
            if (Motion::instant()) {
                bar->setValue(target);
            } else {
                m_scrollMotion.setStartValue(bar->value());
                m_scrollMotion.setEndValue(target);
                m_scrollMotion.setEasingCurve(ease.curve);
                m_scrollMotion.setDuration(ease.durationMs);
                m_scrollMotion.start();
            }
        }
    }
    // Done even when the drive has no place, as in a collapsed section.
    if (const std::optional<Drive> drive = m_state.drive(*m_anchor); drive && m_quickLook)
        m_quickLook->update(previewItem(*drive));
}

// --- placing ---

int DrivesGridView::itemHeight(bool list, int width, double zoom)
{
    const HeightKey key{list, width, zoom};
    // When the key repeats, as for blocks with the same cell width, the probe is not asked again.
    if (m_height && m_height->first == key)
        return m_height->second;
    DriveTileView* probe = list ? static_cast<DriveTileView*>(m_probeRow) : m_probeCard;
    // The first drive answers for all, since a block has one height for its items.
    if (!m_state.drives().empty())
        probe->setDrive(m_state.drives().front());
    probe->setScale(zoom);
    const int height = probe->heightForWidth(width);
    m_height = {key, height};
    return height;
}

// Stacks the blocks from the top: y is the next free edge, and next() moves it on by a block's
// height and the spacing. The width comes from m_width, so this has to run again whenever the
// viewport's width changes.
void DrivesGridView::relayout(const std::optional<Animation>& animation)
{
    ++m_relayouts;
    const bool list = isList();
    if (list != m_tilesAreRows) {
        // Cards and rows are different views: the other kind is made as it comes into view.
        for (auto it = m_tiles.begin(); it != m_tiles.end();)
            dropTile(it++);
        m_tilesAreRows = list;
    }
    const int width = m_width;
    const int inner = std::max(width - 2 * pad, 1);
    const double gridScale = OverviewRules::storedZoom(m_settings, false);
    // The block widgets are laid out larger than their content by these margins; gridOrigin leaves
    // them out.
    const QMargins reach = TileBlock::reach();
    int y = pad;
    bool placed = false;
    const auto next = [&](int height) {
        y += height + blockSpacing;
        placed = true;
    };

    if (!m_unarchived->rows().empty()) {
        const int h = m_unarchived->heightForWidth(inner);
        m_unarchived->setGeometry(pad, y, inner, h);
        m_unarchived->show();
        next(h);
    } else {
        m_unarchived->hide();
    }

    const bool empty = m_state.drives().empty();
    m_empty->setVisible(empty);
    if (empty) {
        const int h = m_empty->heightForWidth(inner);
        m_empty->setGeometry(pad, y, inner, h);
        next(h);
    }

    m_laidColumns = OverviewRules::columnCount(list, width, gridScale);
    for (Block& block : m_blocks) {
        block.geometry = DriveGridGeometry::make(list, width, gridScale, int(block.drives.size()));
        // Measured on a probe at the zoom of the layout shown, which for the list differs from the
        // grid's zoom given to make().
        block.geometry.itemHeight = itemHeight(list, int(block.geometry.cellWidth), scale());
        // A collapsed section still takes the height that heightFor(0) gives it.
        const int content = block.collapsed ? 0 : block.geometry.height();
        int height = content;
        int top = 0;
        if (auto* section = qobject_cast<GroupSection*>(block.widget)) {
            height = section->heightFor(content);
            top = section->contentTop();
        }
        block.widget->setGeometry(QRect(pad - reach.left(), y - reach.top(), inner + reach.left() + reach.right(),
                                        height + reach.top() + reach.bottom()));
        block.gridOrigin = QPoint(pad, y + top);
        next(height);
    }

    // Takes back the spacing after the last block and adds the bottom padding: blocks of 100 and
    // 200 leave y at pad + 352, so the height is 326 + 2 × pad.
    const int height = placed ? y - blockSpacing + pad : 2 * pad;
    m_content->resize(width, height);
    placeTiles(animation);
    // The sections may have moved away from a line that is on screen.
    if (m_insertionLine->shown())
        placeInsertionLine(std::nullopt);
}

void DrivesGridView::placeInsertionLine(const std::optional<Animation>& animation)
{
    const std::optional<SectionDropTarget>& target = m_state.sectionDropTarget();
    const GroupSection* section = nullptr;
    if (target) {
        for (GroupSection* s : groupSections()) {
            if (s->section() == target->target)
                section = s;
        }
    }
    if (!section) {
        m_insertionLine->setShown(false, animation);
        return;
    }
    const QRect own = section->geometry().marginsRemoved(TileBlock::reach());
    // QRect::bottom() is the last row inside, hence the + 1. A section at 100 that is 200 high has
    // its bottom at 299: the line goes to 313 after it or to 87 before it, the middle of the gaps
    // of 26.
    const int y = target->after ? own.bottom() + 1 + blockSpacing / 2 : own.top() - blockSpacing / 2;
    m_insertionLine->setGeometry(InsertionLine::placeFor(own.left(), own.width(), y));
    m_insertionLine->setShown(true, animation);
}

// Works from the blocks' geometry in the content's coordinates, so it also answers for a drive
// whose tile was never made. A drive in a collapsed section, or in no block, has no place.
std::optional<QRect> DrivesGridView::tileRect(int64_t id) const
{
    for (const Block& block : m_blocks) {
        if (block.collapsed)
            continue;
        const auto at = std::find(block.drives.begin(), block.drives.end(), id);
        if (at != block.drives.end())
            return block.geometry.itemRect(int(at - block.drives.begin())).translated(block.gridOrigin);
    }
    return std::nullopt;
}

void DrivesGridView::placeTiles(const std::optional<Animation>& animation)
{
    const int viewport = std::max(m_scroll->viewport()->height(), 1);
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // A viewport's height above and below is made ahead, so a scroll step finds its cards made.
    const int top = scrolled - viewport;
    // With a viewport of 600 scrolled to 1000, the drives between 400 and 2200 are kept ready.
    const int bottom = scrolled + 2 * viewport;
    // Read once: this runs at every scroll step, for every tile near the viewport.
    const double zoom = scale();
    std::set<int64_t> near;
    for (const Block& block : m_blocks) {
        if (block.collapsed)
            continue;
        // itemsBetween() counts from the top of the block's grid, so the origin is subtracted;
        // last is one past the end.
        const auto [first, last] =
            block.geometry.itemsBetween(top - block.gridOrigin.y(), bottom - block.gridOrigin.y());
        for (int i = first; i < last; ++i) {
            const int64_t id = block.drives[size_t(i)];
            near.insert(id);
            DriveTileView* t = tile(id);
            if (!t)
                t = makeTile(id, block.widget, zoom);
            else if (!factsCurrent(t, id, zoom))
                pushFacts(t, id, zoom);
            // Tiles are children of the block's widget, so the place is turned from content into
            // widget coordinates. In the plain block the shift comes to the left and top margins
            // of TileBlock::reach().
            const QRect rect = block.geometry.itemRect(i).translated(block.gridOrigin - block.widget->pos());
            moveTile(t, rect, animation);
            // Shown only once it is placed, so it appears where it belongs and moveTile() does not
            // animate it from an old spot.
            if (!t->isVisible())
                t->show();
        }
    }
    // Tiles out of range are hidden and kept for later. Those of collapsed blocks end here too, as
    // such blocks add nothing to near.
    for (auto& [id, t] : m_tiles) {
        if (!near.contains(id) && t->isVisible())
            t->hide();
    }
}

void DrivesGridView::moveTile(DriveTileView* t, const QRect& rect, const std::optional<Animation>& animation)
{
    // The pointer in the entry turns null when a motion deletes itself, which tells a finished
    // motion from a running one.
    QPointer<QVariantAnimation>& running = m_moves[t];
    if (running) {
        // A motion already heading there goes on, so a scroll step, which asks for no animation,
        // does not cut a regroup short.
        if (running->endValue().toRect() == rect)
            return;
        // The tile stays where the old motion had brought it, and a new one starts from there.
        running->stop();
        delete running.data();
    }
    if (!animation || Motion::instant() || !t->isVisible() || t->geometry() == rect) {
        t->setGeometry(rect);
        m_moves.erase(t);
        return;
    }
    // Owned by the tile, so it cannot outlive it; once finished it deletes itself.
    auto* motion = new QVariantAnimation(t);
    motion->setStartValue(t->geometry());
    motion->setEndValue(rect);
    motion->setEasingCurve(animation->curve);
    motion->setDuration(animation->durationMs);
    connect(motion, &QVariantAnimation::valueChanged, t,
            [t](const QVariant& value) { t->setGeometry(value.toRect()); });
    running = motion;
    motion->start(QAbstractAnimation::DeleteWhenStopped);
}

// Takes the kind from m_tilesAreRows and not from the setting: a scroll between a change of layout
// and its relayout still makes tiles like the ones already there. The facts are pushed before the
// tile is placed and shown by the caller.
DriveTileView* DrivesGridView::makeTile(int64_t id, TileBlock* block, double zoom)
{
    DriveTileView* t = m_tilesAreRows ? static_cast<DriveTileView*>(new DriveRow(zoom, block))
                                      : static_cast<DriveTileView*>(new DriveCard(zoom, block));
    ++m_tilesMade;
    t->setActionHandlers(driveActionHandlers(m_state));
    DriveContextMenu::attach(m_state, *t);
    const QPointer<DrivesGridView> self(this);
    t->setOnSelect([self](int64_t drive, Qt::KeyboardModifiers modifiers) {
        if (self)
            self->selectDrive(drive, modifiers);
    });
    t->setOnOpen([self](int64_t drive) {
        if (self)
            self->openDrive(drive);
    });
    block->adopt(t);
    m_tiles[id] = t;
    pushFacts(t, id, zoom);
    // With its drive: a view made while its drive is dragged comes dimmed.
    m_reorder->attach(*t);
    return t;
}

// Forgets the tile in every map before its widget goes, so no lookup finds it meanwhile. The
// iterator is invalid afterwards, so callers step on to the next entry beforehand.
void DrivesGridView::dropTile(std::map<int64_t, DriveTileView*>::iterator it)
{
    DriveTileView* t = it->second;
    m_moves.erase(t);
    m_flags.erase(it->first);
    m_pushedRevision.erase(it->first);
    m_tiles.erase(it);
    ++m_tilesDropped;
    // Its own click, menu or drag may be on the stack.
    t->hide();
    if (m_reorder->isDragSource(t)) {
        // The running drag's event loop would delete it before the drag returns to it: it stays
        // (out of any section, which may go meanwhile) until the drag ends.
        t->setParent(m_content);
        m_reorder->releaseAfterDrag(t);
        return;
    }
    t->deleteLater();
}

// Null while the drive has no tile, as for one that has not come near the viewport yet; callers
// have to check.
DriveTileView* DrivesGridView::tile(int64_t id) const
{
    const auto it = m_tiles.find(id);
    return it == m_tiles.end() ? nullptr : it->second;
}

// In the order shown, and empty while the drives stand in the plain block.
std::vector<GroupSection*> DrivesGridView::groupSections() const
{
    std::vector<GroupSection*> out;
    for (const Block& block : m_blocks) {
        if (auto* section = qobject_cast<GroupSection*>(block.widget))
            out.push_back(section);
    }
    return out;
}

// --- events ---

bool DrivesGridView::eventFilter(QObject* watched, QEvent* event)
{
    // A new width can change the columns and cell sizes and needs a relayout; a new height alone
    // only changes which drives are near the viewport.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        const int width = m_scroll->viewport()->width();
        if (width != m_width) {
            m_width = width;
            relayout(std::nullopt);
        } else {
            placeTiles(std::nullopt);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DrivesGridView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window, and
    // leave the setting alone.
    if (!event->spontaneous() && m_settings.text(layoutKey) == QLatin1String("columns"))
        m_settings.setValue(layoutKey, QStringLiteral("grid"));
}

void DrivesGridView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        clearSelection();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DrivesGridView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The viewport and the content do not fill their own background, so this one shows through
    // them.
    painter.fillRect(rect(), ThemeColors::current().bg.resolve(this));
}

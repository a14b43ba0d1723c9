#pragma once

#include "catalog/Drive.h"
#include "ui/browser/QuickLook.h"
#include "ui/kit/ArrowKeys.h"
#include "ui/kit/Motion.h"
#include "ui/kit/TurnUpdate.h"
#include "ui/window/DriveGridGeometry.h"
#include "ui/window/OverviewRules.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

class AppState;
class CommandScrollZoom;
class DriveCard;
class DriveReorder;
class DriveRow;
class DriveTileView;
class GroupSection;
class InsertionLine;
class OverviewEmptyState;
class QScrollArea;
class ScanStatusBar;
class Settings;
class SummaryLine;
class TileBlock;
class UnarchivedBlock;
struct Drive;

// The overview of all archived drives: the volumes not in the archive, then the drives as one grid
// (or list) or one section per group, or the empty state; under it the task list and the summary
// line while drives exist. It owns the multi-selection's anchor and the keys over the drives shown.
//
// It is made anew at each showing and lays its blocks out itself: every card's place follows by
// arithmetic from the width and the zoom, so cards (and rows) are made only as their place comes
// near the viewport, then kept by drive id. It follows the coordinator's signals and brings them
// on screen once per turn of the event loop, in place: cards move, their facts are pushed only
// where they flipped, and only cards of drives that came or went are made or let go (later, never
// while one of their own clicks may be on the stack). A scan's progress report changes nothing
// here.
class DrivesGridView : public QWidget {
    Q_OBJECT
public:
    // `quickLook`: the main window's preview, which Space opens on a connected drive's volume;
    // none: nothing is previewed.
    explicit DrivesGridView(AppState& state, QuickLook* quickLook = nullptr, QWidget* parent = nullptr);
    ~DrivesGridView() override;

    // --- the rules, read from the coordinator, the settings and the width ---
    int columnCount() const;
    OverviewRules::Sections sections() const;
    std::vector<int64_t> orderedDriveIds() const;
    std::set<QString> collapsedKeys() const;
    void toggleCollapsed(bool collapse, const QString& key);
    bool isList() const;

    // --- selection and actions ---
    std::optional<int64_t> anchor() const { return m_anchor; }
    void selectOnly(int64_t id);
    // A click on a drive, with the modifiers it was made with (Ctrl toggles, Shift adds a range).
    void selectDrive(int64_t id, Qt::KeyboardModifiers modifiers);
    // Empties the selection; the anchor stays.
    void clearSelection();
    // Closes the preview and shows the drive's browser, animated.
    void openDrive(int64_t id);
    // The drive's volume for the preview; none while the drive is not connected.
    std::optional<QuickLook::Item> previewItem(const Drive& drive) const;
    // The content hook's handler: true when the key was handled.
    bool handleKey(ArrowKeys::Key key, ArrowKeys& hook);
    // Moves the zoom of the current layout by `step`, within its bounds, into the setting.
    void applyZoom(double step);

    // Brings the changes announced so far on screen now (otherwise on the next turn).
    void refresh();

    // --- parts, for tests and benchmarks ---
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* content() const { return m_content; }
    // The card or row of the drive, when it has been made.
    DriveTileView* tile(int64_t id) const;
    std::vector<GroupSection*> groupSections() const;
    UnarchivedBlock* unarchivedBlock() const { return m_unarchived; }
    OverviewEmptyState* emptyState() const { return m_empty; }
    QWidget* bottomBar() const { return m_bottomBar; }
    ScanStatusBar* statusBar() const { return m_statusBar; }
    SummaryLine* summaryLine() const { return m_summary; }
    ArrowKeys* keys() const { return m_keys; }
    CommandScrollZoom* zoom() const { return m_zoom; }
    DriveReorder* reorder() const { return m_reorder; }
    // Where a dragged section would land.
    InsertionLine* insertionLine() const { return m_insertionLine; }
    // The columns the grid is laid out in now.
    int laidColumns() const { return m_laidColumns; }
    // Cards and rows made and let go so far, and how often the blocks were placed anew.
    int tilesMade() const { return m_tilesMade; }
    int tilesDropped() const { return m_tilesDropped; }
    // How many times a tile was given its drive's facts.
    int factsPushed() const { return m_factsPushed; }
    int relayouts() const { return m_relayouts; }
    // The drive's place in the content, made or not; none when it is not shown.
    std::optional<QRect> tileRect(int64_t id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum Change : unsigned {
        structureChanged = 1,
        flagsChanged = 2,
        selectionChanged = 4,
        unarchivedChanged = 8,
        summaryChanged = 16,
        layoutChanged = 32,
    };
    struct Block {
        OverviewRules::SectionId section;
        TileBlock* widget = nullptr;
        std::vector<int64_t> drives;
        bool collapsed = false;
        DriveGridGeometry geometry;
        // The first item's top-left in the content.
        QPoint gridOrigin;
    };
    // The facts of one drive's tile, as last pushed.
    struct Flags {
        bool connected = false;
        std::optional<Drive::Space> live;
        bool scanning = false;
        bool ejecting = false;
        bool active = false;
        bool selected = false;
        friend bool operator==(const Flags&, const Flags&) = default;
    };

    void schedule(unsigned changes);
    void apply(unsigned changes, const std::optional<Animation>& animation);
    // Gives whether the blocks or their drives changed (else the places stand).
    bool rebuildStructure();
    void updateFlags();
    void updateSelection();
    void relayout(const std::optional<Animation>& animation);
    // Makes, places and shows the tiles near the viewport; hides the others.
    void placeTiles(const std::optional<Animation>& animation);
    // `zoom` is the current layout's scale.
    DriveTileView* makeTile(int64_t id, TileBlock* block, double zoom);
    void dropTile(std::map<int64_t, DriveTileView*>::iterator it);
    void pushFacts(DriveTileView* tile, int64_t id, double zoom);
    bool factsCurrent(const DriveTileView* tile, int64_t id, double zoom) const;
    void moveTile(DriveTileView* tile, const QRect& rect, const std::optional<Animation>& animation);
    int itemHeight(bool list, int width, double scale);
    double scale() const;
    Flags flagsOf(int64_t id) const;
    void syncSelectionScroll();
    // Puts the insertion line midway into the gap on the side of the section the coordinator's
    // insertion point names, or hides it.
    void placeInsertionLine(const std::optional<Animation>& animation);
    void settingChanged(const QString& key);

    AppState& m_state;
    QPointer<QuickLook> m_quickLook;
    Settings& m_settings;
    QScrollArea* m_scroll;
    QWidget* m_content;
    UnarchivedBlock* m_unarchived;
    OverviewEmptyState* m_empty;
    TileBlock* m_plainBlock;
    std::map<QString, GroupSection*> m_sections;
    QWidget* m_bottomBar;
    ScanStatusBar* m_statusBar;
    SummaryLine* m_summary;
    ArrowKeys* m_keys;
    CommandScrollZoom* m_zoom;
    DriveReorder* m_reorder;
    InsertionLine* m_insertionLine;
    DriveCard* m_probeCard;
    DriveRow* m_probeRow;

    std::vector<Block> m_blocks;
    std::map<int64_t, DriveTileView*> m_tiles;
    std::map<int64_t, Flags> m_flags;
    std::map<int64_t, size_t> m_recordIndex;
    // The drives with a scan or a thumbnail job when the flags were last brought up to date.
    std::vector<int64_t> m_scanIds;
    std::vector<int64_t> m_jobIds;
    bool m_flagsCurrent = false;
    std::map<DriveTileView*, QPointer<QVariantAnimation>> m_moves;
    std::set<int64_t> m_selected;
    bool m_tilesAreRows = false;
    std::optional<int64_t> m_anchor;
    int m_width = 800;
    int m_laidColumns = 1;
    unsigned m_pending = 0;
    TurnUpdate m_turn{this, [this] { refresh(); }};
    // Leaving one section and entering the next clears and sets the insertion point in one turn.
    TurnUpdate m_lineTurn{this, [this] { placeInsertionLine(m_lineTurn.take()); }};
    QVariantAnimation m_scrollMotion;
    struct HeightKey {
        bool list;
        int width;
        double scale;
        bool operator==(const HeightKey&) const = default;
    };
    std::optional<std::pair<HeightKey, int>> m_height;

    int m_tilesMade = 0;
    int m_tilesDropped = 0;
    int m_factsPushed = 0;
    // Counts the coordinator's lists of drives seen; a tile's facts are current while its drive's
    // record was pushed from the latest and its scale is the view's.
    uint64_t m_recordsRevision = 0;
    std::map<int64_t, uint64_t> m_pushedRevision;
    int m_relayouts = 0;
};

#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

class AppState;
class DriveTileView;
class QDrag;
class QScrollArea;

// Dragging drives in the overview. Every card and row attached here is a drag source (a left
// press moved the drag distance: the drive, or the selection it belongs to, is dragged with its
// payload and preview), is dimmed while its drive is dragged, and is a drop target that reorders
// the drives live as the pointer enters it and ends the drag on a drop. The coordinator keeps the
// drag: only its drive drags are accepted here, never foreign text or a section.
//
// The drag runs in QDrag::exec's own event loop, and reloads, regroups and live reorders happen
// inside it: the overview keeps the source view alive (releaseAfterDrag) until exec has returned.
class DriveReorder : public QObject {
    Q_OBJECT
public:
    DriveReorder(AppState& state, QScrollArea* scroll, QObject* parent = nullptr);
    ~DriveReorder() override;

    void attach(DriveTileView& tile);

    // The view a running drag started from.
    bool isDragSource(const DriveTileView* tile) const { return tile && m_source == tile; }
    // The overview has let go of the running drag's source: it is deleted once the drag ends.
    void releaseAfterDrag(DriveTileView* tile);

    // Runs the platform's drag; tests stand in for it (a real drag session needs a pointer).
    using DragRunner = std::function<void(QDrag&)>;
    void setDragRunner(DragRunner runner) { m_runner = std::move(runner); }

    // How far an autoscroll tick moves the overview with the pointer at `y` in a viewport of
    // `height`: negative near the top, positive near the bottom, 0 elsewhere.
    static int autoScrollStep(int y, int height);
    // The pointer of the running drive drag is at `global` over a part of the overview that takes
    // the drag itself (a section): the overview scrolls near its edges as over the gaps.
    void followPointer(QPoint global);
    void stopFollowing() { m_autoScroll.stop(); }
    static constexpr int autoScrollMargin = 24;
    // How far the pointer must have moved since the last live reorder before an entry counts.
    static constexpr int slideGuard = 4;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startDrag(DriveTileView& tile);
    void dragStateChanged();
    void setDimmed(DriveTileView& tile, bool dimmed);
    void entered(int64_t target, QPoint global);
    void scrollTick();

    AppState& m_state;
    QPointer<QScrollArea> m_scroll;
    std::set<DriveTileView*> m_tiles;
    std::set<int64_t> m_dragged;
    QPointer<DriveTileView> m_source;
    bool m_releaseSource = false;
    DragRunner m_runner;
    // Where the pointer was at the last live reorder of this drag, and a drive entered too close
    // to it (waiting for the pointer to move on).
    std::optional<QPoint> m_lastReorder;
    std::optional<int64_t> m_waiting;
    uint64_t m_drivesVersion = 0;
    QTimer m_autoScroll;
    int m_scrollStep = 0;
};

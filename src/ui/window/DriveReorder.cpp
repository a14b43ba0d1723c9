/*
 * Runs a drive drag from the press on a tile to its release, with AppState holding the dragged
 * ids. startDrag announces the ids and then blocks in the drag's event loop, so everything else
 * here runs nested inside that call. AppState's signal dims the tiles, while the event filter on
 * tiles and viewport turns drag events into live reorders and edge scrolling. The last reorder
 * point and the waiting drive belong to one drag and are cleared when AppState reports none.
 */
#include "ui/window/DriveReorder.h"

#include "core/AppState.h"
#include "core/DragPayload.h"
#include "ui/window/DragOrigin.h"
#include "ui/window/DragPreview.h"
#include "ui/window/DriveTileView.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>

namespace {

constexpr qreal dimmedOpacity = 0.35;
constexpr int autoScrollIntervalMs = 30;

QPoint globalOf(const QWidget* widget, const QDropEvent* event)
{
    return widget->mapToGlobal(event->position().toPoint());
}

} // namespace

DriveReorder::DriveReorder(AppState& state, QScrollArea* scroll, QObject* parent)
        : QObject(parent), m_state(state), m_scroll(scroll)
{
    connect(&state, &AppState::driveDragChanged, this, &DriveReorder::dragStateChanged);
    // Lets entered() see whether its own call changed the drives, by comparing the count before
    // and after.
    connect(&state, &AppState::drivesChanged, this, [this] { ++m_drivesVersion; });
    m_autoScroll.setInterval(autoScrollIntervalMs);
    connect(&m_autoScroll, &QTimer::timeout, this, &DriveReorder::scrollTick);
    if (m_scroll) {
        // The gaps between the drives take part too: a drag over them scrolls near the edges.
        m_scroll->viewport()->setAcceptDrops(true);
        m_scroll->viewport()->installEventFilter(this);
    }
    // Picks up a drag that is already running when this object is made; tiles attached later are
    // then dimmed in attach().
    dragStateChanged();
}

DriveReorder::~DriveReorder() = default;

void DriveReorder::attach(DriveTileView& tile)
{
    m_tiles.insert(&tile);
    // By the time destroyed is emitted the tile part is gone, so the address serves as a set key
    // and is not dereferenced.
    connect(&tile, &QObject::destroyed, this, [this, t = &tile] { m_tiles.erase(t); });
    tile.setAcceptDrops(true);
    tile.installEventFilter(this);
    const QPointer<DriveReorder> self(this);
    const QPointer<DriveTileView> source(&tile);
    tile.setOnDragStart([self, source](const Drive&) {
        if (self && source)
            self->startDrag(*source);
    });
    if (m_dragged.contains(tile.drive().id))
        setDimmed(tile, true);
}

void DriveReorder::releaseAfterDrag(DriveTileView* tile)
{
    if (isDragSource(tile))
        m_releaseSource = true;
}

// Anything may be destroyed while the drag runs, this object included. Hence the local reference
// to the state, which is still told of the release before `self` is checked, and the guarded
// pointers to source and drag.
void DriveReorder::startDrag(DriveTileView& tile)
{
    AppState& state = m_state;
    const Drive drive = tile.drive();
    const std::vector<int64_t> ids = state.targetDriveIds(drive);
    state.beginDriveDrag(ids);

    auto* data = new QMimeData;
    data->setText(encodeDriveDragPayload(ids));
    DragOrigin::mark(*data);
    const QPointer<QDrag> drag(new QDrag(&tile));
    drag->setMimeData(data);
    const qreal ratio =
        tile.window()->windowHandle() ? tile.window()->windowHandle()->devicePixelRatio() : tile.devicePixelRatioF();
    const QPixmap preview = DragPreview::render(drive, int(ids.size()), tile.connected(), ratio, tile.palette());
    drag->setPixmap(preview);
    const qreal side = DragPreview::iconSize + 2 * DragPreview::padding;
    drag->setHotSpot(QPoint(int(side / 2), int(side / 2)));

    m_source = &tile;
    m_releaseSource = false;
    const QPointer<DriveReorder> self(this);
    const QPointer<DriveTileView> source(&tile);
    if (m_runner)
        m_runner(*drag);
    else
        drag->exec(Qt::MoveAction);
    // The mouse cannot be read during the drag: its end is checked from its release on.
    state.driveDragReleased();
    if (!self)
        return;
    m_source = nullptr;
    m_autoScroll.stop();
    // The drag is a child of the source tile, so deleting the tile takes the drag with it. If the
    // tile stays, the drag is deleted by itself.
    if (source && m_releaseSource)
        source->deleteLater();
    else if (drag)
        drag->deleteLater();
    m_releaseSource = false;
}

void DriveReorder::dragStateChanged()
{
    std::set<int64_t> dragged;
    if (const auto& ids = m_state.driveDrag())
        dragged.insert(ids->begin(), ids->end());
    else {
        m_lastReorder.reset();
        m_waiting.reset();
        m_autoScroll.stop();
    }
    // An unchanged set leaves the tiles alone, which saves repaints when the signal repeats.
    if (dragged == m_dragged)
        return;
    m_dragged = std::move(dragged);
    for (DriveTileView* tile : m_tiles)
        setDimmed(*tile, m_dragged.contains(tile->drive().id));
}

void DriveReorder::setDimmed(DriveTileView& tile, bool dimmed)
{
    // Only dragged views carry an effect: an effect on each of hundreds would slow every paint.
    const bool has = qobject_cast<QGraphicsOpacityEffect*>(tile.graphicsEffect()) != nullptr;
    // The effect's presence is the record of being dimmed; no separate flag has to be kept in
    // step.
    if (dimmed == has)
        return;
    if (dimmed) {
        auto* effect = new QGraphicsOpacityEffect(&tile);
        effect->setOpacity(dimmedOpacity);
        tile.setGraphicsEffect(effect);
    } else {
        tile.setGraphicsEffect(nullptr);
    }
    // The shadow beneath is the block's to paint, and reaches past the view.
    if (QWidget* block = tile.parentWidget())
        block->update();
}

// With a guard of 4, a pointer moved by (2, 1) since the last reorder has distance 3 and the
// target waits; at (2, 2) the distance is 4 and the entry counts.
void DriveReorder::entered(int64_t target, QPoint global)
{
    // After a live reorder the views slide under a pointer that may not move: an entry caused by
    // that slide alone would move the drives back. It counts once the pointer has moved on.
    if (m_lastReorder && (global - *m_lastReorder).manhattanLength() < slideGuard) {
        m_waiting = target;
        return;
    }
    m_waiting.reset();
    const uint64_t before = m_drivesVersion;
    m_state.dragEnteredDrive(target);
    // An entry that reordered nothing leaves the guard point as it was, so the next tile is not
    // held back.
    if (m_drivesVersion != before)
        m_lastReorder = global;
}

// For a height of 400, y = 0 gives -24, y = 10 gives -14 and y = 23 is raised from -1 to -2; at
// the bottom, y = 376 gives 2 and y = 399 gives 24. A viewport of 48 or less has no room between
// the two margins and does not scroll.
int DriveReorder::autoScrollStep(int y, int height)
{
    if (height <= 2 * autoScrollMargin)
        return 0;
    if (y < autoScrollMargin)
        return -std::clamp(autoScrollMargin - y, 2, autoScrollMargin);
    if (y >= height - autoScrollMargin)
        return std::clamp(y - (height - autoScrollMargin) + 1, 2, autoScrollMargin);
    return 0;
}

void DriveReorder::followPointer(QPoint global)
{
    if (!m_scroll)
        return;
    const QWidget* viewport = m_scroll->viewport();
    const QPoint at = viewport->mapFromGlobal(global);
    // A pointer beside the viewport stops the scrolling, but one above or below it scrolls at the
    // full step of 24.
    m_scrollStep = at.x() >= 0 && at.x() < viewport->width() ? autoScrollStep(at.y(), viewport->height()) : 0;
    // A running timer is left alone, because start() would begin its interval anew and a stream of
    // moves could hold off the tick.
    if (m_scrollStep == 0)
        m_autoScroll.stop();
    else if (!m_autoScroll.isActive())
        m_autoScroll.start();
}

void DriveReorder::scrollTick()
{
    if (!m_scroll || m_scrollStep == 0 || !m_state.driveDrag()) {
        m_autoScroll.stop();
        return;
    }
    QScrollBar* bar = m_scroll->verticalScrollBar();
    bar->setValue(bar->value() + m_scrollStep);
}

// Returning true keeps handled drag events from the widget's own handlers; leave events and all
// other types pass on.
bool DriveReorder::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* tile = qobject_cast<DriveTileView*>(watched);
    if (type == QEvent::DragLeave) {
        if (tile && m_waiting == tile->drive().id)
            m_waiting.reset();
        // Leaving a tile keeps the scrolling alive across gaps. Leaving the viewport for a tile
        // stops it until that tile's enter event calls followPointer() again.
        if (!tile)
            m_autoScroll.stop();
        return false;
    }
    // Enter and move events derive from QDropEvent, but a leave event does not, so it has to be
    // dealt with before this cast.
    auto* drop = static_cast<QDropEvent*>(event);
    // Only this program's drive drags: foreign text and section drags are refused.
    if (!m_state.driveDrag() || !widget) {
        drop->ignore();
        return true;
    }
    const QPoint global = globalOf(widget, drop);
    drop->setDropAction(Qt::MoveAction);
    if (!tile) {
        // Over the gaps: nothing to drop on, but the edges scroll; a release here is left to the
        // coordinator's end check.
        if (type == QEvent::Drop) {
            drop->ignore();
        } else {
            drop->accept();
            followPointer(global);
        }
        return true;
    }
    drop->accept();
    const int64_t id = tile->drive().id;
    switch (type) {
    case QEvent::DragEnter:
        followPointer(global);
        entered(id, global);
        break;
    case QEvent::DragMove:
        followPointer(global);
        // Moves retry an entry that the slide guard held back; over any other tile they just
        // update the scrolling.
        if (m_waiting == id)
            entered(id, global);
        break;
    case QEvent::Drop:
        m_autoScroll.stop();
        // No drive is moved on the drop, as the entries along the way have already set the order.
        m_state.endDriveDrag();
        break;
    default:
        break;
    }
    return true;
}

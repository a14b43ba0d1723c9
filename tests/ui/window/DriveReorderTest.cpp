/*
 * Drags drives over the overview's tiles and checks the order that is shown, the order that is
 * stored and the life of the dragged tile. No platform drag runs: a runner handed to the reorder
 * object takes its place, and the test sends enter, move, leave and drop events to the tiles
 * itself. Entering a tile rearranges the state at once, while the database changes only on a drop
 * or when the delayed end check fires. Tests call settle() after a change so that tile positions
 * are current before they are used. Scroll steps and the preview picture are checked without the
 * fixture.
 */
#include "ui/window/DriveReorder.h"

#include "OverviewFixture.h"
#include "core/AppState.h"
#include "core/DragPayload.h"
#include "ui/window/DragPreview.h"
#include "ui/window/DriveTileView.h"
#include "ui/window/GroupSection.h"

#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// What a drop target answered to one drag event.
struct Answer {
    bool accepted;
    // Events are sent with CopyAction set, so a MoveAction found here was put there by the target.
    Qt::DropAction action;
};

// Takes a global point, because tiles slide during a drag: the same pointer position then falls on
// a different local point. The enter and move events derive from QDropEvent, so one pointer type
// holds all three. A type other than enter or move is built as a drop.
Answer sendDrag(QWidget* target, QEvent::Type type, QPoint global, const QMimeData& data)
{
    const QPointF at = target->mapFromGlobal(global);
    std::unique_ptr<QDropEvent> event;
    if (type == QEvent::DragEnter)
        event = std::make_unique<QDragEnterEvent>(at.toPoint(), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton,
                                                  Qt::NoModifier);
    else if (type == QEvent::DragMove)
        event = std::make_unique<QDragMoveEvent>(at.toPoint(), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton,
                                                 Qt::NoModifier);
    else
        event =
            std::make_unique<QDropEvent>(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Starts the event from the opposite of the expected answer, not accepted and with the copy
    // action, so a target that does nothing can't look like one that agreed.
    event->setDropAction(Qt::CopyAction);
    event->ignore();
    QApplication::sendEvent(target, event.get());
    return {event->isAccepted(), event->dropAction()};
}

class DriveReorderTest : public OverviewFixture {
protected:
    // A position here is the index in ids, fixed when the drives were made, and not the current
    // place in the list. tileOf(0) follows the first drive wherever it has moved.
    DriveTileView* tileOf(int position) const { return view->tile(ids[size_t(position)]); }
    QPoint centreOf(int position) const
    {
        DriveTileView* t = tileOf(position);
        // Uses the geometry of the moment, so a point taken before a reorder has settled is out of
        // date afterwards.
        return t->mapToGlobal(t->rect().center());
    }
    std::vector<int64_t> order() const
    {
        std::vector<int64_t> out;
        for (const Drive& d : state->drives())
            out.push_back(d.id);
        return out;
    }
    // Turns positions into ids for comparison with order() and storedOrder(): at({1, 0, 2}) is the
    // list with its first two drives swapped.
    std::vector<int64_t> at(std::initializer_list<int> positions) const
    {
        std::vector<int64_t> out;
        for (const int p : positions)
            out.push_back(ids[size_t(p)]);
        return out;
    }
    std::vector<int64_t> storedOrder() const
    {
        std::vector<int64_t> out;
        for (const Drive& d : m_db->drives())
            out.push_back(d.id);
        return out;
    }
    static bool dimmed(const DriveTileView* t)
    {
        // The cast gives null both for no effect and for one of another kind, so either counts as
        // not dimmed.
        const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(t->graphicsEffect());
        return effect && qFuzzyCompare(effect->opacity(), 0.35);
    }
    // Presses on the drive's view and moves the drag distance; `during` runs as the platform's drag.
    void dragFrom(int position, std::function<void(QDrag&)> during)
    {
        // The runner has to be in place before the gesture, because the drag starts inside
        // pressAndMoveToDrag(). It runs to its end before dragFrom() returns, so it may capture
        // the test's locals by reference.
        view->reorder()->setDragRunner(std::move(during));
        DriveTileView* t = tileOf(position);
        const QPoint start = t->rect().center();
        pressAndMoveToDrag(t, start);
    }
};

TEST_F(DriveReorderTest, OnlyTheProgramsDriveDragsAreAccepted)
{
    startWith(3);
    show();
    QMimeData foreign;
    foreign.setText(QStringLiteral("hello"));
    QMimeData payload;
    payload.setText(encodeDriveDragPayload({ids[0]}));
    QMimeData section;
    section.setText(encodeGroupDragPayload(std::nullopt));
    const QPoint target = centreOf(1);

    // No drag has been started in the state, so even a well-formed drive payload is refused. The
    // text alone never makes a drag the program's own.
    for (const QMimeData* data : {&foreign, &payload, &section}) {
        SCOPED_TRACE(data->text().toStdString());
        EXPECT_FALSE(sendDrag(tileOf(1), QEvent::DragEnter, target, *data).accepted);
        EXPECT_FALSE(sendDrag(tileOf(1), QEvent::Drop, target, *data).accepted);
    }
    // A running section drag doesn't open the tiles either; they take part in drive drags only.
    state->beginSectionDrag(std::nullopt);
    EXPECT_FALSE(sendDrag(tileOf(1), QEvent::DragEnter, target, section).accepted);
    EXPECT_EQ(order(), at({0, 1, 2}));

    // During a drive drag even a text without the payload is the drag: the payload is never read.
    state->beginDriveDrag({ids[0]});
    const Answer entered = sendDrag(tileOf(1), QEvent::DragEnter, target, foreign);
    EXPECT_TRUE(entered.accepted);
    EXPECT_EQ(entered.action, Qt::MoveAction);
    const Answer moved = sendDrag(tileOf(1), QEvent::DragMove, target + QPoint(1, 0), foreign);
    EXPECT_TRUE(moved.accepted);
    EXPECT_EQ(moved.action, Qt::MoveAction);
    // Drive 0 came from above, so entering drive 1 puts it right after that one.
    EXPECT_EQ(order(), at({1, 0, 2}));
}

TEST_F(DriveReorderTest, ViewsOfDraggedDrivesAreDimmedOnlyWhileTheyAreDragged)
{
    // Enough drives that the last lies far outside a window 400 pixels high and gets no tile until
    // the view scrolls down to it.
    startWith(40);
    const int64_t near = state->drives()[1].id;
    const int64_t far = state->drives().back().id;
    // Begun before show(), so the tiles are created with the drag already running and have to pick
    // up the dimming themselves.
    state->beginDriveDrag({near, far});
    show(800, 400);
    // Made while the drag runs.
    ASSERT_NE(view->tile(near), nullptr);
    EXPECT_TRUE(dimmed(view->tile(near)));
    EXPECT_EQ(view->tile(state->drives()[0].id)->graphicsEffect(), nullptr);
    // Made later, as the overview scrolls to it.
    EXPECT_EQ(view->tile(far), nullptr);
    QScrollBar* bar = view->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    ASSERT_NE(view->tile(far), nullptr);
    EXPECT_TRUE(dimmed(view->tile(far)));
    state->endDriveDrag();
    // The effect is taken off altogether, not merely set back to full opacity.
    EXPECT_EQ(view->tile(near)->graphicsEffect(), nullptr);
    EXPECT_EQ(view->tile(far)->graphicsEffect(), nullptr);
}

TEST_F(DriveReorderTest, ADragReordersLiveAndADropStoresOnce)
{
    startWith(5);
    show(1200, 600);
    QSignalSpy dragState(state.get(), &AppState::driveDragChanged);
    bool ran = false;
    dragFrom(0, [&](QDrag& drag) {
        ran = true;
        // Checked inside the runner, because the QDrag and its data are meant for use during the
        // drag.
        EXPECT_EQ(drag.mimeData()->text(), encodeDriveDragPayload({ids[0]}));
        EXPECT_EQ(state->driveDrag(), std::optional(at({0})));
        EXPECT_TRUE(dimmed(tileOf(0)));
        EXPECT_FALSE(dimmed(tileOf(1)));
        // Onto the drive at 3: right after it.
        const QPoint first = centreOf(3);
        sendDrag(tileOf(3), QEvent::DragEnter, first, *drag.mimeData());
        // Going down, the drive lands after the one entered: taking 0 out of 0 1 2 3 4 and putting
        // it behind 3 gives 1 2 3 0 4.
        EXPECT_EQ(order(), at({1, 2, 3, 0, 4}));
        settle();
        // Back up onto the drive now at 1: right before it.
        const QPoint second = centreOf(2);
        // The pointer has to be at a new point, since an entry under a still pointer is ignored.
        ASSERT_NE(second, first);
        sendDrag(tileOf(2), QEvent::DragEnter, second, *drag.mimeData());
        // Going up, it lands before the one entered: 0 leaves its place behind 3 and goes in front
        // of 2. The database still has the old order, as the next check shows.
        EXPECT_EQ(order(), at({1, 0, 2, 3, 4}));
        EXPECT_EQ(storedOrder(), at({0, 1, 2, 3, 4}));
        settle();
        // The drop stores the order and ends the drag.
        EXPECT_TRUE(sendDrag(tileOf(2), QEvent::Drop, centreOf(2), *drag.mimeData()).accepted);
        EXPECT_FALSE(state->driveDrag().has_value());
    });
    ASSERT_TRUE(ran);
    // Lets the delayed end check come due after the drop has already ended the drag. It must
    // neither store another order nor announce a second end.
    m_scheduler.fireAfter(AppState::driveDragEndDelayMs);
    settle();
    EXPECT_EQ(storedOrder(), at({1, 0, 2, 3, 4}));
    EXPECT_EQ(order(), at({1, 0, 2, 3, 4}));
    // Begun once, ended once.
    EXPECT_EQ(dragState.count(), 2);
    EXPECT_FALSE(dimmed(tileOf(0)));
    EXPECT_EQ(tileOf(0)->graphicsEffect(), nullptr);
}

TEST_F(DriveReorderTest, EnteringAnotherGroupsDriveRegroupsLiveAndNoChangePublishesNothing)
{
    startWith(4);
    const int64_t films = group("Films", {2, 3});
    reload();
    show();
    state->setSelectedDrives({ids[0], ids[1]});
    settle();
    dragFrom(1, [&](QDrag& drag) {
        // The selection is dragged, in list order.
        EXPECT_EQ(state->driveDrag(), std::optional(at({0, 1})));
        EXPECT_TRUE(dimmed(tileOf(0)));
        const QPoint pointer = centreOf(3);
        sendDrag(tileOf(3), QEvent::DragEnter, pointer, *drag.mimeData());
        // Both drives land behind drive 3 with their own order kept, and take over its group.
        EXPECT_EQ(order(), at({2, 3, 0, 1}));
        EXPECT_EQ(state->drive(ids[0])->groupId, films);
        EXPECT_EQ(state->drive(ids[1])->groupId, films);
        settle();
        // Entries that change nothing tell nothing: the same drive again under the still pointer,
        // and a dragged drive.
        QSignalSpy shown(state.get(), &AppState::drivesChanged);
        QDragLeaveEvent leave;
        QApplication::sendEvent(tileOf(3), &leave);
        sendDrag(tileOf(3), QEvent::DragEnter, pointer, *drag.mimeData());
        // The offset of 30 pixels makes this a moved pointer, so the entry is ignored because
        // drive 0 is itself being dragged, not because the pointer stood still.
        sendDrag(tileOf(0), QEvent::DragEnter, centreOf(0) + QPoint(30, 0), *drag.mimeData());
        EXPECT_EQ(shown.count(), 0);
        EXPECT_EQ(order(), at({2, 3, 0, 1}));
        EXPECT_TRUE(state->driveDragMoved());
    });
    // Released away from any target: the end check stores the live grouping.
    EXPECT_TRUE(state->driveDrag().has_value());
    m_scheduler.fireAfter(AppState::driveDragEndDelayMs);
    settle();
    EXPECT_FALSE(state->driveDrag().has_value());
    EXPECT_EQ(m_db->drives().size(), 4u);
    for (const Drive& d : m_db->drives())
        EXPECT_EQ(d.groupId, films);
}

TEST_F(DriveReorderTest, ASlideUnderAStillPointerMovesNothingBack)
{
    startWith(4);
    show(1200, 600);
    dragFrom(0, [&](QDrag& drag) {
        const QPoint pointer = centreOf(1);
        sendDrag(tileOf(1), QEvent::DragEnter, pointer, *drag.mimeData());
        EXPECT_EQ(order(), at({1, 0, 2, 3}));
        settle();
        // Drive 0 slid under the pointer, which has not moved: its entry changes nothing, and
        // neither does the drive that slid away being entered at that point.
        sendDrag(tileOf(0), QEvent::DragEnter, pointer, *drag.mimeData());
        // One pixel is within the slide guard, so it doesn't count as the pointer having moved on.
        sendDrag(tileOf(1), QEvent::DragEnter, pointer + QPoint(1, 0), *drag.mimeData());
        EXPECT_EQ(order(), at({1, 0, 2, 3}));
        // Once the pointer moves on over a drive it entered, the entry counts.
        sendDrag(tileOf(1), QEvent::DragMove, pointer + QPoint(DriveReorder::slideGuard + 2, 0), *drag.mimeData());
        EXPECT_EQ(order(), at({0, 1, 2, 3}));
        state->endDriveDrag();
    });
}

TEST_F(DriveReorderTest, TheDragsSourceOutlivesItsDriveUntilTheDragEnds)
{
    startWith(3);
    show();
    QPointer<DriveTileView> source = tileOf(1);
    const int64_t gone = ids[1];
    dragFrom(1, [&](QDrag& drag) {
        // Removes the row behind the state's back; the reload then drops the drive while its tile
        // is still the source of the drag.
        m_db->sync([&] { m_db->connection().exec("DELETE FROM drives WHERE id=" + std::to_string(gone)); });
        state->reloadDrives();
        settle();
        view->refresh();
        EXPECT_EQ(view->tile(gone), nullptr);
        // Deletions that come due inside the drag's loop leave it alone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(source);
        EXPECT_FALSE(source->isVisible());
        // A list switch lets every card go; the other cards do, the source waits.
        m_settings->setValue(QStringLiteral("drivesLayout"), QStringLiteral("list"));
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(source);
        // The drag still refers to the same tile, which is why it is hidden and kept instead of
        // deleted.
        EXPECT_EQ(drag.source(), source.data());
    });
    EXPECT_TRUE(source);
    // After the drag the tile is only queued for deletion, so it still exists until these events
    // are sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(source);
    m_scheduler.fireAfter(AppState::driveDragEndDelayMs);
    EXPECT_FALSE(state->driveDrag().has_value());
}

TEST(DriveReorderScroll, TheEdgesOfTheOverviewScrollADrag)
{
    // The band at each edge is 24 pixels deep and the step grows towards the edge: at y = 23 it is
    // -2, at 0 it is -24, and beyond the edge it stays there. At the bottom of 600, y = 575 gives
    // 0 and 576 gives 2. In a height of 40 the two bands would overlap, and y = 10 gives no step.
    const struct {
        int y, height, step;
    } cases[] = {
        {300, 600, 0}, {24, 600, 0},  {23, 600, -2},  {0, 600, -24},  {-10, 600, -24},
        {575, 600, 0}, {576, 600, 2}, {599, 600, 24}, {700, 600, 24}, {10, 40, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << " of " << c.height);
        EXPECT_EQ(DriveReorder::autoScrollStep(c.y, c.height), c.step);
    }
}

TEST(DragPreviewTest, TheCountShowsFromTwoDrives)
{
    Drive drive;
    drive.id = 1;
    EXPECT_TRUE(DragPreview::badgeRect(1).isEmpty());
    EXPECT_FALSE(DragPreview::badgeRect(2).isEmpty());
    for (const qreal ratio : {1.0, 2.0}) {
        for (const int count : {1, 2, 12}) {
            SCOPED_TRACE(testing::Message() << count << " drives at " << ratio);
            // The capsule's fill above its digits.
            const QRectF capsule = DragPreview::badgeRect(std::max(count, 2));
            const QPointF fill(capsule.center().x(), capsule.top() + 1.5);
            const QPixmap preview = DragPreview::render(drive, count, true, ratio, QPalette());
            EXPECT_EQ(preview.width(), int(64 * ratio));
            EXPECT_DOUBLE_EQ(preview.devicePixelRatio(), ratio);
            const QImage image = preview.toImage();
            // The rectangle is in logical units while the image counts device pixels, so the point
            // is scaled: at ratio 2 both coordinates double.
            const QColor at = image.pixelColor((fill * ratio).toPoint());
            // Bounds instead of one exact colour leave room for small differences in drawing, but
            // full opacity is required, so a blended edge doesn't pass.
            const bool red = at.red() > 220 && at.green() < 40 && at.blue() < 40 && at.alpha() == 255;
            EXPECT_EQ(red, count >= 2);
        }
    }
}

} // namespace

#include "ui/window/GroupSection.h"

#include "OverviewFixture.h"
#include "core/AppState.h"
#include "core/DragPayload.h"
#include "ui/window/DragOrigin.h"
#include "ui/window/DriveReorder.h"
#include "ui/window/DriveTileView.h"
#include "ui/window/InsertionLine.h"

#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using SectionId = std::optional<int64_t>;

// What a section answered to one drag event.
struct SectionAnswer {
    bool accepted;
    Qt::DropAction action;
};

// Sends a drag event at `at` in the section's own rectangle (its top-left is 0, 0). The
// application delivers moves, leaves and drops to the widget that accepted the drag's entry.
SectionAnswer sendSectionDrag(GroupSection* section, QEvent::Type type, QPoint at, const QMimeData& data,
                Qt::DropActions offered = Qt::MoveAction | Qt::CopyAction)
{
    const QPoint pos = at + section->sectionRect().topLeft();
    std::unique_ptr<QDropEvent> event;
    if (type == QEvent::DragEnter)
        event = std::make_unique<QDragEnterEvent>(pos, offered, &data, Qt::LeftButton, Qt::NoModifier);
    else if (type == QEvent::DragMove)
        event = std::make_unique<QDragMoveEvent>(pos, offered, &data, Qt::LeftButton, Qt::NoModifier);
    else
        event = std::make_unique<QDropEvent>(QPointF(pos), offered, &data, Qt::LeftButton, Qt::NoModifier);
    event->ignore();
    QApplication::sendEvent(section, event.get());
    return {event->isAccepted(), event->dropAction()};
}

void leave(GroupSection* section)
{
    QDragLeaveEvent event;
    QApplication::sendEvent(section, &event);
}

class SectionDragTest : public OverviewFixture {
protected:
    // Sections [a, b, main], one drive each: Disk1 in a, Disk2 in b, Disk3 in main.
    void startWithSections()
    {
        startWith(3);
        a = group("A", {0});
        b = group("B", {1});
        reload();
        show(800, 900);
        ASSERT_EQ(state->sections(), (std::vector<SectionId>{a, b, std::nullopt}));
    }
    GroupSection* section(SectionId id) const
    {
        for (GroupSection* s : view->groupSections()) {
            if (s->section() == id)
                return s;
        }
        return nullptr;
    }
    static QPoint upperHalf(const GroupSection* s)
    {
        return {s->sectionRect().width() / 2, s->sectionRect().height() / 4};
    }
    static QPoint lowerHalf(const GroupSection* s)
    {
        return {s->sectionRect().width() / 2, s->sectionRect().height() * 3 / 4};
    }
    static bool dimmed(const QWidget* w)
    {
        const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
        return effect && qFuzzyCompare(effect->opacity(), GroupSection::draggedOpacity);
    }
    // Presses on the section's name and moves the drag distance; `during` runs as the platform's
    // drag.
    void dragSection(SectionId id, std::function<void(QDrag&)> during)
    {
        GroupSection* s = section(id);
        ASSERT_NE(s, nullptr);
        s->setDragRunner(std::move(during));
        QLabel* name = s->header();
        const QPoint start(4, name->height() / 2);
        pressAndMoveToDrag(name, start);
        QTest::mouseRelease(name, Qt::LeftButton, {}, start);
    }
    std::vector<std::string> namesIn(SectionId id) const
    {
        std::vector<std::string> out;
        for (const Drive& d : state->drivesInSection(id))
            out.push_back(d.name);
        return out;
    }

    int64_t a = 0, b = 0;
};

TEST_F(SectionDragTest, MainOverBShowsTheLineOnlyWhereItWouldMoveAndTheDropMovesIt)
{
    startWithSections();
    GroupSection* sa = section(a);
    GroupSection* sb = section(b);
    GroupSection* smain = section(std::nullopt);
    InsertionLine* line = view->insertionLine();
    EXPECT_TRUE(line->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Where the order is changed, and with which animation.
    std::vector<std::optional<Animation>> changes;
    QObject::connect(state.get(), &AppState::mainGroupIndexChanged, view,
                     [&] { changes.push_back(AnimatedChange::current()); });
    bool ran = false;

    dragSection(std::nullopt, [&](QDrag& drag) {
        ran = true;
        const QMimeData& data = *drag.mimeData();
        EXPECT_EQ(data.text(), QStringLiteral("cairnkeeper-group:main"));
        EXPECT_EQ(state->sectionDrag(), std::optional(SectionDrag{std::nullopt}));
        EXPECT_TRUE(dimmed(smain));
        EXPECT_FALSE(dimmed(sa));
        EXPECT_FALSE(dimmed(sb));
        // The drag image is drawn for the window's screen.
        EXPECT_EQ(drag.pixmap().devicePixelRatio(), smain->window()->windowHandle()->devicePixelRatio());

        // Over the lower half of B main would stay where it is: no line.
        EXPECT_TRUE(sendSectionDrag(sb, QEvent::DragEnter, lowerHalf(sb), data).accepted);
        const SectionAnswer lower = sendSectionDrag(sb, QEvent::DragMove, lowerHalf(sb), data);
        EXPECT_TRUE(lower.accepted);
        EXPECT_EQ(lower.action, Qt::MoveAction);
        EXPECT_EQ(state->sectionDropTarget(), std::nullopt);
        settle();
        EXPECT_FALSE(line->isVisible());
        EXPECT_FALSE(sb->targeted());

        // Over its upper half: the line at B's top, midway into the gap above it.
        QSignalSpy written(state.get(), &AppState::sectionDropTargetChanged);
        sendSectionDrag(sb, QEvent::DragMove, upperHalf(sb), data);
        sendSectionDrag(sb, QEvent::DragMove, upperHalf(sb) + QPoint(3, 1), data);
        EXPECT_EQ(state->sectionDropTarget(), std::optional(SectionDropTarget{b, false}));
        // Written once, as it changed.
        EXPECT_EQ(written.count(), 1);
        settle();
        ASSERT_TRUE(line->isVisible());
        const QRect top = sb->geometry().marginsRemoved(TileBlock::reach());
        EXPECT_EQ(line->geometry().top(), top.top() - 13 - InsertionLine::ring / 2);
        EXPECT_EQ(line->geometry().left(), top.left() - 4);
        EXPECT_EQ(line->geometry().right(), top.right() + 4);
        EXPECT_FALSE(sb->targeted());

        const SectionAnswer dropped = sendSectionDrag(sb, QEvent::Drop, upperHalf(sb), data);
        EXPECT_TRUE(dropped.accepted);
        EXPECT_EQ(state->sectionDrag(), std::nullopt);
        EXPECT_EQ(state->sectionDropTarget(), std::nullopt);
    });
    ASSERT_TRUE(ran);
    settle();
    EXPECT_EQ(state->sections(), (std::vector<SectionId>{a, std::nullopt, b}));
    ASSERT_EQ(changes.size(), 1u);
    ASSERT_TRUE(changes.front().has_value());
    EXPECT_EQ(changes.front()->durationMs, Theme::ease().durationMs);
    EXPECT_FALSE(line->isVisible());
    EXPECT_FALSE(dimmed(smain));
    EXPECT_EQ(smain->graphicsEffect(), nullptr);
    // The release was told: its end check finds the drag already over.
    m_scheduler.fireAfter(AppState::sectionDragEndDelayMs);
    EXPECT_EQ(state->sectionDrag(), std::nullopt);
}

TEST_F(SectionDragTest, ADropOnASectionWithoutTheLineMovesNothingAndEndsTheDrag)
{
    startWithSections();
    GroupSection* sa = section(a);
    GroupSection* sb = section(b);
    bool ran = false;
    dragSection(std::nullopt, [&](QDrag& drag) {
        ran = true;
        const QMimeData& data = *drag.mimeData();
        // The line at A's top (main would go first) ...
        sendSectionDrag(sa, QEvent::DragEnter, upperHalf(sa), data);
        EXPECT_EQ(state->sectionDropTarget(), std::optional(SectionDropTarget{a, false}));
        leave(sa);
        EXPECT_EQ(state->sectionDropTarget(), std::nullopt);
        // ... then B's lower half, where nothing would move, takes the drop.
        sendSectionDrag(sb, QEvent::DragEnter, lowerHalf(sb), data);
        const SectionAnswer dropped = sendSectionDrag(sb, QEvent::Drop, lowerHalf(sb), data);
        EXPECT_FALSE(dropped.accepted);
        EXPECT_EQ(state->sectionDrag(), std::nullopt);
        EXPECT_EQ(state->sectionDropTarget(), std::nullopt);
    });
    ASSERT_TRUE(ran);
    settle();
    EXPECT_EQ(state->sections(), (std::vector<SectionId>{a, b, std::nullopt}));
    EXPECT_FALSE(view->insertionLine()->isVisible());
}

TEST_F(SectionDragTest, LeavingClearsTheInsertionPointOnlyWhenItIsThere)
{
    startWithSections();
    GroupSection* sa = section(a);
    GroupSection* sb = section(b);
    state->beginSectionDrag(std::nullopt);
    QMimeData data;
    data.setText(encodeGroupDragPayload(std::nullopt));
    // A drag held by this program (Qt names the source of a real one).
    DragOrigin::mark(data);

    // Over main itself nothing would move. Leaving it keeps an insertion point that is not at it
    // (as when the next section's entry is told before this one's exit).
    GroupSection* smain = section(std::nullopt);
    ASSERT_TRUE(sendSectionDrag(smain, QEvent::DragEnter, upperHalf(smain), data).accepted);
    EXPECT_EQ(state->sectionDropTarget(), std::nullopt);
    state->setSectionDropTarget(SectionDropTarget{b, false});
    leave(smain);
    EXPECT_EQ(state->sectionDropTarget(), std::optional(SectionDropTarget{b, false}));
    // Leaving B, which holds it, clears it.
    ASSERT_TRUE(sendSectionDrag(sb, QEvent::DragEnter, upperHalf(sb), data).accepted);
    EXPECT_EQ(state->sectionDropTarget(), std::optional(SectionDropTarget{b, false}));
    leave(sb);
    EXPECT_EQ(state->sectionDropTarget(), std::nullopt);

    // Between sections (the room kept for shadows) is not on the section: the point goes.
    sendSectionDrag(sb, QEvent::DragEnter, upperHalf(sb), data);
    ASSERT_EQ(state->sectionDropTarget(), std::optional(SectionDropTarget{b, false}));
    const SectionAnswer between = sendSectionDrag(sb, QEvent::DragMove, QPoint(upperHalf(sb).x(), -4), data);
    EXPECT_FALSE(between.accepted);
    EXPECT_EQ(state->sectionDropTarget(), std::nullopt);
    leave(sb);

    // A cancelled drag ends at the coordinator's check after its release.
    sa->setDragRunner([](QDrag&) {});
    sa->beginDrag();
    EXPECT_EQ(state->sectionDrag(), std::optional(SectionDrag{a}));
    EXPECT_TRUE(dimmed(sa));
    m_scheduler.fireAfter(AppState::sectionDragEndDelayMs);
    EXPECT_EQ(state->sectionDrag(), std::nullopt);
    EXPECT_FALSE(dimmed(sa));
    EXPECT_EQ(state->sections(), (std::vector<SectionId>{a, b, std::nullopt}));
}

TEST_F(SectionDragTest, ASectionThatGoesDuringItsOwnDragLastsUntilTheDragEnds)
{
    startWithSections();
    const QPointer<GroupSection> sa = section(a);
    bool ran = false;
    dragSection(a, [&](QDrag&) {
        ran = true;
        state->deleteGroup(a);
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Out of the overview, yet its drag is still on the stack.
        ASSERT_FALSE(sa.isNull());
        EXPECT_FALSE(sa->isVisible());
        EXPECT_EQ(view->groupSections().size(), 2u);
    });
    ASSERT_TRUE(ran);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sa.isNull());
    m_scheduler.fireAfter(AppState::sectionDragEndDelayMs);
    EXPECT_EQ(state->sectionDrag(), std::nullopt);
}

TEST_F(SectionDragTest, ADriveDragOverASectionTargetsItWithoutALineAndItsDropMovesTheDrives)
{
    startWithSections();
    GroupSection* sb = section(b);
    GroupSection* smain = section(std::nullopt);
    view->reorder()->setDragRunner([&](QDrag& drag) {
        const QMimeData& data = *drag.mimeData();
        ASSERT_EQ(state->driveDrag(), std::optional(std::vector<int64_t>{ids[0]}));
        const SectionAnswer entered = sendSectionDrag(sb, QEvent::DragEnter, upperHalf(sb), data);
        EXPECT_TRUE(entered.accepted);
        EXPECT_EQ(entered.action, Qt::MoveAction);
        EXPECT_TRUE(sb->targeted());
        EXPECT_FALSE(smain->targeted());
        EXPECT_EQ(state->sectionDropTarget(), std::nullopt);
        settle();
        EXPECT_FALSE(view->insertionLine()->isVisible());
        leave(sb);
        EXPECT_FALSE(sb->targeted());
        sendSectionDrag(sb, QEvent::DragEnter, lowerHalf(sb), data);
        EXPECT_TRUE(sb->targeted());
        EXPECT_TRUE(sendSectionDrag(sb, QEvent::Drop, lowerHalf(sb), data).accepted);
        EXPECT_FALSE(sb->targeted());
        EXPECT_EQ(state->driveDrag(), std::nullopt);
    });
    DriveTileView* disk1 = view->tile(ids[0]);
    ASSERT_NE(disk1, nullptr);
    const QPoint start = disk1->rect().center();
    pressAndMoveToDrag(disk1, start);
    settle();
    // Behind B's last drive, stored.
    EXPECT_EQ(namesIn(b), (std::vector<std::string>{"Disk2", "Disk1"}));
    EXPECT_EQ(state->drive(ids[0])->groupId, std::optional(b));
}

TEST_F(SectionDragTest, AnotherProgramsTextIsTakenOnlyAsACopyOfDriveIds)
{
    startWithSections();
    GroupSection* sb = section(b);
    struct Case {
        const char* what;
        QString text;
        Qt::DropActions offered;
        std::optional<Qt::DropAction> taken;
    };
    const QString disk3 = encodeDriveDragPayload({ids[2]});
    const std::vector<Case> cases{
        {"drive ids", disk3, Qt::CopyAction | Qt::MoveAction, Qt::CopyAction},
        {"plain text", QStringLiteral("hello"), Qt::CopyAction | Qt::MoveAction, std::nullopt},
        {"a section's payload", encodeGroupDragPayload(a), Qt::CopyAction | Qt::MoveAction, std::nullopt},
        {"drive ids offered as a move only", encodeDriveDragPayload({ids[0]}), Qt::MoveAction, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        data.setText(c.text);
        const SectionAnswer entered = sendSectionDrag(sb, QEvent::DragEnter, upperHalf(sb), data, c.offered);
        EXPECT_EQ(entered.accepted, c.taken.has_value());
        EXPECT_EQ(sb->targeted(), c.taken.has_value());
        // Refused at its entry, a drag is never delivered to the section again.
        if (!entered.accepted)
            continue;
        EXPECT_EQ(entered.action, *c.taken);
        const SectionAnswer dropped = sendSectionDrag(sb, QEvent::Drop, upperHalf(sb), data, c.offered);
        EXPECT_TRUE(dropped.accepted);
        EXPECT_EQ(dropped.action, *c.taken);
        EXPECT_FALSE(sb->targeted());
    }
    settle();
    // Only the drive ids moved Disk3 into B; nothing else changed.
    EXPECT_EQ(namesIn(b), (std::vector<std::string>{"Disk2", "Disk3"}));
    EXPECT_EQ(namesIn(a), (std::vector<std::string>{"Disk1"}));
    EXPECT_EQ(state->sections(), (std::vector<SectionId>{a, b, std::nullopt}));

    // A section drag of this program waiting for its end check does not make another program's
    // drive ids a section: still a copy into the section.
    state->beginSectionDrag(a);
    QMimeData ids1;
    ids1.setText(encodeDriveDragPayload({ids[0]}));
    GroupSection* smain = section(std::nullopt);
    const SectionAnswer entered = sendSectionDrag(smain, QEvent::DragEnter, upperHalf(smain), ids1);
    EXPECT_TRUE(entered.accepted);
    EXPECT_EQ(entered.action, Qt::CopyAction);
    EXPECT_EQ(state->sectionDropTarget(), std::nullopt);
    EXPECT_TRUE(sendSectionDrag(smain, QEvent::Drop, upperHalf(smain), ids1).accepted);
    settle();
    EXPECT_EQ(namesIn(std::nullopt), (std::vector<std::string>{"Disk1"}));
    EXPECT_EQ(state->sectionDrag(), std::optional(SectionDrag{a}));
}

} // namespace

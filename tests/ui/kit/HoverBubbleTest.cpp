/*
 * Checks the bubble that opens once the pointer has stayed on a target area of a host widget for a
 * delay. Synthetic mouse moves enter and leave the target, and a fake scheduler holds the waits
 * until a test fires them, so no real time has to pass. The tests then look at the bubble's state
 * and count the bubble windows of the whole application.
 */
#include "ui/kit/HoverBubble.h"
#include "ui/kit/StorageBubble.h"

#include "platform/WindowCompositing.h"
#include "support/CoreFakes.h"
#include "support/FailureBound.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class HoverBubbleTest : public testing::Test {
protected:
    void SetUp() override
    {
        host = new QWidget;
        host->resize(300, 200);
        host->move(100, 100);
        bubble = new HoverBubble(
            host, 0.55, [this] { return target; },
            [] { return new StorageBubble(std::nullopt, QStringLiteral("Blocked space"), 1'500'000'000); }, &scheduler);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host, failureBoundMs));
    }
    void TearDown() override { delete host; }

    void moveTo(QPointF position)
    {
        QMouseEvent move(QEvent::MouseMove, position, host->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(host, &move);
    }
    void leaveHost()
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(host, &leave);
    }
    // topLevelWidgets() also lists hidden windows, so zero means that the bubble was destroyed,
    // not just hidden.
    static int bubbleWindows()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<BubbleWindow*>(w) != nullptr;
        return n;
    }

    FakeScheduler scheduler;
    // Spans x 40 to 100 and y 30 to 44 in the host's coordinates, so the point at x 50 is inside
    // and the one at x 150 is outside.
    QRectF target{40, 30, 60, 14};
    QWidget* host = nullptr;
    HoverBubble* bubble = nullptr;
    const QPointF inside{50, 35};
    const QPointF outside{150, 35};
};

TEST_F(HoverBubbleTest, ShowsOnlyAfterTheDelay)
{
    moveTo(inside);
    EXPECT_TRUE(bubble->pending());
    EXPECT_FALSE(bubble->shown());
    ASSERT_EQ(scheduler.pending(550), 1);
    scheduler.fireAfter(550);
    ASSERT_TRUE(bubble->shown());
    QWidget* window = bubble->window();
    // A tool-tip window, never a popup that would grab the pointer, and never focused.
    EXPECT_EQ(window->windowType(), Qt::ToolTip);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_NE(window->findChild<StorageBubble*>(), nullptr);
    // Moving within the target changes nothing.
    moveTo(inside + QPointF(10, 2));
    EXPECT_TRUE(bubble->shown());
    // The move within the target has not started another wait.
    EXPECT_EQ(scheduler.pending(550), 0);
}

TEST_F(HoverBubbleTest, LeavingBeforeTheDelayShowsNothing)
{
    moveTo(inside);
    moveTo(outside);
    EXPECT_FALSE(bubble->pending());
    scheduler.fireAfter(550);
    EXPECT_FALSE(bubble->shown());
    EXPECT_EQ(bubbleWindows(), 0);
}

TEST_F(HoverBubbleTest, EveryEntryRestartsTheDelay)
{
    moveTo(inside);
    moveTo(outside);
    moveTo(inside);
    // Leaving does not take the old wait out of the scheduler; it stays queued and has to do
    // nothing when it comes due.
    ASSERT_EQ(scheduler.pending(550), 2);
    // The first entry's wait comes due: it belongs to an entry that is over.
    scheduler.fireFirst(550);
    EXPECT_FALSE(bubble->shown());
    scheduler.fireFirst(550);
    EXPECT_TRUE(bubble->shown());
}

TEST_F(HoverBubbleTest, LeaveHideAndClickClose)
{
    const std::function<void()> closers[] = {
        [this] { moveTo(outside); },
        [this] { leaveHost(); },
        [this] { QTest::mouseClick(host, Qt::LeftButton, {}, inside.toPoint()); },
        [this] { host->hide(); },
    };
    for (const auto& close : closers) {
        host->show();
        // After the click the pointer is still inside the target, so it is moved out first to make
        // the next move a new entry.
        moveTo(outside);
        moveTo(inside);
        scheduler.fireAfter(550);
        ASSERT_TRUE(bubble->shown());
        close();
        EXPECT_FALSE(bubble->shown());
        EXPECT_EQ(bubbleWindows(), 0);
    }
}

TEST_F(HoverBubbleTest, ADestroyedHostLeavesNoWindow)
{
    // A second target of the same host, over all of it.
    new HoverBubble(
        host, 0.55, [] { return QRectF(0, 0, 300, 200); }, [] { return new QLabel(QStringLiteral("x")); }, &scheduler);
    // The point lies in both targets, so one move starts two waits.
    moveTo(inside);
    ASSERT_EQ(scheduler.pending(550), 2);
    // One shown, one still waiting.
    scheduler.fireFirst(550);
    ASSERT_EQ(bubbleWindows(), 1);
    delete host;
    // Keeps TearDown() from deleting the host a second time; deleting null does nothing.
    host = nullptr;
    EXPECT_EQ(bubbleWindows(), 0);
    scheduler.fireAfter(550);
    EXPECT_EQ(bubbleWindows(), 0);
}

TEST_F(HoverBubbleTest, OpensUnderTheTargetPointingAtIt)
{
    for (const bool composites : {true, false}) {
        WindowCompositing::override(&composites);
        // Leaving closes the bubble of the round before, so the next one opens under the changed
        // setting.
        moveTo(outside);
        moveTo(inside);
        scheduler.fireAfter(550);
        ASSERT_TRUE(bubble->shown());
        auto* window = static_cast<BubbleWindow*>(bubble->window());
        EXPECT_EQ(window->rounded(), composites);
        EXPECT_EQ(window->testAttribute(Qt::WA_TranslucentBackground), composites);
        EXPECT_TRUE(window->arrowOnTop());
        const QRectF global = target.translated(host->mapToGlobal(QPointF(0, 0)));
        const QRect content = QRect(window->mapToGlobal(window->content()->pos()), window->content()->size());
        // The target's lower edge is 44 points below the host's top and its middle 70 from the
        // left. The content must start at or under the one and be centred on the other, give or
        // take a point of rounding.
        EXPECT_GE(content.top(), global.bottom());
        EXPECT_NEAR(content.center().x(), global.center().x(), 1);
        EXPECT_EQ(window->content()->size(), window->content()->sizeHint());
    }
    WindowCompositing::override(nullptr);
}

TEST(HoverBubbleDelay, TruncatedToWholeMilliseconds)
{
    const struct {
        double seconds;
        int ms;
    } cases[] = {{0.55, 550}, {0.0019, 1}, {0.2999, 299}, {1, 1000}};
    for (const auto& c : cases) {
        QWidget host;
        HoverBubble b(
            &host, c.seconds, [] { return QRectF(); }, [] { return nullptr; });
        EXPECT_EQ(b.delayMs(), c.ms) << c.seconds;
    }
}

} // namespace

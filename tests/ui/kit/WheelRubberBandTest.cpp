/*
 * Checks the short bounce a scroll area makes when a classic wheel pushes against its end. The
 * size, the curve over time and the decision to kick are tested first as plain functions. The
 * fixture then sends real wheel events to a live area and moves a fake clock by hand, so positions
 * can be compared exactly without waiting. A kick shifts only the content widget: the scroll bar
 * keeps its value, and the content must end exactly where that value puts it.
 */
#include "ui/kit/WheelRubberBand.h"

#include "support/FailureBound.h"
#include "support/ReduceMotion.h"
#include "ui/kit/Motion.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

TEST(WheelRubberBand, AmplitudeGrowsWithTheWheelUpTo22Points)
{
    struct Case {
        qreal dy;
        bool precise;
        qreal amplitude;
    };
    // The values follow 8 + 4 * |dy|, capped at 22, with precise deltas divided by ten first: 3.5
    // gives 22, 5 would give 28 and is capped, and a precise 20 counts as 2 and gives 16.
    const Case cases[] = {
        {1, false, 12}, {-1, false, 12}, {2, false, 16},  {0.5, false, 10}, {3.5, false, 22},
        {5, false, 22}, {10, true, 12},  {-20, true, 16}, {35, true, 22},   {100, true, 22},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(WheelRubberBand::amplitude(c.dy, c.precise), c.amplitude) << c.dy << " " << c.precise;
}

TEST(WheelRubberBand, TheCurvePeaksAt70MillisecondsAndIsGoneAfterHalfASecond)
{
    struct Case {
        qreal seconds;
        qreal share;
    };
    // With x = seconds / 0.07 the share is x * exp(1 - x), which is exactly 1 at x = 1. It is cut
    // to 0 before the start and from 0.5 seconds on, with the end itself excluded.
    const Case cases[] = {
        {-0.01, 0},
        {0, 0},
        {0.035, 0.5 * std::exp(0.5)},
        {0.07, 1},
        {0.14, 2 * std::exp(-1.0)},
        {0.35, 5 * std::exp(-4.0)},
        {0.4999, (0.4999 / 0.07) * std::exp(1 - 0.4999 / 0.07)},
        {0.5, 0},
        {2, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(WheelRubberBand::curve(c.seconds), c.share, 1e-12) << c.seconds;
    // Just before the end it is down to about 1.5 % of the amplitude.
    EXPECT_NEAR(WheelRubberBand::curve(0.4999), 0.0154, 0.001);
}

TEST(WheelRubberBand, KicksOnlyAClassicWheelPushingAgainstAnEnd)
{
    using Wheel = WheelRubberBand::Wheel;
    struct Case {
        const char* name;
        Wheel wheel;
        std::optional<qreal> kick;
    };
    // The kick has the sign of dy: positive moves the content down at the top, negative moves it
    // up at the bottom. Content that fits is at both ends at once, so either direction kicks.
    const Case cases[] = {
        {"up at the top", {.dy = 1, .atTop = true}, 12},
        {"down at the bottom", {.dy = -1, .atBottom = true}, -12},
        {"precise up at the top", {.dy = 25, .precise = true, .atTop = true}, 18},
        {"short content, both ends", {.dy = -2, .atTop = true, .atBottom = true}, -16},
        {"up at the bottom", {.dy = 1, .atBottom = true}, std::nullopt},
        {"down at the top", {.dy = -1, .atTop = true}, std::nullopt},
        {"away from the ends", {.dy = 1}, std::nullopt},
        {"no vertical delta", {.dy = 0, .atTop = true}, std::nullopt},
        {"touchpad phase", {.phased = true, .dy = 10, .precise = true, .atTop = true}, std::nullopt},
        {"reduce motion", {.dy = 1, .reduceMotion = true, .atTop = true}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WheelRubberBand::kickFor(c.wheel), c.kick) << c.name;
}

// The desktop's reduce-motion setting as the portal reports a change of it.
void setReduceMotion(bool on)
{
    announceReduceMotion(on);
}

// A scroll area of 200 × 200 over content 1000 high, kicked on a clock the test steps.
class RubberBandArea : public testing::Test {
protected:
    void SetUp() override
    {
        Motion::setInstant(false);
        setReduceMotion(false);
        area = std::make_unique<QScrollArea>();
        area->resize(200, 200);
        content = new QWidget;
        content->setFixedSize(180, 1000);
        // The scroll area takes ownership of the content, so resetting the area also deletes it.
        area->setWidget(content);
        band = new WheelRubberBand(area.get());
        // Time comes from the fixture's counter, so a kick begins at whatever now holds when the
        // wheel event arrives.
        band->setClock([this] { return now; });
        area->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get(), failureBoundMs));
    }
    void TearDown() override
    {
        // The area goes first, so no live widget reacts when the motion settings are put back.
        area.reset();
        setReduceMotion(false);
        Motion::setInstant(true);
    }

    QScrollBar* bar() const { return area->verticalScrollBar(); }

    void wheel(int angleY, Qt::ScrollPhase phase = Qt::NoScrollPhase, QPoint pixels = {})
    {
        const QPointF at(50, 50);
        QWheelEvent event(at, area->viewport()->mapToGlobal(at), pixels, QPoint(0, angleY), Qt::NoButton,
                          Qt::NoModifier, phase, false);
        // sendEvent delivers before it returns, so the number of running kicks can be read on the
        // next line.
        QApplication::sendEvent(area->viewport(), &event);
    }
    void stepTo(qint64 ms)
    {
        // The clock has to move before the step, because the step works out each offset from the
        // current time.
        now = ms;
        band->step();
    }

    std::unique_ptr<QScrollArea> area;
    QWidget* content = nullptr;
    WheelRubberBand* band = nullptr;
    qint64 now = 1000;
};

TEST_F(RubberBandArea, AtTheTopAWheelUpMovesTheContentDownAndBackToExactlyItsPlace)
{
    ASSERT_EQ(bar()->value(), 0);
    wheel(120);
    EXPECT_EQ(band->runningKicks(), 1);
    stepTo(1070);
    EXPECT_EQ(content->y(), 12);
    EXPECT_EQ(bar()->value(), 0);
    stepTo(1200);
    // At 0.2 s the curve is about 0.446, so 12 points become 5.35 and round to 5.
    EXPECT_EQ(content->y(), int(std::lround(12 * WheelRubberBand::curve(0.2))));
    stepTo(1500);
    EXPECT_EQ(band->runningKicks(), 0);
    EXPECT_EQ(content->y(), 0);
    EXPECT_EQ(bar()->value(), 0);
}

TEST_F(RubberBandArea, AtTheBottomAWheelDownMovesTheContentUp)
{
    bar()->setValue(bar()->maximum());
    const int resting = content->y();
    ASSERT_EQ(resting, -bar()->maximum());
    // An angle of 120 is one wheel notch, so this is dy = -3 and the amplitude is 8 + 4 * 3 = 20.
    wheel(-3 * 120);
    stepTo(1070);
    EXPECT_EQ(content->y(), resting - 20);
    EXPECT_EQ(bar()->value(), bar()->maximum());
    stepTo(1600);
    EXPECT_EQ(content->y(), resting);
}

TEST_F(RubberBandArea, PreciseDeltasKickLess)
{
    wheel(0, Qt::NoScrollPhase, QPoint(0, 10));
    stepTo(1070);
    EXPECT_EQ(content->y(), 12);
}

TEST_F(RubberBandArea, NoKickAwayFromAnEndOnATouchpadOrWithReduceMotion)
{
    bar()->setValue(300);
    wheel(120);
    EXPECT_EQ(band->runningKicks(), 0);
    wheel(-120);
    EXPECT_EQ(band->runningKicks(), 0);

    bar()->setValue(0);
    // Touchpad events carry a scroll phase, and each of these phases must be ignored even though
    // the area rests at its top end.
    for (const Qt::ScrollPhase phase : {Qt::ScrollBegin, Qt::ScrollUpdate, Qt::ScrollMomentum, Qt::ScrollEnd})
        wheel(0, phase, QPoint(0, 30));
    EXPECT_EQ(band->runningKicks(), 0);

    setReduceMotion(true);
    wheel(120);
    EXPECT_EQ(band->runningKicks(), 0);
    EXPECT_EQ(content->y(), 0);
}

TEST_F(RubberBandArea, AtMostThreeKicksRunAndAFourthIsDropped)
{
    wheel(120);
    stepTo(1010);
    wheel(120);
    stepTo(1020);
    wheel(240);
    stepTo(1030);
    wheel(120);
    EXPECT_EQ(band->runningKicks(), 3);
    stepTo(1090);
    // Running kicks add up, each at its own age: they began at 1000, 1010 and 1020, so at 1090
    // they are 90, 80 and 70 ms old. The sum is about 39.5, well above the 22 that limits a single
    // kick.
    const qreal expected =
        12 * WheelRubberBand::curve(0.09) + 12 * WheelRubberBand::curve(0.08) + 16 * WheelRubberBand::curve(0.07);
    EXPECT_EQ(content->y(), int(std::lround(expected)));

    // Once the first has run out there is room for another.
    stepTo(1500);
    // At 1500 the first kick is exactly 500 ms old and has ended, while the others are 490 and 480
    // ms old.
    EXPECT_EQ(band->runningKicks(), 2);
    wheel(120);
    EXPECT_EQ(band->runningKicks(), 3);
    stepTo(2100);
    EXPECT_EQ(band->runningKicks(), 0);
    EXPECT_EQ(content->y(), 0);
}

TEST_F(RubberBandArea, AScrollDuringAKickKeepsTheContentOnTheNewPlace)
{
    wheel(120);
    stepTo(1070);
    bar()->setValue(100);
    // Scrolling places the content afresh, without the kick's offset, until the next step adds it
    // again.
    EXPECT_EQ(content->y(), -100);
    stepTo(1080);
    // The offset is now measured from the new resting place: 11.9 rounds to 12, giving -88.
    // Working from the old place would pull the content back towards the top.
    EXPECT_EQ(content->y(), -100 + int(std::lround(12 * WheelRubberBand::curve(0.08))));
    stepTo(1500);
    EXPECT_EQ(content->y(), -100);
}

} // namespace

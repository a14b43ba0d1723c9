#include "ui/kit/Motion.h"
#include "ui/kit/PressScale.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct CurveCase {
    const char* name;
    Animation animation;
    int durationMs;
    double at[5]; // the value at 0.1, 0.25, 0.5, 0.75, 0.9 of the time
};

TEST(Motion, CurvesFollowTheirTables)
{
    const CurveCase cases[] = {
        {"ease", Theme::ease(), 280, {0.0418, 0.3411, 0.8027, 0.9624, 0.9947}},
        {"easeSlow", Theme::easeSlow(), 750, {0.0418, 0.3411, 0.8027, 0.9624, 0.9947}},
        {"easeInOut", Theme::easeInOut(0.35), 350, {0.0197, 0.1292, 0.5, 0.8708, 0.9803}},
        {"easeOut", Theme::easeOut(0.2), 200, {0.1606, 0.3781, 0.6846, 0.9065, 0.983}},
        // The stretched step responses: ζ = 1 settles at ω t = 9.2334, ζ = 0.78 at 8.2954.
        {"spring", Theme::spring(), 502, {0.2216, 0.7084, 1.0082, 1.0123, 1.0038}},
        {"spring 0.2, 1", Theme::spring(0.2, 1), 294, {0.2361, 0.6711, 0.9445, 0.9922, 0.9977}},
        {"spring 0.6, 1", Theme::spring(0.6, 1), 882, {0.2361, 0.6711, 0.9445, 0.9922, 0.9977}},
    };
    const double times[] = {0.1, 0.25, 0.5, 0.75, 0.9};
    for (const CurveCase& c : cases) {
        EXPECT_EQ(c.animation.durationMs, c.durationMs) << c.name;
        EXPECT_DOUBLE_EQ(c.animation.curve.valueForProgress(0), 0) << c.name;
        EXPECT_DOUBLE_EQ(c.animation.curve.valueForProgress(1), 1) << c.name;
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(c.animation.curve.valueForProgress(times[i]), c.at[i], 0.002) << c.name << " at " << times[i];
    }
}

TEST(Motion, SpringsSettleWithinAThousandth)
{
    // 1.47 × response when critically damped; the standard spring keeps its 2 % overshoot.
    EXPECT_NEAR(Motion::springSettleTime(1, 1), 1.4695, 0.0005);
    EXPECT_NEAR(Motion::springSettleTime(0.38, 0.78), 0.5017, 0.0005);
    double peak = 0;
    for (int i = 0; i <= 1000; ++i)
        peak = std::max(peak, Theme::spring().curve.valueForProgress(i / 1000.0));
    EXPECT_NEAR(peak, 1.0199, 0.0005);
    // A critically damped spring never passes its end.
    double last = 0;
    for (int i = 0; i <= 1000; ++i) {
        const double v = Theme::spring(0.3, 1).curve.valueForProgress(i / 1000.0);
        EXPECT_GE(v, last);
        EXPECT_LE(v, 1.0);
        last = v;
    }
}

TEST(Motion, InstantMotionHoldsTheEndValueOnReturn)
{
    ASSERT_TRUE(Motion::instant()); // set by the test main
    EXPECT_FALSE(Motion::repeats());
    AnimatedReal value(0);
    int changes = 0;
    QObject::connect(&value, &AnimatedReal::changed, [&] { ++changes; });
    value.moveTo(1, Theme::easeSlow());
    EXPECT_EQ(value.value(), 1);
    EXPECT_FALSE(value.running());
    {
        AnimatedChange scope(Theme::ease());
        value.moveTo(0.25);
    }
    EXPECT_EQ(value.value(), 0.25);
    EXPECT_EQ(changes, 2);
}

TEST(Motion, ChangesAnimateOnlyInsideAScope)
{
    Motion::setInstant(false);
    AnimatedReal value(0);
    // No scope: at once.
    value.moveTo(1);
    EXPECT_EQ(value.value(), 1);
    EXPECT_FALSE(value.running());
    {
        AnimatedChange outer(Theme::easeSlow());
        {
            AnimatedChange inner(Theme::ease());
            ASSERT_TRUE(AnimatedChange::current());
            EXPECT_EQ(AnimatedChange::current()->durationMs, 280);
        }
        EXPECT_EQ(AnimatedChange::current()->durationMs, 750);
        value.moveTo(0);
    }
    EXPECT_FALSE(AnimatedChange::current());
    // A change the coordinator animates itself takes the standard ease, unless a scope says more.
    EXPECT_FALSE(AnimatedChange::current(ChangeAnimation::none));
    EXPECT_EQ(AnimatedChange::current(ChangeAnimation::standard)->durationMs, 280);
    {
        AnimatedChange scope(Theme::spring());
        EXPECT_EQ(AnimatedChange::current(ChangeAnimation::none)->durationMs, 502);
        EXPECT_EQ(AnimatedChange::current(ChangeAnimation::standard)->durationMs, 502);
    }
    // Under way: not yet at its end, heading there.
    EXPECT_TRUE(value.running());
    EXPECT_EQ(value.value(), 1);
    EXPECT_EQ(value.target(), 0);
    // Switching to instant motion and moving again lands at once.
    Motion::setInstant(true);
    value.moveTo(0, Theme::ease());
    EXPECT_EQ(value.value(), 0);
    EXPECT_FALSE(value.running());
}

TEST(Motion, ASecondMoveStartsFromWhereTheFirstEnded)
{
    Motion::setInstant(false);
    AnimatedReal value(0);
    std::vector<qreal> seen;
    QObject::connect(&value, &AnimatedReal::changed, [&] { seen.push_back(value.value()); });
    value.moveTo(1, Theme::ease());
    const bool landed = QTest::qWaitFor([&] { return !value.running(); }, 60'000);
    Motion::setInstant(true);
    ASSERT_TRUE(landed);
    ASSERT_EQ(value.value(), 1);
    // Back again: nothing reports the new target before the move has run.
    seen.clear();
    Motion::setInstant(false);
    value.moveTo(0, Theme::ease());
    const std::vector<qreal> atStart = seen;
    const qreal valueAtStart = value.value();
    Motion::setInstant(true);
    EXPECT_TRUE(atStart.empty()) << atStart.front();
    EXPECT_EQ(valueAtStart, 1);
}

TEST(PressScale, ShrinksWhilePressedAndComesBack)
{
    PressScale press;
    EXPECT_EQ(press.scale(), 1);
    press.setPressed(true);
    // No portal in the tests, so reduce motion is off.
    ASSERT_FALSE(Motion::reduceMotion());
    EXPECT_DOUBLE_EQ(press.scale(), 0.96);
    press.setPressed(false);
    EXPECT_DOUBLE_EQ(press.scale(), 1);
}

} // namespace

/*
 * Tests the pie chart's hover behaviour without drawing a chart. The first part checks which slice
 * lies under a point; the second checks which slice's popover is shown, pinned or about to change
 * after a series of pointer events. Both run through tables of cases. The controller gets a
 * scheduler that holds its calls until a script fires them and a clock that only the script moves,
 * so the tests never wait for real time.
 */
#include "catalog/Saturating.h"
#include "support/CoreFakes.h"
#include "ui/insights/ChartHover.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using Slice = StorageFigures::Slice;

// The slices lie clockwise from 12 o'clock in this order, and the first field is the id that the
// tests expect back. Four equal sizes give each a quarter turn.
std::vector<Slice> hoverSlices(int64_t used, int64_t dup, int64_t other, int64_t free)
{
    const ThemeColors& c = ThemeColors::current();
    return {{QStringLiteral("used"), {}, used, c.pie0},
            {QStringLiteral("dup"), {}, dup, c.pie1},
            {QStringLiteral("other"), {}, other, c.pie2},
            {QStringLiteral("free"), {}, free, c.pie3}};
}

// A point `fraction` of the radius from the centre of a `size` area, `angle` radians clockwise
// from 12 o'clock.
QPointF ringPoint(QSizeF size, double fraction, double angle)
{
    // The radius is half the shorter side. Screen y grows downwards, hence the minus before the
    // cosine: in a 240 × 240 area, fraction 0.8 at a quarter turn gives (120 + 96, 120).
    const double r = std::min(size.width(), size.height()) / 2;
    return {size.width() / 2 + fraction * r * std::sin(angle), size.height() / 2 - fraction * r * std::cos(angle)};
}

struct HitCase {
    const char* name;
    std::vector<Slice> slices;
    QSizeF size;
    QPointF point;
    // No value means that the point hits no slice.
    std::optional<QString> expected;
};

TEST(ChartHitTest, APointIsTheSliceOfTheRingUnderIt)
{
    const QSizeF square(240, 240);
    const auto quarters = hoverSlices(100, 100, 100, 100);
    constexpr double pi = std::numbers::pi;
    // The ring runs from 0.6 of the radius to the full radius, both circles included. Where two
    // slices meet, the earlier one wins: (220, 120) lies exactly a quarter turn round and is still
    // "used". An empty slice never wins, so at 12 o'clock an empty "used" gives way to "dup". In
    // the 300 × 240 area the radius is 120, so 110 to the right of the centre hits, while 125
    // misses although it is still inside the area.
    const HitCase cases[] = {
        // 45² + 60² = 75² = (0.6 × 125)², 75² + 100² = 125²: exactly on the circles.
        {"inner circle", quarters, QSizeF(250, 250), QPointF(125 + 45, 125 - 60), QStringLiteral("used")},
        {"outer circle", quarters, QSizeF(250, 250), QPointF(125 + 75, 125 + 100), QStringLiteral("dup")},
        {"third quarter", quarters, square, ringPoint(square, 0.8, 5 * pi / 4), QStringLiteral("other")},
        {"last quarter", quarters, square, ringPoint(square, 0.8, 7 * pi / 4), QStringLiteral("free")},
        {"centre", quarters, square, QPointF(120, 120), std::nullopt},
        {"in the hole", quarters, square, ringPoint(square, 0.59, pi / 4), std::nullopt},
        {"beyond the rim", quarters, square, ringPoint(square, 1.01, pi / 4), std::nullopt},
        {"a corner", quarters, square, QPointF(1, 1), std::nullopt},
        {"total 0", hoverSlices(0, 0, 0, 0), square, ringPoint(square, 0.8, pi / 4), std::nullopt},
        // The chart draws no ring when a slice's size is unknown.
        {"a slice of unknown size", hoverSlices(Saturating::unknown, 100, 0, 100), square,
         ringPoint(square, 0.8, pi / 4), std::nullopt},
        {"empty first slice at 12 o'clock", hoverSlices(0, 100, 100, 100), square, QPointF(120, 20),
         QStringLiteral("dup")},
        {"a boundary", quarters, square, QPointF(220, 120), QStringLiteral("used")},
        {"wide area: r is half the height", quarters, QSizeF(300, 240), QPointF(150 + 110, 120),
         QStringLiteral("used")},
        {"wide area: beyond that r", quarters, QSizeF(300, 240), QPointF(150 + 125, 120), std::nullopt},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(ChartHover::sliceAt(c.slices, c.point, c.size), c.expected) << c.name;
}

// The controller driven by a script of events, one word each:
//   on:<id>      the pointer onto that slice      off        the pointer off the ring
//   tap:<id>     a tap on that slice              tap:-      a tap off the ring or in the hole
//   enter/leave  the pointer onto / off the popover
//   dismiss      the system closes the popover
//   fire:<ms>    the scheduled calls of that delay come due
//   wait:<ms>    time passes
struct HoverCase {
    const char* name;
    const char* script;
    const char* shown; // "" for none
    bool pinned;
    // Both pending flags are read once the whole script has run, so a wait that was started and
    // then fired or cancelled counts as false.
    bool showPending;
    bool hidePending;
    // The delay of the last call scheduled; 0: none was scheduled at all.
    int lastDelay;
};

// The fake scheduler, remembering every delay it was given.
class RecordingScheduler final : public Scheduler {
public:
    void after(int ms, QObject* context, std::function<void()> fn) override
    {
        // Noted here because a call leaves the fake's list when it is cleared, while the test
        // needs the delay of the last call even after it came due.
        delays.push_back(ms);
        inner.after(ms, context, std::move(fn));
    }
    // Repeating calls are passed on without being noted, so delays tells of single calls only.
    void every(int ms, QObject* context, std::function<void()> fn) override { inner.every(ms, context, std::move(fn)); }

    FakeScheduler inner;
    std::vector<int> delays;
};

class ChartHoverTest : public testing::Test {
protected:
    // A new controller, as a new page has, at the clock's time now.
    void startOver()
    {
        // Calls left over from the row before belong to the old controller. They are dropped
        // before it is replaced, so that no fire step of the new row can run them.
        scheduler.inner.calls.clear();
        scheduler.delays.clear();
        hover = std::make_unique<ChartHover>(scheduler);
        // The clock reads the member at each call, so a later wait step reaches the controller.
        hover->setClock([this] { return now; });
    }

    void run(const QString& script)
    {
        // Firing and waiting are separate steps: fire runs scheduled calls without moving the
        // clock, and wait moves the clock without running any call. A script that needs both must
        // name both.
        for (const QString& word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString arg = word.section(QLatin1Char(':'), 1);
            // A dash, as in "tap:-", becomes no slice, which is how the controller is told of a
            // tap beside the ring or in its hole.
            const std::optional<QString> id = arg.isEmpty() || arg == QLatin1String("-")
                ? std::nullopt
                : std::optional<QString>(arg);
            if (word.startsWith(QLatin1String("on:")))
                hover->setHover(id);
            else if (word == QLatin1String("off"))
                hover->hoverEnded();
            else if (word.startsWith(QLatin1String("tap:")))
                hover->click(id);
            else if (word == QLatin1String("enter"))
                hover->popoverHover(true);
            else if (word == QLatin1String("leave"))
                hover->popoverHover(false);
            else if (word == QLatin1String("dismiss"))
                hover->closePopover();
            else if (word.startsWith(QLatin1String("fire:")))
                scheduler.inner.fireAfter(arg.toInt());
            else if (word.startsWith(QLatin1String("wait:")))
                now += arg.toLongLong();
            else
                ADD_FAILURE() << "unknown step " << word.toStdString();
        }
    }

    RecordingScheduler scheduler;
    // In milliseconds. startOver does not set it back, so the time runs on from row to row.
    qint64 now = 100'000;
    std::unique_ptr<ChartHover> hover;
};

TEST_F(ChartHoverTest, FollowsThePointerRowByRow)
{
    // A show waits 450 ms, a hide 600 ms after leaving the ring and 350 ms after leaving the
    // popover. Scheduling returns no handle, so an outdated call can still come due and must then
    // do nothing. In "on:used on:dup fire:450" both shows have the same delay, yet only "dup" may
    // appear. In "off enter leave fire:600 fire:350" the popover cancelled the first hide, so the
    // second one closes it. After a close, taps are ignored up to and including 300 ms.
    const HoverCase cases[] = {
        {"Idle, onto X: waiting", "on:used", "", false, true, false, 450},
        {"Waiting, onto Y: the wait starts again for Y", "on:used on:dup fire:450", "dup", false, false, false, 450},
        {"Waiting, off the ring: idle, show cancelled", "on:used off fire:450", "", false, false, true, 600},
        {"Waiting, the wait passes: shown", "on:used fire:450", "used", false, false, false, 450},
        {"Moving within the slice does not restart the wait", "on:used on:used fire:450", "used", false, false,
         false, 450},
        {"Idle, tap: pinned", "tap:free", "free", true, false, false, 0},
        {"Waiting, tap: pinned, the show cancelled", "on:used tap:dup fire:450", "dup", true, false, false, 450},
        {"Shown, onto Y: shown Y at once", "on:used fire:450 on:dup", "dup", false, false, false, 450},
        {"Shown, off the ring for 0.6 s: idle", "on:used fire:450 off fire:600", "", false, false, false, 600},
        {"Shown, off the ring onto the popover: kept", "on:used fire:450 off enter fire:600", "used", false, false,
         false, 600},
        {"Shown, leaving the popover for 0.35 s: idle", "on:used fire:450 off enter leave fire:600 fire:350", "",
         false, false, false, 350},
        {"Leaving the popover onto a slice: kept", "on:used fire:450 off enter leave on:dup fire:350", "dup", false,
         false, false, 350},
        {"Shown, tap on X: pinned X", "on:used fire:450 tap:used", "used", true, false, false, 450},
        {"Shown, tap on Y: pinned Y", "on:used fire:450 tap:free", "free", true, false, false, 450},
        {"Pinned, onto another slice: pinned, the hide cancelled", "tap:used enter leave on:dup fire:350", "used",
         true, false, false, 350},
        {"Pinned, off the ring: no hide", "tap:used on:used off", "used", true, false, false, 0},
        {"Pinned, leaving the popover for 0.35 s: idle", "tap:used enter leave fire:350", "", false, false, false,
         350},
        {"Pinned, tap on X: idle", "tap:used tap:used", "", false, false, false, 0},
        {"Pinned, tap on Y: pinned Y", "tap:used tap:other", "other", true, false, false, 0},
        {"Pinned, tap in the hole: idle", "tap:used tap:-", "", false, false, false, 0},
        {"Shown, tap off the ring: idle", "on:used fire:450 tap:-", "", false, false, false, 450},
        {"Idle, tap off the ring: nothing", "tap:-", "", false, false, false, 0},
        {"Shown, the system dismisses: idle", "on:used fire:450 dismiss", "", false, false, false, 450},
        {"Pinned, the system dismisses: idle", "tap:dup dismiss", "", false, false, false, 0},
        {"A tap 0.3 s after a close is ignored", "tap:used tap:used wait:300 tap:dup", "", false, false, false, 0},
        {"A tap 0.301 s after a close is taken", "tap:used tap:used wait:301 tap:dup", "dup", true, false, false, 0},
        {"A click closing the pin while the pointer stays opens nothing again",
         "on:used tap:used tap:used on:used fire:450 fire:600 fire:350", "", false, false, false, 450},
    };
    for (const HoverCase& c : cases) {
        startOver();
        // Puts the row's name into each failure message below, as all rows share the same checks.
        SCOPED_TRACE(c.name);
        run(QString::fromUtf8(c.script));
        EXPECT_EQ(hover->shownSlice().value_or(QString()), QString::fromUtf8(c.shown));
        EXPECT_EQ(hover->pinned(), c.pinned);
        EXPECT_EQ(hover->showPending(), c.showPending);
        EXPECT_EQ(hover->hidePending(), c.hidePending);
        // Zero is a strict claim about the whole script: in "tap:used on:used off" neither the
        // move onto the slice nor the one off the ring may schedule anything while the popover is
        // pinned.
        if (c.lastDelay > 0) {
            // Calling back() on an empty vector is undefined, so this check has to end the test,
            // and the rows after it don't run.
            ASSERT_FALSE(scheduler.delays.empty());
            EXPECT_EQ(scheduler.delays.back(), c.lastDelay);
        } else {
            EXPECT_TRUE(scheduler.delays.empty());
        }
    }
}

} // namespace

/*
 * Checks the two-lamp status column and the blink that drives its scanning lamp. Painting, sizes
 * and the opacity curve are tested as plain functions of their arguments, while the blinking tests
 * drive a live widget through show, scan and hide and read its state straight after each call.
 * Whether a lamp blinks depends on three things together: it is shown, it is scanning, and motion
 * is allowed. Motion is governed by process-wide switches, so the fixture puts them back after
 * each test.
 */
#include "ui/kit/LampBlink.h"
#include "ui/kit/Motion.h"
#include "ui/kit/StatusLights.h"
#include "ui/kit/ThemeColors.h"

#include "support/FailureBound.h"
#include "support/ReduceMotion.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Lamps that really blink: the tests otherwise run with every animation at its end.
class Blinking : public testing::Test {
protected:
    void SetUp() override { Motion::setInstant(false); }
    // Both switches outlive the test, so a leftover value would change how later tests in the same
    // process behave.
    void TearDown() override
    {
        setReduceMotion(false);
        Motion::setInstant(true);
    }

    static void setReduceMotion(bool on) { announceReduceMotion(on); }
};

TEST(StatusLights, Label)
{
    const struct {
        bool online, scanning;
        const char* label;
    } cases[] = {
        {false, false, "Offline"},
        {true, false, "Connected"},
        {true, true, "Scanning"},
        {false, true, "Scanning"},
    };
    // Scanning outranks the connection state, so offline and scanning still reads "Scanning". The
    // widget must announce the same text as the static function once both setters have run.
    for (const auto& c : cases) {
        EXPECT_EQ(StatusLights::label(c.online, c.scanning).toStdString(), c.label);
        StatusLights lights;
        lights.setOnline(c.online);
        lights.setScanning(c.scanning);
        EXPECT_EQ(lights.accessibleName().toStdString(), c.label);
    }
}

// Unlit lamps are the primary colour (the text colour) at 0.12, read at each lamp's centre over
// dark and light backdrops; they have no glow, so just beyond them the backdrop shows unchanged.
TEST(StatusLights, UnlitLampsAreTheTextColourAtTwelveHundredths)
{
    const qreal size = 20;
    const QSizeF column = StatusLights::columnSize(size);
    const qreal reach = StatusLights::glowReach(size);
    // The column is inset by the glow's reach on each side, so the image also holds the margin
    // where a glow would appear.
    const QRectF at(reach, reach, column.width(), column.height());
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const QColor text = ThemeColors::current().text.resolve(appearance);
        for (const QColor backdrop : {QColor(Qt::white), QColor(Qt::black), QColor(0x1C, 0x1C, 0x1E)}) {
            SCOPED_TRACE(testing::Message() << (appearance == Appearance::dark ? "dark" : "light") << " over "
                                            << qPrintable(backdrop.name()));
            QImage image((column + QSizeF(2 * reach, 2 * reach)).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(backdrop);
            {
                QPainter p(&image);
                StatusLights::paint(p, at, false, false, size, 1, appearance);
            }
            // The lamps touch the column's top and bottom edges, so each centre lies half a lamp
            // width in from its edge.
            const qreal lamps[] = {at.top() + size / 2, at.bottom() - size / 2};
            for (const qreal y : lamps) {
                const QRgb seen = image.pixel(QPointF(at.center().x(), y).toPoint());
                // Source-over blending: text red 22 over white gives 22 * 0.12 + 255 * 0.88, about
                // 227. The tolerance of 1 absorbs rounding to whole channel values.
                EXPECT_NEAR(qRed(seen), text.red() * 0.12 + backdrop.red() * 0.88, 1);
                EXPECT_NEAR(qGreen(seen), text.green() * 0.12 + backdrop.green() * 0.88, 1);
                EXPECT_NEAR(qBlue(seen), text.blue() * 0.12 + backdrop.blue() * 0.88, 1);
                EXPECT_EQ(image.pixel(QPointF(at.left() - 2, y).toPoint()), backdrop.rgb());
            }
        }
    }
}

TEST(StatusLights, KeepsRoomForTheGlow)
{
    const QSizeF column = StatusLights::columnSize(5);
    EXPECT_DOUBLE_EQ(column.width(), 5);
    // Two lamps 5 wide, 3 apart.
    EXPECT_DOUBLE_EQ(column.height(), 13);
    StatusLights lights(5);
    const qreal reach = StatusLights::glowReach(5);
    // The reach is measured against the lamp's radius, 2.5 for a lamp 5 wide. The size hint must
    // add it on both sides, or the widget's edge would cut the glow off.
    EXPECT_GT(reach, 2.5);
    EXPECT_GE(lights.sizeHint().width(), 5 + 2 * reach);
    EXPECT_GE(lights.sizeHint().height(), 13 + 2 * reach);
}

TEST(LampBlink, SwingsFromFullToAQuarterAndBack)
{
    EXPECT_DOUBLE_EQ(LampBlink::opacityAt(0), 1);
    EXPECT_NEAR(LampBlink::opacityAt(600), 0.25, 1e-9);
    EXPECT_NEAR(LampBlink::opacityAt(1200), 1, 1e-9);
    // Ease-in-out: half-way in time is half-way in opacity, and the halves mirror each other.
    EXPECT_NEAR(LampBlink::opacityAt(300), 0.625, 1e-3);
    // 150 and 1050 both lie 450 ms from the dimmest point at 600, so they must give the same
    // opacity.
    EXPECT_NEAR(LampBlink::opacityAt(150), LampBlink::opacityAt(1050), 1e-9);
    EXPECT_GT(LampBlink::opacityAt(100), LampBlink::opacityAt(200));
}

TEST_F(Blinking, ReduceMotionHoldsTheLampSteady)
{
    setReduceMotion(true);
    StatusLights lights;
    lights.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lights, failureBoundMs));
    lights.setScanning(true);
    // Only the movement is dropped: the lamp stays at full opacity and the accessible name still
    // reports the scan.
    EXPECT_FALSE(lights.blinking());
    EXPECT_EQ(lights.scanOpacity(), 1);
    EXPECT_EQ(lights.accessibleName(), QStringLiteral("Scanning"));

    // Followed while shown: blinking once motion is allowed, steady again when it is not.
    setReduceMotion(false);
    EXPECT_TRUE(lights.blinking());
    setReduceMotion(true);
    EXPECT_FALSE(lights.blinking());
    EXPECT_EQ(lights.scanOpacity(), 1);
}

TEST_F(Blinking, EndingAScanRestoresFullOpacityAtOnce)
{
    StatusLights lights;
    lights.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lights, failureBoundMs));
    lights.setScanning(true);
    ASSERT_TRUE(lights.blinking());
    // Waits until the lamp has visibly dimmed, since otherwise the check for full opacity below
    // could pass without anything being restored. The wait ends as soon as the condition holds; 60
    // seconds is just the upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lights.scanOpacity() < 0.9; }, 60'000));
    lights.setScanning(false);
    EXPECT_FALSE(lights.blinking());
    EXPECT_EQ(lights.scanOpacity(), 1);
    // A new scan starts again from full opacity.
    lights.setScanning(true);
    EXPECT_EQ(lights.scanOpacity(), 1);
    EXPECT_TRUE(lights.blinking());
}

TEST_F(Blinking, OnlyShownScanningLampsRunATimer)
{
    StatusLights idle;
    idle.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&idle, failureBoundMs));
    // Being online lights a lamp but gives no reason to blink.
    idle.setOnline(true);
    EXPECT_FALSE(idle.blinking());

    StatusLights hidden;
    // The scan is remembered while hidden, so showing the widget is enough to start the blink.
    hidden.setScanning(true);
    EXPECT_FALSE(hidden.blinking());
    hidden.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hidden, failureBoundMs));
    EXPECT_TRUE(hidden.blinking());
    hidden.hide();
    EXPECT_FALSE(hidden.blinking());
}

TEST(StatusLightsInTests, TheTestSwitchRunsNoLoop)
{
    // Uses no fixture, because Blinking would turn the instant switch off and so remove the very
    // condition under test.
    ASSERT_TRUE(Motion::instant());
    StatusLights lights;
    lights.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lights, failureBoundMs));
    lights.setScanning(true);
    EXPECT_FALSE(lights.blinking());
    EXPECT_EQ(lights.scanOpacity(), 1);
}

TEST_F(Blinking, SharedBlinkRunsWhileHeld)
{
    LampBlink& blink = LampBlink::shared();
    // The blink is shared by the whole process, so this also requires that no earlier holder is
    // still registered.
    EXPECT_FALSE(blink.running());
    // Allocated on the heap so that it can be destroyed in the middle of the test while it still
    // holds the blink.
    auto* sidebar = new QObject;
    QObject other;
    blink.hold(sidebar, true);
    blink.hold(&other, true);
    EXPECT_TRUE(blink.running());
    blink.hold(&other, false);
    // Holds are tracked per object: one release must not stop the blink for the remaining holder.
    EXPECT_TRUE(blink.running());
    // A holder that goes away lets go.
    delete sidebar;
    EXPECT_FALSE(blink.running());
    EXPECT_EQ(blink.opacity(), 1);
}

} // namespace

/*
 * Checks the measures of the bars and of the storage bubble, then moves the mouse over a live
 * UsageBar. The width and frame functions are static and take plain values, so tables cover their
 * edge cases without a window. The hatch's frame matters twice: it places the blocked part and
 * decides where the hover bubble opens. That test uses a fake scheduler, so the hover delay ends
 * on command.
 */
#include "ui/kit/Fonts.h"
#include "ui/kit/HoverBubble.h"
#include "ui/kit/SizeBar.h"
#include "ui/kit/StorageBubble.h"
#include "ui/kit/UsageBar.h"

#include "support/CoreFakes.h"
#include "support/FailureBound.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Decimal, so TB / 1000 is 1 GB and TB / 10 reads as 100.00 GB in the bubble.
constexpr int64_t TB = 1'000'000'000'000;

TEST(UsageBar, Widths)
{
    const struct {
        const char* what;
        // In the order used, blocked, capacity. In the row near the 64-bit limit the two halves
        // add up to exactly the capacity, which still fits.
        UsageBar::Values values;
        qreal w, h;
        // With 150 wide, 40 % gives 60 and 10 % gives 15. A share of 0.1 % would be 0.15 and is
        // raised to the height, 7. The used part goes first: at 60 % each it gets 90, and the
        // blocked part gets the remaining 60 of the 90 it asked for.
        UsageBar::Widths widths;
    } cases[] = {
        {"no capacity", {50, 20, 0}, 150, 7, {0, 0}},
        {"negative capacity", {50, 20, -1}, 150, 7, {0, 0}},
        {"empty", {0, 0, TB}, 150, 7, {0, 0}},
        {"0.1 % is a dot the bar's height wide", {TB / 1000, 0, TB}, 150, 7, {7, 0}},
        {"40 % with 10 % blocked", {4 * TB / 10, TB / 10, TB}, 150, 7, {60, 15}},
        {"nothing used, 25 % blocked", {0, TB / 4, TB}, 150, 7, {0, 37.5}},
        {"full", {TB, 0, TB}, 150, 7, {150, 0}},
        {"over capacity, blocked too", {2 * TB, TB, TB}, 150, 7, {150, 0}},
        {"used and blocked past the end", {6 * TB / 10, 6 * TB / 10, TB}, 150, 7, {90, 60}},
        {"a bar narrower than high", {TB, 0, TB}, 5, 7, {7, 0}},
        {"sizes near the 64-bit limit",
         {std::numeric_limits<int64_t>::max() / 2, std::numeric_limits<int64_t>::max() / 2,
          std::numeric_limits<int64_t>::max() - 1},
         100,
         7,
         {50, 50}},
        // Its texts read "— of — used": the bar shows no share either.
        {"a capacity at the bound, where a sum stopped",
         {std::numeric_limits<int64_t>::max() / 2, 0, std::numeric_limits<int64_t>::max()}, 100, 7, {0, 0}},
    };
    for (const auto& c : cases) {
        const UsageBar::Widths got = UsageBar::widths(c.values, c.w, c.h);
        EXPECT_NEAR(got.used, c.widths.used, 1e-9) << c.what;
        EXPECT_NEAR(got.blocked, c.widths.blocked, 1e-9) << c.what;
    }
}

TEST(UsageBar, HatchFrame)
{
    // The bar does not start at 0, so a frame that forgot its origin would fail.
    const QRectF bar(10, 20, 150, 7);
    const struct {
        const char* what;
        UsageBar::Values values;
        QRectF frame;
    } cases[] = {
        // Under the used part's rounded end too: shifted left by h / 2 and that much wider.
        {"40 % with 10 % blocked", {4 * TB / 10, TB / 10, TB}, QRectF(10 + 60 - 3.5, 20, 15 + 3.5, 7)},
        {"nothing used", {0, TB / 4, TB}, QRectF(10, 20, 37.5, 7)},
        {"a used dot", {TB / 1000, TB / 10, TB}, QRectF(10 + 3.5, 20, 15 + 3.5, 7)},
        {"no blocked space", {TB / 2, 0, TB}, QRectF()},
        {"over capacity", {2 * TB, TB, TB}, QRectF()},
        {"no capacity", {0, TB, 0}, QRectF()},
    };
    for (const auto& c : cases) {
        const QRectF got = UsageBar::hatchFrame(c.values, bar);
        // A null frame means no hatch. Only emptiness is compared then, since the position of an
        // empty rectangle says nothing.
        if (c.frame.isNull()) {
            EXPECT_TRUE(got.isEmpty()) << c.what;
            continue;
        }
        EXPECT_NEAR(got.left(), c.frame.left(), 1e-9) << c.what;
        EXPECT_NEAR(got.width(), c.frame.width(), 1e-9) << c.what;
        EXPECT_EQ(got.top(), c.frame.top()) << c.what;
        EXPECT_EQ(got.height(), c.frame.height()) << c.what;
    }
}

TEST(SizeBar, FillWidth)
{
    const struct {
        double fraction;
        qreal w;
        // Any positive share fills at least 6: 0.001 of 60 would be 0.06. That minimum wins over
        // the bar's width too, so 1.5 of a 4 wide bar is cut to 4 and then raised to 6. Negative
        // and NaN give 0.
        qreal fill;
    } cases[] = {
        {0, 60, 0},    {-0.5, 60, 0}, {std::nan(""), 60, 0}, {0.001, 60, 6},
        {0.5, 60, 30}, {1, 60, 60},   {1.5, 60, 60},         {std::numeric_limits<double>::infinity(), 60, 60},
        {1.5, 4, 6},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SizeBar::fillWidth(c.fraction, c.w), c.fill) << c.fraction;
}

// Delivers the move synchronously and straight to the host, in its own coordinates, so the real
// cursor plays no part.
void moveTo(QWidget* host, QPointF position)
{
    QMouseEvent move(QEvent::MouseMove, position, host->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(host, &move);
}

TEST(UsageBar, BlockedSpaceBubbleOpensOnlyOverTheHatch)
{
    FakeScheduler scheduler;
    QWidget window;
    // The window owns the bar and is declared after the scheduler, so the bar is gone before the
    // scheduler is.
    auto* bar = new UsageBar(7, &window, &scheduler);
    bar->setGeometry(10, 10, 150, 7);
    // The used part is 60 wide and the blocked one 15, so the hatch's frame runs from 60 - 3.5 =
    // 56.5 to 75. Of the points below, 58 is inside; 20 and 120 are outside.
    bar->setValues({4 * TB / 10, TB / 10, TB});
    window.resize(200, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, failureBoundMs));
    EXPECT_EQ(bar->height(), 7);

    // On the used part, outside the hatch's frame: nothing starts.
    moveTo(bar, {20, 3});
    EXPECT_EQ(scheduler.pending(550), 0);
    // Under the used part's rounded end, which still belongs to the hatch's frame.
    moveTo(bar, {58, 3});
    EXPECT_EQ(scheduler.pending(550), 1);
    scheduler.fireAfter(550);
    ASSERT_TRUE(bar->blockedBubble()->shown());
    auto* content = bar->blockedBubble()->window()->findChild<StorageBubble*>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->title(), QStringLiteral("Blocked space"));
    EXPECT_EQ(content->sizeText(), QStringLiteral("100.00 GB"));

    moveTo(bar, {120, 3});
    // Closing needs no scheduler step: leaving the frame is enough.
    EXPECT_FALSE(bar->blockedBubble()->shown());
}

} // namespace

namespace {

TEST(StorageBubble, KeepsItsIdealSize)
{
    const StorageBubble bubble(std::nullopt, QStringLiteral("Blocked space"), 1'500'000'000);
    EXPECT_EQ(bubble.sizeText(), QStringLiteral("1.50 GB"));
    // These fonts must match the bubble's own, or the sums below no longer describe it.
    const QFontMetricsF title(Theme::font(12, QFont::DemiBold));
    const QFontMetricsF size(Theme::font(11, QFont::Normal, Theme::Digits::equal));
    // Padding 11 and 8, a 9 swatch 7 before the column, the two lines 1 apart.
    const qreal width =
        11 + 9 + 7 + std::max(title.horizontalAdvance(bubble.title()), size.horizontalAdvance(bubble.sizeText())) + 11;
    const qreal height = 8 + title.ascent() + title.descent() + 1 + size.height() + 8;
    // Rounded up, as a size cut down to whole pixels could clip the text.
    EXPECT_EQ(bubble.sizeHint(), QSize(int(std::ceil(width)), int(std::ceil(height))));
    EXPECT_EQ(bubble.minimumSizeHint(), bubble.sizeHint());

    // A longer title widens the bubble; it never wraps.
    const StorageBubble longer(std::nullopt, QStringLiteral("Documents, spreadsheets and presentations"), 1);
    EXPECT_GT(longer.sizeHint().width(), bubble.sizeHint().width());
    // The same height shows that the longer title still takes one line.
    EXPECT_EQ(longer.sizeHint().height(), bubble.sizeHint().height());
}

} // namespace

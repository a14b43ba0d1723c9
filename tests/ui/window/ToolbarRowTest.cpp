/*
 * Checks which items ToolbarRow shows after showItems and how its sort menu comes and goes. With
 * motion on, the menu fades while the other items change at once; with motion off, the menu
 * changes at once as well. The fade tests run on real timers, so they show the window first and
 * then poll the menu's opacity or visibility until it gets where it should.
 */
#include "ui/window/ToolbarRow.h"

#include "core/Scheduler.h"
#include "platform/Settings.h"
#include "support/FailureBound.h"
#include "ui/browser/ColumnSortMenu.h"
#include "ui/kit/GlassSlider.h"
#include "ui/kit/GlassTextSegmented.h"
#include "ui/kit/LayerOpacity.h"
#include "ui/kit/Motion.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ContentRules::LayoutPicker;
using ContentRules::ToolbarItems;

ToolbarItems columnsItems(bool sortMenu)
{
    ToolbarItems items;
    items.scopeSwitch = true;
    items.sortMenu = sortMenu;
    items.layoutPicker = LayoutPicker::browser;
    items.slider = ContentRules::ScaleControl{QStringLiteral("browserScale"), 0.75, 1.6};
    return items;
}

// The sort menu's fade plays in real time here; every other test changes at once.
class ToolbarRowFade : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_row.setSortMenu(new ColumnSortMenu(m_settings));
        m_row.resize(700, ToolbarRow::rowHeight);
        m_row.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_row, failureBoundMs));
        Motion::setInstant(false);
    }
    // The motion switch outlives the fixture, so it is put back for the tests that follow.
    // GoogleTest runs this even after a fatal failure in SetUp.
    void TearDown() override { Motion::setInstant(true); }

    qreal opacity() const { return LayerOpacity::own(m_row.sortMenu()); }
    bool settlesAt(qreal value)
    {
        // The minute is only an upper bound; the wait ends as soon as the value is reached.
        return QTest::qWaitFor([&] { return opacity() == value; }, 60'000);
    }

    TimerScheduler m_scheduler;
    QTemporaryDir m_dir;
    Settings m_settings{m_dir.filePath(QStringLiteral("settings.ini"))};
    // Declared last, so it is destroyed before the scheduler it uses and the settings its menu was
    // given.
    ToolbarRow m_row{m_scheduler};
};

TEST_F(ToolbarRowFade, TheSortMenuFadesInAndOutWhileTheOtherItemsChangeAtOnce)
{
    // The first showing does not fade.
    m_row.showItems(columnsItems(true));
    EXPECT_TRUE(m_row.sortMenu()->isVisible());
    EXPECT_EQ(opacity(), 1);

    m_row.showItems(columnsItems(false));
    // Still there, on its way out.
    EXPECT_TRUE(m_row.sortMenu()->isVisible());
    // Only above 0, since the fade may not have taken its first step yet.
    EXPECT_GT(opacity(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_row.sortMenu()->isHidden(); }, 60'000));
    EXPECT_EQ(opacity(), 0);

    // Back in: in place at once, from nothing.
    m_row.showItems(columnsItems(true));
    EXPECT_TRUE(m_row.sortMenu()->isVisible());
    EXPECT_LT(opacity(), 1);
    EXPECT_TRUE(settlesAt(1));
    EXPECT_TRUE(m_row.sortMenu()->isVisible());

    // Whatever else changes meanwhile does so at once.
    ToolbarItems overview;
    overview.layoutPicker = LayoutPicker::overview;
    m_row.showItems(overview);
    EXPECT_FALSE(m_row.scopeSwitch()->isVisible());
    EXPECT_FALSE(m_row.slider()->isVisible());
    EXPECT_EQ(m_row.layoutPicker()->items().size(), 2);
    // The overview has no sort menu either, but the menu is still visible while it fades out.
    EXPECT_TRUE(m_row.sortMenu()->isVisible());
}

TEST_F(ToolbarRowFade, TurningBackMidwayKeepsTheMenu)
{
    m_row.showItems(columnsItems(true));
    m_row.showItems(columnsItems(false));
    // Waits until the fade-out has really begun; turning back earlier would test nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return opacity() < 1; }, 60'000));
    m_row.showItems(columnsItems(true));
    EXPECT_TRUE(settlesAt(1));
    // The abandoned fade-out must not hide the menu when the fade back in is over.
    EXPECT_TRUE(m_row.sortMenu()->isVisible());
}

TEST(ToolbarRowTest, WithoutMotionTheSortMenuComesAndGoesAtOnce)
{
    TimerScheduler scheduler;
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("settings.ini")));
    ToolbarRow row(scheduler);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row, failureBoundMs));
    // Set after the items: it takes their word.
    row.showItems(columnsItems(true));
    row.setSortMenu(new ColumnSortMenu(settings));
    EXPECT_TRUE(row.sortMenu()->isVisible());
    EXPECT_EQ(LayerOpacity::own(row.sortMenu()), 1);
    row.showItems(columnsItems(false));
    EXPECT_TRUE(row.sortMenu()->isHidden());
    row.showItems(columnsItems(true));
    EXPECT_TRUE(row.sortMenu()->isVisible());
    EXPECT_EQ(LayerOpacity::own(row.sortMenu()), 1);
    // Without a menu of its own the slot never shows.
    row.setSortMenu(nullptr);
    // sortMenu() still returns a widget to ask, and it stays hidden although the last items call
    // for a sort menu.
    EXPECT_TRUE(row.sortMenu()->isHidden());
}

} // namespace

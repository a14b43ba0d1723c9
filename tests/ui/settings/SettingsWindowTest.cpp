#include "platform/Settings.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/AppearanceMode.h"
#include "ui/settings/SettingsSidebar.h"
#include "ui/settings/AppSettingsView.h"
#include "ui/settings/MenuBarView.h"

#include "support/CoordinatorHarness.h"
#include "support/FailureBound.h"

#include <QCoreApplication>
#include <QScreen>
#include <QTest>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct PaneCase {
    const char* stored; // nullptr: absent
    AppSettingsView::Pane shown;
};

TEST(AppSettingsView, StoredPaneSelectsExactlyAndChoosingStoresIt)
{
    using Pane = AppSettingsView::Pane;
    const PaneCase cases[] = {
        {nullptr, Pane::general}, {"general", Pane::general}, {"theme", Pane::theme},  {"media", Pane::media},
        {"Theme", Pane::general}, {"", Pane::general},        {"other", Pane::general},
    };
    for (const PaneCase& c : cases) {
        CoordinatorHarness core;
        Settings& settings = *core.m_settings;
        if (c.stored)
            settings.setValue(QStringLiteral("settingsPane"), QString::fromLatin1(c.stored));
        AppSettingsView view(core.start(), settings);
        EXPECT_EQ(view.shownPane(), c.shown) << (c.stored ? c.stored : "(absent)");
        // Showing writes nothing.
        EXPECT_EQ(settings.contains(QStringLiteral("settingsPane")), c.stored != nullptr);
        if (c.stored) {
            EXPECT_EQ(settings.text(QStringLiteral("settingsPane")), QString::fromLatin1(c.stored));
        }
    }
}

TEST(AppSettingsView, ChoosingAPaneStoresItsRawText)
{
    CoordinatorHarness core;
    Settings& settings = *core.m_settings;
    AppSettingsView view(core.start(), settings);
    view.choose(AppSettingsView::Pane::theme);
    EXPECT_EQ(settings.text(QStringLiteral("settingsPane")), QStringLiteral("theme"));
    EXPECT_EQ(view.shownPane(), AppSettingsView::Pane::theme);
    view.choose(AppSettingsView::Pane::general);
    EXPECT_EQ(settings.text(QStringLiteral("settingsPane")), QStringLiteral("general"));
    EXPECT_EQ(view.size(), QSize(820, 600));
}

// The chosen pane's row is marked by the appearance's quiet grey, the grey the rest of the program
// marks a selection with outside the main window, whatever highlight the palette in use holds (the
// style's own palette, where the desktop names no colour scheme, holds a blue one).
TEST(AppSettingsView, TheChosenPaneIsMarkedInTheAppearancesGrey)
{
    CoordinatorHarness core;
    AppSettingsView view(core.start(), *core.m_settings);
    view.show();
    struct Case {
        AppearanceMode mode;
        Appearance look;
    };
    const Case cases[] = {
        {AppearanceMode::light, Appearance::light},
        {AppearanceMode::dark, Appearance::dark},
        // No desktop preference here: the style's palette, a light one.
        {AppearanceMode::system, Appearance::light},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode.rawValue()));
        AppearanceMode::apply(c.mode);
        QCoreApplication::processEvents();
        SettingsSidebar& list = *view.sidebar();
        const QRect row = list.visualRect(list.model()->index(list.currentRow(), 0));
        const QImage image = list.viewport()->grab(row).toImage();
        // Inside the highlight, past the title's end.
        const QColor fill = image.pixelColor(image.width() - SettingsSidebar::sideMargin - 8, image.height() / 2);
        EXPECT_EQ(fill.rgb(), appearancePalette(c.look).color(QPalette::Highlight).rgb());
    }
    AppearanceMode::apply(AppearanceMode::system);
}

TEST(MenuBarView, IconIsThreeSlabsWithTheirLampsCutOut)
{
    const QImage image = MenuBarView::drawIcon(4.0).toImage();
    ASSERT_EQ(image.size(), QSize(72, 64));
    const auto alphaAt = [&](qreal x, qreal y) { return qAlpha(image.pixel(qRound(x * 4), qRound(y * 4))); };
    // Inside the middle slab, beside its lamp.
    EXPECT_EQ(alphaAt(5.0, 8.0), 255);
    // The middle lamp's centre is a hole; the gap between two slabs (under a px wide) stays clear.
    EXPECT_EQ(alphaAt(15.0, 8.0), 0);
    EXPECT_LT(alphaAt(5.0, 5.5), 128);
    EXPECT_EQ(alphaAt(17.8, 8.0), 0);
    EXPECT_FALSE(MenuBarView::icon().isNull());
}

TEST(AppSettingsView, OpensCentredOverTheMainWindowInsideTheAvailableArea)
{
    CoordinatorHarness core;
    AppState& state = core.start();
    QWidget main;
    const QRect available = main.screen()->availableGeometry();
    // The offscreen screen: 800 × 800.
    ASSERT_LT(available.width(), AppSettingsView::fixedSize.width());
    ASSERT_GT(available.height(), AppSettingsView::fixedSize.height() + 100);
    struct Case {
        const char* what;
        QRect mainAt; // empty: no main window shown
    };
    const Case cases[] = {
        {"over the middle", QRect(available.center() - QPoint(150, 100), QSize(300, 200))},
        {"over the bottom left", QRect(available.left() + 10, available.bottom() - 210, 300, 200)},
        {"without a main window", QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.mainAt.isEmpty()) {
            main.setGeometry(c.mainAt);
            main.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, failureBoundMs));
        }
        const QRect over = c.mainAt.isEmpty() ? available : main.geometry();
        AppSettingsView view(state, *core.m_settings);
        view.showOver(c.mainAt.isEmpty() ? nullptr : &main);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, failureBoundMs));
        EXPECT_TRUE(available.contains(view.frameGeometry()))
            << view.frameGeometry().x() << ", " << view.frameGeometry().y() << " " << view.frameGeometry().width()
            << " x " << view.frameGeometry().height();
        // The screen has room for its height, not for its width.
        EXPECT_EQ(view.height(), AppSettingsView::fixedSize.height());
        EXPECT_LT(view.width(), AppSettingsView::fixedSize.width());
        EXPECT_EQ(view.minimumSize(), view.maximumSize());
        if (view.frameGeometry().bottom() < available.bottom() && view.frameGeometry().top() > available.top()) {
            EXPECT_LE(std::abs(view.geometry().center().y() - over.center().y()), 1);
        }
        // Shown already, it stays where the person put it.
        const QRect placed = view.geometry();
        main.move(main.pos() + QPoint(0, 40));
        view.showOver(&main);
        EXPECT_EQ(view.geometry(), placed);
        main.hide();
    }
}

} // namespace

/*
 * Checks the main window's name and title, the pure size calculation behind its opening, and the
 * real result on the test's own screen. The size cases call fit() with made-up areas and build no
 * window, so they hold on any machine. The last test shows a window over a started coordinator and
 * compares its frame with the screen it landed on.
 */
#include "ui/window/MainWindow.h"

#include "support/CoordinatorHarness.h"
#include "support/FailureBound.h"
#include "ui/window/ContentView.h"

#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

TEST(MainWindow, OpensAsTheNamedMainWindow)
{
    MainWindow window;
    window.show();
    EXPECT_EQ(window.objectName(), QStringLiteral("main"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Cairnkeeper"));
}

TEST(MainWindow, TheFirstAndLeastSizesFitTheAvailableAreaOfTheScreen)
{
    const QMargins frame(1, 24, 1, 1);
    const QSize menuBar(0, 25);
    struct Case {
        const char* what;
        QRect available;
        QSize size;
        QSize least;
    };
    // The first size gives way to the room inside the frame: 1024 x 672 leaves 1024 - 2 by 672 -
    // 25, so 1022 x 647. The least height also gives up the menu bar, 461 - 25 = 436, and stops at
    // 0 where 15 - 25 would go below it.
    const Case cases[] = {
        {"1920 x 1080 less a panel", QRect(0, 0, 1920, 1050), QSize(1100, 700), QSize(860, 520)},
        {"1600 x 1000, a second screen", QRect(1920, 0, 1600, 1000), QSize(1100, 700), QSize(860, 520)},
        {"1024 x 700 less a panel", QRect(0, 28, 1024, 672), QSize(1022, 647), QSize(860, 520)},
        {"1600 x 1000 at twice the pixels", QRect(0, 0, 800, 486), QSize(798, 461), QSize(798, 436)},
        {"a screen too small for the menu bar", QRect(0, 0, 640, 40), QSize(638, 15), QSize(638, 0)},
        {"no screen", QRect(), QSize(1100, 700), QSize(860, 520)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MainWindow::Fit fit = MainWindow::fit(c.available, frame, menuBar);
        EXPECT_EQ(fit.size, c.size);
        EXPECT_EQ(fit.least, c.least);
    }
}

// The offscreen screen is 800 pixels wide, narrower than the window's first size and its content's
// least width.
TEST(MainWindow, OpensInsideTheAvailableAreaOfItsScreenWithItsMenuBar)
{
    // Declared before the window, so the coordinator outlives the window that points to it.
    CoordinatorHarness core;
    MainWindow window(&core.start());
    const QRect available = window.screen()->availableGeometry();
    ASSERT_LT(available.width(), MainWindow::firstSize.width());
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("Quit"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, failureBoundMs));
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << window.frameGeometry().width() << " x " << window.frameGeometry().height();
    EXPECT_LE(window.minimumSizeHint().width(), window.width());
    EXPECT_LE(window.minimumSizeHint().height(), window.height());
    // Where the screen has room, the first size holds.
    if (available.height() >= MainWindow::firstSize.height() + 100) {
        EXPECT_EQ(window.height(), MainWindow::firstSize.height());
    }
    // The content is laid out whole in the room it has, not cut at the window's edge.
    ContentView* content = window.contentView();
    EXPECT_TRUE(window.rect().contains(content->geometry()));
}

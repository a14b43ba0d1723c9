/*
 * Checks the arithmetic that keeps a window, with the frame around it, inside the available part
 * of a screen. The rectangles given and expected are those of the client area, so the frame's
 * margins show up as the gap to the area's edges. A window is moved where that is enough and
 * shrunk only where it is larger than the room.
 */
#include "ui/kit/ScreenRoom.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenRoom, AWindowIsMovedAndIfNeedBeShrunkIntoTheAvailableArea)
{
    // QMargins takes left, top, right, bottom. On this screen the client area can therefore start
    // at (1, 24) and be at most 1598 by 975.
    const QMargins frame(1, 24, 1, 1);
    const QRect screen(0, 0, 1600, 1000);
    struct Case {
        const char* what;
        QRect client;
        QRect placed;
    };
    const Case cases[] = {
        {"inside already", QRect(100, 100, 640, 520), QRect(100, 100, 640, 520)},
        {"below the bottom", QRect(480, 700, 640, 520), QRect(480, 1000 - 1 - 520, 640, 520)},
        {"above the top", QRect(480, -50, 640, 520), QRect(480, 24, 640, 520)},
        {"off the right", QRect(1200, 100, 640, 520), QRect(1600 - 1 - 640, 100, 640, 520)},
        {"off the left", QRect(-300, 100, 640, 520), QRect(1, 100, 640, 520)},
        {"taller than the screen", QRect(0, 0, 640, 1200), QRect(1, 24, 640, 1000 - 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScreenRoom::placeWithin(c.client, frame, screen), c.placed);
    }
}

TEST(ScreenRoom, AWindowOpensCentredOverAnotherAsFarAsTheAreaAllows)
{
    const QMargins frame(1, 24, 1, 1);
    // A second screen right of the first, less a panel of 30 at its top.
    const QRect area(1600, 30, 1024, 670);
    const QSize settings(820, 600);
    struct Case {
        const char* what;
        QRect over;
        QRect placed;
    };
    // The first centres on x = 1700 + 450 - 410 = 1740. The second would land at (1340, 300) and
    // is pushed right and up to (1601, 99). The third would start at x = 2290 and is held back at
    // 1803.
    const Case cases[] = {
        {"centred", QRect(1700, 80, 900, 600), QRect(1740, 80, 820, 600)},
        {"over a window at the bottom left", QRect(1600, 500, 300, 200), QRect(1601, 700 - 1 - 600, 820, 600)},
        {"over a window half off the right", QRect(2500, 180, 400, 400), QRect(2624 - 1 - 820, 80, 820, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScreenRoom::centredOver(settings, c.over, frame, area), c.placed);
    }
    // A screen with too little room shrinks it to the room there is.
    EXPECT_EQ(ScreenRoom::centredOver(settings, QRect(0, 0, 800, 500), frame, QRect(0, 0, 800, 500)),
              QRect(1, 24, 798, 475));
}

TEST(ScreenRoom, ASizeFitsTheRoomLeftByTheFrame)
{
    const QMargins frame(4, 32, 4, 4);
    // 1024 less 4 and 4 is 1016, and 672 less 32 and 4 is 636.
    EXPECT_EQ(ScreenRoom::roomFor(frame, QRect(0, 28, 1024, 672)), QSize(1016, 636));
    EXPECT_EQ(ScreenRoom::fitted(QSize(1100, 700), frame, QRect(0, 0, 1920, 1080)), QSize(1100, 700));
    EXPECT_EQ(ScreenRoom::fitted(QSize(1100, 700), frame, QRect(0, 28, 1024, 672)), QSize(1016, 636));
    // No screen: nothing to fit into.
    EXPECT_EQ(ScreenRoom::fitted(QSize(1100, 700), frame, QRect()), QSize(1100, 700));
}

} // namespace

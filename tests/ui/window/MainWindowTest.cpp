#include "ui/window/MainWindow.h"

#include <gtest/gtest.h>

TEST(MainWindow, OpensAsTheNamedMainWindow)
{
    MainWindow window;
    window.show();
    EXPECT_EQ(window.objectName(), QStringLiteral("main"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Cairnkeeper"));
    EXPECT_EQ(window.size(), QSize(1100, 700));
}

/*
 * Sends mouse and key events to a real window through QTest and checks what CurrentEvent reports
 * as the last one. The steps build on each other: an expectation reads the record left by the
 * events sent before it.
 */
#include "support/FailureBound.h"
#include "ui/kit/CurrentEvent.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(CurrentEvent, KeepsTheLatestMouseOrKeyEventUntilTheNext)
{
    CurrentEvent::install();
    CurrentEvent::install(); // once is enough; twice changes nothing
    QWidget window;
    window.resize(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, failureBoundMs));

    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(10, 10));
    // Stops here if nothing was recorded, since the next line dereferences the result.
    ASSERT_TRUE(CurrentEvent::last());
    EXPECT_EQ(*CurrentEvent::last(), (CurrentEvent::Facts{QEvent::MouseButtonPress, Qt::LeftButton}));
    EXPECT_TRUE(CurrentEvent::isLeftMouseDown());
    EXPECT_FALSE(CurrentEvent::isLeftMouseUp());

    // Other events leave it alone.
    window.update();
    // Delivers the paint event that update() only asked for, so an event of another kind has
    // really passed before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(CurrentEvent::isLeftMouseDown());

    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(CurrentEvent::isLeftMouseUp());

    QTest::mousePress(&window, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_FALSE(CurrentEvent::isLeftMouseDown());
    EXPECT_EQ(CurrentEvent::last()->button, Qt::RightButton);
    QTest::mouseRelease(&window, Qt::RightButton, {}, QPoint(10, 10));

    QTest::keyPress(&window, Qt::Key_Space);
    EXPECT_EQ(*CurrentEvent::last(), (CurrentEvent::Facts{QEvent::KeyPress, Qt::NoButton}));
    EXPECT_FALSE(CurrentEvent::isLeftMouseDown());
}

} // namespace

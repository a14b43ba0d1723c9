/*
 * Sends synthetic mouse events to a window topped by a drag area and checks when that area asks
 * for a window move. The fixture replaces the area's move starter with a function that counts its
 * calls in moves and answers with systemMoves, so a test can act as a window manager that takes
 * the move or one that declines it. Events sent to the window's handle let Qt pick the widget
 * under the pointer, which is how the button gets its own press.
 */
#include "support/FailureBound.h"
#include "ui/kit/WindowDragArea.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window whose top row is a drag area with a button on it.
class WindowDragAreaTest : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 100, 400, 200);
        area = new WindowDragArea(window.get());
        area->setGeometry(0, 0, 400, 50);
        button = new QPushButton(QStringLiteral("Add"), area);
        button->setGeometry(300, 10, 80, 30);
        // systemMoves is read when the area calls this, not when it is set, so a test can still
        // change the answer after SetUp.
        area->setMoveStarter([this](QWindow* w) {
            EXPECT_EQ(w, window->windowHandle());
            ++moves;
            return systemMoves;
        });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), failureBoundMs));
    }

    QWindow* handle() const { return window->windowHandle(); }

    std::unique_ptr<QWidget> window;
    WindowDragArea* area = nullptr;
    QPushButton* button = nullptr;
    int moves = 0;
    bool systemMoves = true;
};

TEST_F(WindowDragAreaTest, APressAndAMoveBeyondTheDragDistanceStartOneMove)
{
    const QPoint press(20, 20);
    const int distance = QApplication::startDragDistance();
    QTest::mousePress(handle(), Qt::LeftButton, {}, press);
    // With a drag distance of 10, the pointer goes 5 pixels, which is too little, and then 12,
    // which starts the move.
    QTest::mouseMove(handle(), press + QPoint(distance / 2, 0));
    EXPECT_EQ(moves, 0);
    QTest::mouseMove(handle(), press + QPoint(distance + 2, 0));
    EXPECT_EQ(moves, 1);
    QTest::mouseMove(handle(), press + QPoint(distance + 20, 5));
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, press + QPoint(distance + 20, 5));
    EXPECT_EQ(moves, 1);

    // A plain click moves nothing.
    QTest::mouseClick(handle(), Qt::LeftButton, {}, press);
    EXPECT_EQ(moves, 1);
}

TEST_F(WindowDragAreaTest, APressAChildTakesStartsNoMove)
{
    // The button's geometry is relative to the area, but the area sits at the window's origin, so
    // the point holds for the window too.
    const QPoint onButton = button->geometry().center();
    const QPoint before = window->pos();
    QTest::mousePress(handle(), Qt::LeftButton, {}, onButton);
    // The pointer ends on the bare area, far beyond the drag distance, but Qt keeps sending moves
    // to the widget that took the press.
    QTest::mouseMove(handle(), onButton - QPoint(120, 0));
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, onButton - QPoint(120, 0));
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(window->pos(), before);
}

TEST_F(WindowDragAreaTest, WithoutTheWindowManagerTheAreaMovesTheWindowByThePointersTravel)
{
    systemMoves = false;
    const QPoint before = window->pos();
    QTest::mousePress(handle(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(handle(), QPoint(50, 27));
    EXPECT_EQ(moves, 1);
    // From (20, 20) to (50, 27) is a travel of (30, 7).
    EXPECT_EQ(window->pos(), before + QPoint(30, 7));
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(20, 20));
}

TEST_F(WindowDragAreaTest, ADoubleClickZoomsAndAThirdClickDrags)
{
    QTest::mouseDClick(handle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(moves, 0);
    // Qt hands the third click of a quick run over as a plain press.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(area, QPoint(60, 20));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_EQ(moves, 1);
    EXPECT_TRUE(window->isMaximized());

    QTest::mouseDClick(handle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(window->isMaximized());
}

TEST_F(WindowDragAreaTest, OtherButtonsDoNothing)
{
    QTest::mousePress(handle(), Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseMove(handle(), QPoint(80, 20));
    QTest::mouseRelease(handle(), Qt::RightButton, {}, QPoint(80, 20));
    QTest::mouseDClick(handle(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(moves, 0);
    EXPECT_FALSE(window->isMaximized());
}

} // namespace

#include "support/FailureBound.h"
#include "ui/kit/CommandScrollZoom.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Counts the wheel events that reach it.
class WheelSink : public QWidget {
public:
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        ++wheels;
        event->accept();
    }
};

// Sends a wheel event to `to` at its centre; gives whether it reached the widget.
bool wheel(WheelSink* to, Qt::KeyboardModifiers modifiers, QPoint pixel, QPoint angle)
{
    const int before = to->wheels;
    const QPointF at = QRectF(to->rect()).center();
    QWheelEvent event(at, to->mapToGlobal(at), pixel, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(to, &event);
    return to->wheels > before;
}

class CommandScrollZoomTest : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(window.get());
        outside = new WheelSink;
        host = new QWidget;
        inside = new WheelSink;
        auto* hostLayout = new QHBoxLayout(host);
        hostLayout->addWidget(inside);
        row->addWidget(outside);
        row->addWidget(host);
        zoom = new CommandScrollZoom(host, [this](double step) { steps.push_back(step); });
        window->resize(600, 300);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), failureBoundMs));
    }

    std::unique_ptr<QWidget> window;
    WheelSink* outside = nullptr;
    QWidget* host = nullptr;
    WheelSink* inside = nullptr;
    CommandScrollZoom* zoom = nullptr;
    std::vector<double> steps;
};

TEST(CommandScrollZoomStep, NotchesAndPixels)
{
    EXPECT_DOUBLE_EQ(CommandScrollZoom::stepFor({}, {0, 120}), 0.04);
    EXPECT_DOUBLE_EQ(CommandScrollZoom::stepFor({}, {0, -240}), -0.08);
    // A pixel delta wins over the angle it comes with.
    EXPECT_DOUBLE_EQ(CommandScrollZoom::stepFor({0, 10}, {0, 120}), 0.04);
    EXPECT_DOUBLE_EQ(CommandScrollZoom::stepFor({0, -5}, {}), -0.02);
    EXPECT_DOUBLE_EQ(CommandScrollZoom::stepFor({30, 0}, {360, 0}), 0);
    EXPECT_DOUBLE_EQ(CommandScrollZoom::stepFor({}, {0, 60}), 0.02);
}

TEST_F(CommandScrollZoomTest, CtrlAndTheWheelOverTheHostZoomAndScrollNothing)
{
    EXPECT_TRUE(zoom->watching());
    EXPECT_FALSE(wheel(inside, Qt::ControlModifier, {}, {0, 120}));
    EXPECT_FALSE(wheel(inside, Qt::ControlModifier | Qt::ShiftModifier, {0, -10}, {0, -120}));
    EXPECT_EQ(steps, (std::vector<double>{0.04, -0.04}));

    // Horizontal only: taken (a scroll area would page), no step.
    EXPECT_FALSE(wheel(inside, Qt::ControlModifier, {}, {120, 0}));
    EXPECT_EQ(steps.size(), 2u);

    // Without Ctrl, and outside the host, the wheel scrolls as usual.
    EXPECT_TRUE(wheel(inside, Qt::NoModifier, {}, {0, 120}));
    EXPECT_TRUE(wheel(outside, Qt::ControlModifier, {}, {0, 120}));
    EXPECT_EQ(steps.size(), 2u);
}

TEST_F(CommandScrollZoomTest, AnotherWindowAndAHiddenHostPass)
{
    WheelSink other;
    other.resize(200, 200);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, failureBoundMs));
    // Even where it lies over the host's place on the screen.
    other.move(host->mapToGlobal(QPoint(0, 0)));
    EXPECT_TRUE(wheel(&other, Qt::ControlModifier, {}, {0, 120}));

    host->hide();
    EXPECT_FALSE(zoom->watching());
    EXPECT_TRUE(wheel(outside, Qt::ControlModifier, {}, {0, 120}));
    EXPECT_TRUE(wheel(inside, Qt::ControlModifier, {}, {0, 120}));
    host->show();
    EXPECT_TRUE(zoom->watching());
    EXPECT_FALSE(wheel(inside, Qt::ControlModifier, {}, {0, 120}));
    EXPECT_EQ(steps, (std::vector<double>{0.04}));

    // Once the hook is gone every event passes.
    delete zoom;
    EXPECT_TRUE(wheel(inside, Qt::ControlModifier, {}, {0, 120}));
}

} // namespace

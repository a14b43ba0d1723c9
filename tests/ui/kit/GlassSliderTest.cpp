#include "ui/kit/GlassSlider.h"
#include "ui/kit/ScaleSlider.h"
#include "ui/kit/ThemeColors.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class SliderHost : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        QWidget::mousePressEvent(event);
    }
};

struct PressCase {
    const char* name;
    double minimum, maximum;
    int width;
    // Where the press lands: the knob's half length plus this many times the knob's travel,
    // plus `extra` points.
    double along;
    double extra;
    double expected;
};

TEST(ScaleSlider, APressSetsTheValueUnderThePointer)
{
    const PressCase cases[] = {
        {"middle", 0.6, 1.6, 84, 0.5, 0, 1.1},
        {"left end", 0.6, 1.6, 84, 0, 0, 0.6},
        {"a quarter", 0.7, 1.5, 84, 0.25, 0, 0.9},
        {"before the start", 0.6, 1.6, 84, 0, -30, 0.6},
        {"past the end", 0.6, 1.6, 84, 1, 30, 1.6},
        {"equal bounds", 1.2, 1.2, 84, 0.3, 0, 1.2},
        // Narrower than the knob plus 1: the raw offset is the fraction.
        {"narrow, 0.25 in", 0.0, 1.0, -1, 0, 0.25, 0.25},
        {"narrow, far in", 0.0, 1.0, -1, 0, 5, 1.0},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScaleSlider slider;
        slider.setRange(c.minimum, c.maximum);
        const int k = slider.knobLength();
        EXPECT_GE(k, 8);
        slider.resize(c.width > 0 ? c.width : k, 16);
        const double travel = slider.width() - k;
        const double x = k / 2.0 + c.along * (c.width > 0 ? travel : 0) + c.extra;
        EXPECT_NEAR(slider.valueAt(x), c.expected, 1e-9);
    }
}

TEST(ScaleSlider, APressIsTheSlidersAndTheDragGoesOnOutside)
{
    SliderHost window;
    auto* column = new QVBoxLayout(&window);
    auto* list = new QLineEdit;
    auto* control = new GlassSlider(0.6, 1.6);
    column->addWidget(list);
    column->addWidget(control);
    control->setValue(0.6);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list->setFocus();
    QSignalSpy edited(control, &GlassSlider::valueEdited);

    ScaleSlider* slider = control->slider();
    ASSERT_EQ(slider->size(), QSize(84, 16));
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(42, 8));
    EXPECT_EQ(window.presses, 0);
    EXPECT_TRUE(list->hasFocus());
    ASSERT_EQ(edited.size(), 1);
    EXPECT_NEAR(edited.at(0).at(0).toDouble(), 1.1, 1e-9);
    EXPECT_NEAR(control->value(), 1.1, 1e-9);
    EXPECT_EQ(slider->QSlider::value(), ScaleSlider::steps / 2);

    // Dragged far past the end, the value stays at the maximum.
    QMouseEvent drag(QEvent::MouseMove, QPointF(400, 8), slider->mapToGlobal(QPointF(400, 8)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &drag);
    EXPECT_DOUBLE_EQ(control->value(), 1.6);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(-50, 8));
    EXPECT_DOUBLE_EQ(control->value(), 0.6);
    EXPECT_EQ(edited.size(), 3);

    // Other buttons are not the slider's: they reach what lies beneath and move nothing.
    QTest::mouseClick(slider, Qt::RightButton, {}, QPoint(70, 8));
    QTest::mouseClick(slider, Qt::MiddleButton, {}, QPoint(70, 8));
    EXPECT_EQ(window.presses, 2);
    EXPECT_DOUBLE_EQ(control->value(), 0.6);
    EXPECT_EQ(slider->QSlider::value(), 0);
    EXPECT_EQ(edited.size(), 3);

    // The track is filled in the accent colour, whatever the appearance's highlight.
    EXPECT_EQ(slider->palette().color(QPalette::Highlight), Theme::accentColor());
    EXPECT_EQ(control->toolTip(), QStringLiteral("Size – or hold Ctrl and scroll"));
    EXPECT_EQ(control->accessibleName(), QStringLiteral("Size"));
}

TEST(ScaleSlider, TheCallersValueAppliesOnlyBeyondATenThousandth)
{
    GlassSlider control(0.75, 1.6);
    QSignalSpy edited(&control, &GlassSlider::valueEdited);
    control.setValue(1.1);
    EXPECT_DOUBLE_EQ(control.value(), 1.1);
    control.setValue(1.10008);
    EXPECT_DOUBLE_EQ(control.value(), 1.1);
    control.setValue(1.09995);
    EXPECT_DOUBLE_EQ(control.value(), 1.1);
    control.setValue(1.1002);
    EXPECT_DOUBLE_EQ(control.value(), 1.1002);
    control.setValue(9);
    EXPECT_DOUBLE_EQ(control.value(), 1.6);
    EXPECT_EQ(edited.size(), 0);
}

} // namespace

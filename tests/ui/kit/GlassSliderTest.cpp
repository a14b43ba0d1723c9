/*
 * Checks a slider over a range of scales and the capsule control around it: how a pointer position
 * becomes a value, what is painted for it, and how edits are reported. The tests drive real
 * widgets with synthetic events, then read back the value, the edit signal or rendered pixels.
 * Painting is judged by drawing the slider over a grey backdrop and comparing single pixels within
 * tolerances. Changes by pointer or accessibility interface must emit valueEdited, while
 * setValue() from code stays silent. Values beyond the range end at the nearer bound.
 */
#include "support/FailureBound.h"
#include "ui/kit/GlassSlider.h"
#include "ui/kit/ScaleSlider.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/ThemeColors.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Lies beneath the slider and counts the presses that reach it. Qt passes a mouse press on to the
// parent when a widget ignores it, so a count above zero means that the slider left it alone.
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

// One press and the value it must give. A positive width is the slider's width in points; -1 asks
// for a slider exactly as wide as its knob, which leaves no travel.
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

// Expects minimum + fraction * (maximum - minimum), where the fraction is (x - k / 2) / travel,
// held between 0 and 1. For "a quarter" that is 0.7 + 0.25 * 0.8 = 0.9.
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
        // With no travel, along drops out and extra alone decides: 0.25 past the knob's half
        // length gives the fraction 0.25, and 5 is cut to 1.
        const double x = k / 2.0 + c.along * (c.width > 0 ? travel : 0) + c.extra;
        EXPECT_NEAR(slider.valueAt(x), c.expected, 1e-9);
    }
}

// Follows one drag from press to release and counts the edits: the press, the move and the release
// report one each, which makes three.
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
    // hasFocus() needs an active window, so the focus check below depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, failureBoundMs));
    list->setFocus();
    QSignalSpy edited(control, &GlassSlider::valueEdited);

    ScaleSlider* slider = control->slider();
    ASSERT_EQ(slider->size(), QSize(84, 16));
    // x = 42 is the middle of 84 points and so half the travel whatever the knob's length: k / 2 +
    // (84 - k) / 2 = 42. In the range 0.6 to 1.6 that is 1.1.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(42, 8));
    EXPECT_EQ(window.presses, 0);
    EXPECT_TRUE(list->hasFocus());
    ASSERT_EQ(edited.size(), 1);
    EXPECT_NEAR(edited.at(0).at(0).toDouble(), 1.1, 1e-9);
    EXPECT_NEAR(control->value(), 1.1, 1e-9);
    // The qualified call reads the integer position of the Qt base class, which has to agree with
    // the scale: half of the steps here, 0 at the minimum further down.
    EXPECT_EQ(slider->QSlider::value(), ScaleSlider::steps / 2);

    // Dragged far past the end, the value stays at the maximum.
    QMouseEvent drag(QEvent::MouseMove, QPointF(400, 8), slider->mapToGlobal(QPointF(400, 8)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &drag);
    EXPECT_DOUBLE_EQ(control->value(), 1.6);
    // The release sets the value from its own position too: 50 points left of the slider brings it
    // from 1.6 back to 0.6.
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

    EXPECT_EQ(control->toolTip(), QStringLiteral("Size – or hold Ctrl and scroll"));
    EXPECT_EQ(control->accessibleName(), QStringLiteral("Size"));
}

// The slider drawn over a grey backdrop at a ratio, read back in points.
struct SliderShot {
    QImage image;
    qreal ratio;
    QRgb at(qreal x, qreal y) const { return image.pixel(QPointF(x * ratio, y * ratio).toPoint()); }
};

// DrawChildren without DrawWindowBackground keeps the widget's own background out, so the grey
// shows wherever the slider paints nothing. The device pixel ratio lets the slider paint in points
// on an image that is ratio times larger.
SliderShot shoot(ScaleSlider& slider, qreal ratio)
{
    QImage image(slider.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(0x80, 0x80, 0x80));
    slider.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return {image, ratio};
}

// Allows 3 steps per channel for rounding. An edge pixel half accent and half grey backdrop is
// already too far off to count.
bool isAccent(QRgb p)
{
    return std::abs(qRed(p) - 0x9C) <= 3 && std::abs(qGreen(p) - 0xFF) <= 3 && std::abs(qBlue(p) - 0x08) <= 3;
}

// The largest difference among the three colour channels; alpha is left out. (10, 20, 30) and (12,
// 15, 30) are 5 apart.
int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The slider paints its own: a round knob whose centre stands where the value maps it, and the
// groove in the accent colour up to the knob and not beyond, at both ends and between.
TEST(ScaleSlider, ARoundKnobOverAGrooveFilledInTheAccentUpToIt)
{
    const QColor knobs[] = {Qt::white, QColor(0xCF, 0xCF, 0xD2)};
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        for (const qreal ratio : {1.0, 2.0}) {
            for (const double f : {0.0, 0.3, 0.5, 1.0}) {
                SCOPED_TRACE(testing::Message() << (appearance == Appearance::dark ? "dark" : "light") << " @"
                                                << ratio << " at " << f);
                ScaleSlider slider;
                slider.setPalette(appearancePalette(appearance));
                slider.resize(84, 16);
                slider.setRange(0.6, 1.6);
                // The range is exactly 1 wide, so f is both the fraction of the travel and the
                // distance above 0.6.
                slider.setValue(0.6 + f);
                const SliderShot shot = shoot(slider, ratio);
                const qreal k = slider.knobLength();
                const qreal centre = k / 2 + f * (84 - k);
                // Under the pointer that set this value.
                EXPECT_NEAR(slider.valueAt(centre), 0.6 + f, 1e-9);

                const QRgb knob = knobs[appearance == Appearance::dark ? 1 : 0].rgb();
                EXPECT_LE(distance(shot.at(centre, 8), knob), 2);
                // Round: the corners of the knob's square are not the knob.
                for (const QPointF corner : {QPointF(-5, -5), QPointF(5, -5), QPointF(-5, 5), QPointF(5, 5)})
                    EXPECT_GT(distance(shot.at(centre + corner.x(), 8 + corner.y()), knob), 30);
                // The groove: accent before the knob, none after it.
                if (centre - 9 > 3) {
                    // Sampled 9 points from the centre, clear of the knob, and skipped within 3
                    // points of the slider's ends (84 - 3 = 81 on the right).
                    EXPECT_TRUE(isAccent(shot.at(centre - 9, 8)));
                }
                if (centre + 9 < 81) {
                    EXPECT_FALSE(isAccent(shot.at(centre + 9, 8)));
                    EXPECT_LT(qGray(shot.at(centre + 9, 8)), 0x80 + (appearance == Appearance::dark ? 40 : 0));
                }
                int accent = 0;
                for (int y = 0; y < shot.image.height(); ++y) {
                    for (int x = 0; x < shot.image.width(); ++x)
                        accent += isAccent(shot.image.pixel(x, y)) ? 1 : 0;
                }
                if (f == 0) {
                    EXPECT_EQ(accent, 0);
                } else {
                    EXPECT_GT(accent, 0);
                }
            }
        }
    }
}

// The knob lifts under the pointer (a stronger shadow beneath it) and darkens while held.
TEST(ScaleSlider, HoverAndPressShowOnTheKnob)
{
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        QWidget window;
        window.setPalette(appearancePalette(appearance));
        auto* slider = new ScaleSlider(&window);
        slider->setGeometry(10, 10, 84, 16);
        slider->setRange(0, 1);
        slider->setValue(0.5);
        window.show();
        const qreal centre = 42;
        // Both readers draw the slider anew on each call, so they show its state at that moment.
        // belowKnob reads y = 15, the last of the 16 rows, where the shadow falls.
        const auto knobAt = [&] { return qGray(shoot(*slider, 1).at(centre, 8)); };
        const auto belowKnob = [&] { return qGray(shoot(*slider, 1).at(centre, 8 + 6 + 1)); };
        const int restKnob = knobAt();
        const int restBelow = belowKnob();
        EXPECT_FALSE(slider->hovered());

        QEnterEvent enter(QPointF(centre, 8), QPointF(centre, 8), slider->mapToGlobal(QPointF(centre, 8)));
        QCoreApplication::sendEvent(slider, &enter);
        EXPECT_TRUE(slider->hovered());
        EXPECT_LE(belowKnob(), restBelow - 3);
        const int hoverKnob = knobAt();
        EXPECT_GE(hoverKnob, restKnob);

        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(42, 8));
        EXPECT_TRUE(slider->pressed());
        EXPECT_LE(knobAt(), restKnob - 20);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(42, 8));
        EXPECT_FALSE(slider->pressed());
        // The pointer is still over the slider after the release, so the knob returns to its hover
        // shade, not to rest.
        EXPECT_EQ(knobAt(), hoverKnob);

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(slider, &leave);
        EXPECT_FALSE(slider->hovered());
        EXPECT_EQ(belowKnob(), restBelow);
    }
}

// Assistive technology finds one element for the control: a slider named "Size" whose value is the
// scale and can be set; the capsule's parts are not read on their own.
TEST(GlassSlider, OneAccessibleSliderNamedSize)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* control = new GlassSlider(0.6, 1.6);
    column->addWidget(control);
    control->setValue(1.0);
    window.show();
    QSignalSpy edited(control, &GlassSlider::valueEdited);

    QList<QAccessibleInterface*> named;
    // Walks the accessible tree below the window, skipping null children, and gathers the nodes
    // with the name. If the inner slider were exposed under that name as well, there would be two.
    const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        if (node->text(QAccessible::Name) == QStringLiteral("Size"))
            named.append(node);
        for (int i = 0; i < node->childCount(); ++i) {
            if (QAccessibleInterface* child = node->child(i))
                walk(child);
        }
    };
    walk(QAccessible::queryAccessibleInterface(&window));
    ASSERT_EQ(named.size(), 1);
    QAccessibleInterface* size = named.first();
    EXPECT_EQ(size->object(), control);
    EXPECT_EQ(size->role(), QAccessible::Slider);
    EXPECT_EQ(size->childCount(), 0);
    QAccessibleValueInterface* value = size->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), 0.6);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 1.6);

    value->setCurrentValue(1.25);
    EXPECT_DOUBLE_EQ(control->value(), 1.25);
    ASSERT_EQ(edited.size(), 1);
    EXPECT_DOUBLE_EQ(edited.at(0).at(0).toDouble(), 1.25);
    value->setCurrentValue(7.0);
    EXPECT_DOUBLE_EQ(control->value(), 1.6);
}

// The threshold is measured from the value held: 1.10008 is 0.00008 away from 1.1 and 1.09995 is
// 0.00005 away, so both are dropped, while 1.1002 is 0.0002 away and taken. None of these calls,
// not even the clamped 9, emits valueEdited.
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

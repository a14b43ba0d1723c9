/*
 * A horizontal slider that keeps its value as a double and does its own painting and mouse
 * tracking; the QSlider base only carries the position as a whole number from 0 to steps. setRange
 * and setValue change the value without emitting edited, while edit() and mouse drags emit it.
 * Both kinds of change end in showValue, which updates the base and asks for a repaint.
 */
#include "ui/kit/ScaleSlider.h"

#include "ui/kit/Shapes.h"
#include "ui/kit/SoftShadow.h"
#include "ui/kit/ThemeColors.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double tolerance = 0.0001;

// The knob's colours and shadow for one state; shadow is the opacity handed to black().
struct KnobLook {
    QColor fill;
    qreal shadow; // black
    qreal shadowBlur;
    qreal shadowY;
};

// Pressed is tested before hovered, so a knob held under the pointer looks pressed.
KnobLook knobLook(const ScaleSlider::Look& look)
{
    const bool dark = look.appearance == Appearance::dark;
    if (look.pressed)
        return {dark ? QColor(0xA8, 0xA8, 0xAD) : QColor(0xE2, 0xE2, 0xE6), dark ? 0.5 : 0.22, 1.5, 0.5};
    if (look.hovered)
        return {dark ? QColor(0xE4, 0xE4, 0xE6) : QColor(Qt::white), dark ? 0.6 : 0.34, 2.5, 0.75};
    return {dark ? QColor(0xCF, 0xCF, 0xD2) : QColor(Qt::white), dark ? 0.5 : 0.22, 1.5, 0.5};
}

} // namespace

ScaleSlider::ScaleSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    QSlider::setRange(0, steps);
    setFocusPolicy(Qt::NoFocus);
    setTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ScaleSlider::setRange(double minimum, double maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum collapses the range to one point (3 to 1 becomes 3 to 3), since
    // std::clamp requires its low bound not to exceed its high one.
    m_maximum = std::max(minimum, maximum);
    m_value = std::clamp(m_value, m_minimum, m_maximum);
    showValue();
}

void ScaleSlider::setValue(double value)
{
    // A value within the tolerance of the present one, such as one echoed back after edited, stops
    // here without a repaint.
    if (std::abs(value - m_value) <= tolerance)
        return;
    m_value = std::clamp(value, m_minimum, m_maximum);
    showValue();
}

void ScaleSlider::showValue()
{
    QSlider::setValue(int(std::lround(fraction() * steps)));
    // A change smaller than one step leaves the base's whole number as it was, so the base would
    // not repaint, yet the knob is drawn from the exact fraction.
    update();
}

// Unlike setValue, this skips the tolerance test and emits edited even when clamping leaves the
// value as it was.
void ScaleSlider::edit(double value)
{
    m_value = std::clamp(value, m_minimum, m_maximum);
    showValue();
    emit edited(m_value);
}

qreal ScaleSlider::fraction() const
{
    const double span = m_maximum - m_minimum;
    // An empty range puts the knob at the left end instead of dividing by zero.
    return span > 0 ? std::clamp((m_value - m_minimum) / span, 0.0, 1.0) : 0;
}

namespace {

// The centre travels between points half a cell inside each end. With a cell of 20 and a rect from
// 0 to 120, fraction 0.25 gives 10 + 100 × 0.25 = 35. In a rect narrower than the cell the travel
// is 0 and the fraction has no effect.
QPointF knobCentre(const QRectF& rect, qreal fraction)
{
    const qreal k = ScaleSlider::knobCell;
    const qreal usable = std::max(rect.width() - k, 0.0);
    return {rect.left() + k / 2 + usable * fraction, rect.center().y()};
}

QRectF knobCircle(const QRectF& rect, qreal fraction)
{
    const qreal d = ScaleSlider::knobDiameter;
    const QPointF centre = knobCentre(rect, fraction);
    return {centre.x() - d / 2, centre.y() - d / 2, d, d};
}

} // namespace

QRectF ScaleSlider::knobRect() const
{
    return knobCircle(QRectF(rect()), fraction());
}

void ScaleSlider::paint(QPainter& painter, const QRectF& rect, qreal fraction, const Look& look)
{
    const bool dark = look.appearance == Appearance::dark;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The groove runs under the knob's whole travel; its ends hide beneath the knob at either end.
    const qreal inset = (ScaleSlider::knobCell - ScaleSlider::knobDiameter) / 2;
    const qreal h = ScaleSlider::grooveHeight;
    const QRectF groove(rect.left() + inset, rect.center().y() - h / 2, rect.width() - 2 * inset, h);
    painter.fillPath(capsule(groove), dark ? white(0.16) : black(0.11));
    const QPointF centre = knobCentre(rect, fraction);
    // The whole capsule is filled again under a clip, so the accent part keeps the groove's
    // rounded left end; its straight cut lies at the knob's centre, where the knob is painted over
    // it.
    const QRectF filled(groove.left(), groove.top(), std::max(centre.x() - groove.left(), 0.0), h);
    painter.save();
    painter.setClipRect(filled);
    painter.fillPath(capsule(groove), Theme::accentColor());
    painter.restore();

    const KnobLook knob = knobLook(look);
    const QRectF circle = knobCircle(rect, fraction);
    SoftShadow::paintCircle(painter, circle.center(), circle.width() / 2, knob.shadowBlur, QPointF(0, knob.shadowY),
                            black(knob.shadow));
    QPainterPath round;
    round.addEllipse(circle);
    painter.fillPath(round, knob.fill);
    // A hairline keeps the white knob apart from light glass.
    const qreal line = 0.5;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(black(dark ? 0.3 : 0.12), line));
    // Moved in by half the pen's width, so the line stays inside the knob's edge.
    painter.drawEllipse(circle.adjusted(line / 2, line / 2, -line / 2, -line / 2));
    painter.restore();
}

void ScaleSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), fraction(), {appearanceOf(this), m_hovered, m_tracking});
}

void ScaleSlider::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QSlider::enterEvent(event);
}

void ScaleSlider::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QSlider::leaveEvent(event);
}

// Takes the pointer as the knob's centre. With a knob length of 20 and a width of 120, x = 35
// gives (35 − 10) / 100 = 0.25, which is 1.5 on a range from 1 to 3. Positions past either end
// clamp to the minimum or maximum.
double ScaleSlider::valueAt(qreal x) const
{
    const qreal k = knobLength();
    const qreal offset = x - k / 2;
    const qreal usable = width() - k;
    // Too narrow for the knob to travel: the raw offset stands for the fraction.
    const qreal f = std::clamp(usable >= 1 ? offset / usable : offset, 0.0, 1.0);
    return m_minimum + (m_maximum - m_minimum) * f;
}

void ScaleSlider::track(qreal x)
{
    m_value = valueAt(x);
    showValue();
    emit edited(m_value);
}

void ScaleSlider::mousePressEvent(QMouseEvent* event)
{
    // Other buttons go on to what lies beneath (a context menu); the slider's own handling, which
    // would jump by pages or move the knob without reporting, never runs.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_tracking = true;
    track(event->position().x());
    update();
    event->accept();
}

void ScaleSlider::mouseMoveEvent(QMouseEvent* event)
{
    // Only a drag that began with a left press on this slider moves the knob, and only while that
    // button is still down.
    if (!m_tracking || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    track(event->position().x());
    event->accept();
}

void ScaleSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_tracking || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The release point counts as the last move, so the final edited signal goes out before the
    // drag ends.
    track(event->position().x());
    m_tracking = false;
    update();
    event->accept();
}

void ScaleSlider::hideEvent(QHideEvent* event)
{
    // A drag cut short by the slider leaving the screen ends with it.
    m_tracking = false;
    m_hovered = false;
    QSlider::hideEvent(event);
}

void ScaleSlider::wheelEvent(QWheelEvent* event)
{
    // An ignored wheel event goes on to the parent, so scrolling over the slider leaves its value
    // alone.
    event->ignore();
}

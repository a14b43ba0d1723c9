#include "ui/kit/ScaleSlider.h"

#include <QMouseEvent>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace {

constexpr double tolerance = 0.0001;

} // namespace

ScaleSlider::ScaleSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    QSlider::setRange(0, steps);
    setFocusPolicy(Qt::NoFocus);
    setTracking(true);
}

void ScaleSlider::setRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    m_value = std::clamp(m_value, m_minimum, m_maximum);
    showValue();
}

void ScaleSlider::setValue(double value)
{
    if (std::abs(value - m_value) <= tolerance)
        return;
    m_value = std::clamp(value, m_minimum, m_maximum);
    showValue();
}

void ScaleSlider::showValue()
{
    const double span = m_maximum - m_minimum;
    const double f = span > 0 ? (m_value - m_minimum) / span : 0;
    QSlider::setValue(int(std::lround(std::clamp(f, 0.0, 1.0) * steps)));
}

int ScaleSlider::knobLength() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return std::max(style()->pixelMetric(QStyle::PM_SliderLength, &option, this), 8);
}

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
    event->accept();
}

void ScaleSlider::mouseMoveEvent(QMouseEvent* event)
{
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
    track(event->position().x());
    m_tracking = false;
    event->accept();
}

void ScaleSlider::hideEvent(QHideEvent* event)
{
    // A drag cut short by the slider leaving the screen ends with it.
    m_tracking = false;
    QSlider::hideEvent(event);
}

void ScaleSlider::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

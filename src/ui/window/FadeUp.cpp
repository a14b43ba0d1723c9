/*
 * Runs one animated value from 0 to 1 once the delay is over, and derives both the widget's layer
 * opacity and its remaining vertical offset from it.
 */
#include "ui/window/FadeUp.h"

#include "ui/kit/LayerOpacity.h"

#include <QTimer>
#include <QWidget>

#include <cmath>

FadeUp::FadeUp(QWidget* line, double delaySeconds) : QObject(line), m_line(line)
{
    LayerOpacity::set(line, 0);
    connect(&m_shown, &AnimatedReal::changed, this, [this] {
        LayerOpacity::set(m_line, m_shown.value());
        emit changed();
    });
    const auto show = [this] { m_shown.moveTo(1, Theme::spring(0.3, 1)); };
    if (Motion::instant())
        show();
    else
        QTimer::singleShot(static_cast<int>(std::lround(delaySeconds * 1000)), this, show);
}

qreal FadeUp::offset() const
{
    if (Motion::reduceMotion())
        return 0;
    // With the value at 0.25 this gives 6 * 0.75 = 4.5.
    return rise * (1 - m_shown.value());
}

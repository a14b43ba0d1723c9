/*
 * Paints a capsule bar filled to a fraction or, when there is none, crossed by a moving segment.
 * followSweep() is the one place that starts and stops the animation; it runs whenever the
 * fraction or the visibility changes, so a hidden or determinate bar does not animate. Each
 * animation step only asks for a repaint, and paintEvent() reads the position from the animation.
 */
#include "ui/kit/LinearProgress.h"

#include "ui/kit/Motion.h"
#include "ui/kit/Shapes.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The sweeping segment's share of the track, and one sweep's length.
constexpr qreal segmentShare = 0.3;
constexpr int sweepMs = 1200;

} // namespace

LinearProgress::LinearProgress(QWidget* parent) : QWidget(parent), m_tint(ThemeColors::current().usageOK)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_sweep.setStartValue(0.0);
    m_sweep.setEndValue(1.0);
    m_sweep.setDuration(sweepMs);
    m_sweep.setLoopCount(-1);
    connect(&m_sweep, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void LinearProgress::setFraction(std::optional<double> fraction)
{
    if (fraction)
        fraction = std::clamp(*fraction, 0.0, 1.0);
    // Compared after clamping, so 1.2 following 1.0 causes no repaint.
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    followSweep();
    update();
}

void LinearProgress::setTint(const ThemeColor& tint)
{
    m_tint = tint;
    update();
}

QSize LinearProgress::sizeHint() const
{
    return QSize(90, int(std::ceil(barHeight)));
}

void LinearProgress::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followSweep();
}

void LinearProgress::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    followSweep();
}

void LinearProgress::followSweep()
{
    const bool sweep = !m_fraction && isVisible() && Motion::repeats() && !Motion::reduceMotion();
    if (sweep && m_sweep.state() != QAbstractAnimation::Running)
        m_sweep.start();
    else if (!sweep)
        m_sweep.stop();
}

void LinearProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (height() - barHeight) / 2, width(), barHeight);
    painter.fillPath(capsule(track), ThemeColors::current().track.resolve(palette()));
    const QColor tint = m_tint.resolve(palette());
    if (m_fraction) {
        if (*m_fraction <= 0)
            return;
        // Never narrower than the bar is high, so a small start shows as a dot.
        const qreal w = std::max(track.width() * *m_fraction, barHeight);
        painter.fillPath(capsule(QRectF(track.topLeft(), QSizeF(w, barHeight))), tint);
        return;
    }
    const qreal segment = track.width() * segmentShare;
    // Where motion is off the segment rests in the middle: on a 90 wide track it is 27 wide, and x
    // = -27 + 0.5 × 117 = 31.5 leaves 31.5 on both sides.
    const qreal progress = m_sweep.state() == QAbstractAnimation::Running ? m_sweep.currentValue().toReal() : 0.5;
    const qreal x = track.left() - segment + progress * (track.width() + segment);
    // At progress 0 and 1 the segment lies wholly outside the track, so the clip hides the jump
    // back at each loop.
    painter.setClipPath(capsule(track));
    painter.fillPath(capsule(QRectF(x, track.top(), segment, barHeight)), tint);
}

/*
 * Draws a full ring with an arc over it, turned by a looping animation. Showing and hiding the
 * widget start and stop that animation, each new value asks for a repaint, and the paint event
 * reads the angle back.
 */
#include "ui/kit/Spinner.h"

#include "ui/kit/LayerOpacity.h"
#include "ui/kit/Motion.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>

#include <cmath>

Spinner::Spinner(qreal diameter, QWidget* parent) : QWidget(parent), m_diameter(diameter)
{
    const int side = static_cast<int>(std::ceil(diameter));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(turnMs);
    // A count of -1 loops until stopped; 360 and 0 are the same angle, so the wrap shows no jump.
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QSize Spinner::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(m_diameter));
    return {side, side};
}

void Spinner::paintArc(QPainter& painter, const QRectF& circle, qreal angleDegrees, const QColor& colour,
                       qreal lineWidth)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, lineWidth, Qt::SolidLine, Qt::RoundCap));
    // QPainter counts sixteenths of a degree anticlockwise from three o'clock, so both values are
    // negated to run clockwise: 90 degrees becomes -1440, which starts the arc at six o'clock.
    painter.drawArc(circle, -qRound(angleDegrees * 16), -qRound(arcShare * 360 * 16));
    painter.restore();
}

void Spinner::updateTurn()
{
    const bool turn = isVisible() && Motion::repeats();
    if (turn && m_spin.state() != QAbstractAnimation::Running)
        m_spin.start();
    else if (!turn)
        m_spin.stop();
}

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateTurn();
}

void Spinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateTurn();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(LayerOpacity::effective(this));
    const ThemeColors& colours = ThemeColors::current();
    // Thin enough to read as a control beside 11–13 px text, never thinner than a device pixel.
    const qreal width = std::max(1.0, m_diameter / 8);
    // A pen straddles its line, so half its width is kept free on each side: a diameter of 16
    // gives a width of 2 and a circle 14 across.
    const qreal inset = width / 2;
    const QRectF circle(inset, inset, m_diameter - width, m_diameter - width);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colours.line.resolve(this), width));
    painter.drawEllipse(circle);
    const qreal angle = spinning() ? m_spin.currentValue().toReal() : 0;
    paintArc(painter, circle, angle, colours.dim.resolve(this), width);
}

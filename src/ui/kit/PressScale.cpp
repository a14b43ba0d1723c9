/*
 * Turns a pressed flag into an animated scale; changed() passes on each step so the owner can
 * repaint.
 */
#include "ui/kit/PressScale.h"

#include <QPainter>

PressScale::PressScale(QObject* parent) : QObject(parent)
{
    connect(&m_scale, &AnimatedReal::changed, this, &PressScale::changed);
}

void PressScale::setPressed(bool pressed)
{
    const qreal target = pressed && !Motion::reduceMotion() ? pressedScale : 1;
    if (target != m_scale.target())
        m_scale.moveTo(target, Theme::spring(0.2, 1));
}

void PressScale::apply(QPainter& painter, const QRectF& rect) const
{
    const qreal s = m_scale.value();
    if (s == 1)
        return;
    const QPointF c = rect.center();
    // The last transform acts first: the centre goes to the origin, is scaled there, then returns.
    painter.translate(c);
    painter.scale(s, s);
    painter.translate(-c);
}

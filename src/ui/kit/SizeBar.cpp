/*
 * Paints a track capsule and, over it, a translucent capsule whose width stands for the fraction.
 * The widget's paint event hands its own rect and stored fraction to the same static painting call
 * that takes a painter directly.
 */
#include "ui/kit/SizeBar.h"

#include "ui/kit/Shapes.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

qreal SizeBar::fillWidth(double fraction, qreal w)
{
    // Written so that a fraction that is not a number fails the first test too.
    if (!(fraction > 0))
        return 0;
    // On a bar 60 wide, 0.5 gives 30, while 0.05 gives 3 and is raised to 6 so a tiny share still
    // shows.
    if (fraction < 1)
        return std::max(qreal(w * fraction), height);
    return std::max(w, height);
}

void SizeBar::paint(QPainter& painter, const QRectF& bar, double fraction, Appearance appearance)
{
    if (bar.isEmpty())
        return;
    const ThemeColors& colors = ThemeColors::current();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsule(bar), colors.track.resolve(appearance));
    if (const qreal fill = fillWidth(fraction, bar.width()); fill > 0) {
        QColor colour = colors.bar.resolve(appearance);
        colour.setAlphaF(0.85f);
        // On a bar narrower than 6 the least fill is wider than the track, so the clip cuts it to
        // the track's outline; restore() then drops the clip.
        painter.setClipPath(capsule(bar), Qt::IntersectClip);
        painter.fillPath(capsule(QRectF(bar.left(), bar.top(), fill, bar.height())), colour);
    }
    painter.restore();
}

SizeBar::SizeBar(double fraction, QWidget* parent) : QWidget(parent), m_fraction(fraction)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(height));
}

void SizeBar::setFraction(double fraction)
{
    // A fraction that is not a number never equals itself; it is stored all the same.
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    update();
}

QSize SizeBar::sizeHint() const
{
    return {60, int(height)};
}

QSize SizeBar::minimumSizeHint() const
{
    return {int(height), int(height)};
}

void SizeBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_fraction, bestAppearance(palette()).value_or(Appearance::light));
}

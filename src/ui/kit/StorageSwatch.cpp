/*
 * Paints a filled circle, or a hatched one when no colour is given, from a static function that
 * the small widget below also uses.
 */
#include "ui/kit/StorageSwatch.h"

#include "ui/kit/Hatch.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

void StorageSwatch::paint(QPainter& painter, const QRectF& rect, const std::optional<ThemeColor>& color,
                          Appearance appearance)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(rect);
    if (color) {
        painter.fillPath(circle, color->resolve(appearance));
    } else {
        const ThemeColors& colors = ThemeColors::current();
        painter.fillPath(circle, colors.track.resolve(appearance));
        // Keeps the hatch, which is given the whole rectangle, inside the circle. Intersecting
        // respects a clip the caller already set, and restore() removes this one.
        painter.setClipPath(circle, Qt::IntersectClip);
        paintHatch(painter, rect, Stripes{2.5, true}, colors.dim.resolve(appearance));
    }
    painter.restore();
}

StorageSwatch::StorageSwatch(std::optional<ThemeColor> color, qreal size, QWidget* parent)
        : QWidget(parent), m_color(std::move(color)), m_size(size)
{
    // Needs m_size, which the initialiser list has already set.
    setFixedSize(sizeHint());
}

QSize StorageSwatch::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void StorageSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The circle keeps the unrounded size: 8.5 gives a 9 × 9 widget with an 8.5 circle at its top
    // left.
    paint(painter, QRectF(0, 0, m_size, m_size), m_color, bestAppearance(palette()).value_or(Appearance::light));
}

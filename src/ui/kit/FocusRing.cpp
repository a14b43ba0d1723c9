#include "ui/kit/FocusRing.h"

#include "ui/kit/Shapes.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>

namespace FocusRing {

void paint(QPainter& painter, const QRectF& edge, qreal radius, qreal strength)
{
    if (strength <= 0)
        return;
    QColor accent = Theme::accentColor();
    accent.setAlphaF(float(opacity * strength));
    // The pen's middle line: from `outside` beyond the edge, half the width in.
    const qreal grow = outside - width / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent, width));
    painter.drawPath(continuousRoundedRect(edge.adjusted(-grow, -grow, grow, grow), radius + grow));
    painter.restore();
}

} // namespace FocusRing

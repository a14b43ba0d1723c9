#include "ui/kit/Stripes.h"

#include <algorithm>

QPainterPath Stripes::path(const QRectF& rect) const
{
    QPainterPath path;
    const qreal step = std::max(spacing, qreal(1));
    const qreal h = rect.height();
    if (diagonal) {
        // Each line rises to the right across the full height; starting one height to the left
        // covers the rectangle's lower left corner too.
        for (qreal x = rect.left() - h; x < rect.right(); x += step) {
            path.moveTo(x, rect.bottom());
            path.lineTo(x + h, rect.top());
        }
    } else {
        for (qreal y = rect.top() + step / 2; y < rect.bottom(); y += step) {
            path.moveTo(rect.left(), y);
            path.lineTo(rect.right(), y);
        }
    }
    return path;
}

#pragma once

#include "catalog/DriveKind.h"
#include "catalog/IconStyle.h"

#include <QColor>
#include <QRectF>

class QPainter;

// The glow around a connected drive's icon: a tight glow of the drawing, then a wide one of the
// drawing with its tight glow, both in one colour. Its shape depends on the drawing's outline
// only, so the blurred image is kept per style, kind and device size (a bounded cache) and only
// coloured when drawn. Main thread only.
class DriveIconGlow {
public:
    static constexpr qreal tightOpacity = 0.85;
    static constexpr qreal wideOpacity = 0.45;

    static qreal tightRadius(qreal s) { return std::max(0.045 * s, 1.5); }
    static qreal wideRadius(qreal s) { return std::max(0.12 * s, 3.0); }
    // How far the glow can reach beyond the s × s frame, in points.
    static qreal reach(qreal s);

    // Paints the glow of the drawing in the square `frame` (before the drawing itself).
    static void paint(QPainter& painter, const QRectF& frame, DriveKind kind, IconStyle style, const QColor& colour);

    // How many glow images were made (for tests).
    static int made();
};

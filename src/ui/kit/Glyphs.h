#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// The interface's small symbols, drawn for the application (no platform artwork), one per name
// ("magnifyingglass", "xmark.circle.fill", ...). A glyph of size p fills p × p points in one
// colour; outline strokes thicken with the weight. Unknown names draw nothing. Rendered images are
// cached per name, weight, device size and colour. Main thread only.
class Glyphs {
public:
    static QStringList names();
    static bool exists(const QString& name);

    // Draws into the square `rect` (its smaller side), for the painter's device pixel ratio.
    static void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& colour,
                      QFont::Weight weight = QFont::Normal);

    // The glyph as an image of size × ratio pixels (device pixel ratio set); a null image for an
    // unknown name.
    static QImage image(const QString& name, qreal size, qreal ratio, const QColor& colour,
                        QFont::Weight weight = QFont::Normal);

    // The outline width, in units of the 24-unit drawing, for a weight.
    static qreal strokeWidth(QFont::Weight weight);
};

#pragma once

#include "catalog/IconStyle.h"

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

// What a drive's icon drawing is given: the s × s frame (centred box placement is the drawing's
// own), the body colour c (the tint, else the drawing's default) and, for the standard drives,
// whether it is a hard disk.
struct IconDrawingInput {
    QRectF frame;
    std::optional<QColor> tint;
    bool hdd = false;
    // The window background, for drawings that show it through a hole.
    QColor background;
};

using IconDrawing = void (*)(QPainter& painter, const IconDrawingInput& input);

// The drawing of each icon style. An empty entry draws nothing; the drive and card drawings fill
// their entries where they are defined.
class IconDrawings {
public:
    static IconDrawing of(IconStyle style);
    static void set(IconStyle style, IconDrawing drawing);
    // Draws `style` into `input.frame`; nothing for an empty entry.
    static void draw(QPainter& painter, IconStyle style, const IconDrawingInput& input);
};

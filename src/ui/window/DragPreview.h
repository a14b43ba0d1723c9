#pragma once

#include "catalog/Drive.h"

#include <QPixmap>
#include <QRectF>
#include <QString>

class QPalette;

// The images that follow the pointer while drives or a section are dragged. Drives: the grabbed
// drive's icon at 48, in its colour and with the connected glow, padded 8 on all sides; from two
// drives on, their count in a red capsule over the icon's top trailing corner.
namespace DragPreview {

constexpr qreal iconSize = 48;
constexpr qreal padding = 8;

// Drawn for a screen of device pixel ratio `ratio`.
QPixmap render(const Drive& drive, int count, bool online, qreal ratio, const QPalette& palette);
// Where the count badge sits in the image (logical pixels); empty below two drives.
QRectF badgeRect(int count);

// The image of a dragged section: its name in the title font and the text colour, padded 8 left
// and right and 4 above and below, on the panel colour in a rounded rectangle of radius 4.
QPixmap renderSectionName(const QString& name, qreal ratio, const QPalette& palette);
constexpr qreal namePadH = 8;
constexpr qreal namePadV = 4;

} // namespace DragPreview

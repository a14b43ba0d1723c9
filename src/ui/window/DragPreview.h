#pragma once

#include "catalog/Drive.h"

#include <QPixmap>
#include <QRectF>

class QPalette;

// The image that follows the pointer while drives are dragged: the grabbed drive's icon at 48, in
// its colour and with the connected glow, padded 8 on all sides; from two drives on, their count
// in a red capsule over the icon's top trailing corner.
namespace DragPreview {

constexpr qreal iconSize = 48;
constexpr qreal padding = 8;

// Drawn for a screen of device pixel ratio `ratio`.
QPixmap render(const Drive& drive, int count, bool online, qreal ratio, const QPalette& palette);
// Where the count badge sits in the image (logical pixels); empty below two drives.
QRectF badgeRect(int count);

} // namespace DragPreview

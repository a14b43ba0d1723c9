#pragma once

#include <QImage>

// Scales an image to fit `px` on its display's longer side, the display width being the width
// times the pixel aspect ratio. Never enlarged; an image with a non-square aspect that already
// fits is still stretched to its display width. Never null for a non-null input.
QImage scaleImage(const QImage& image, int px, double pixelAspect);

// The size that fits `size` within px × px keeping its proportions, never larger than `size`,
// at least 1 × 1.
QSize fittedSize(QSize size, int px);

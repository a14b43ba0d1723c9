#pragma once

#include "ui/kit/Stripes.h"

#include <QColor>
#include <QRectF>

class QPainter;

// Stripes stroked 1 pt wide over `frame` (and clipped to it, within the painter's own clip).
// Diagonal lines are moved by less than a device pixel so each runs through whole pixels: a
// 1 px line through pixel centres at 1x, a 2 px line between them at 2x. A hatch drawn anywhere
// on the grid then looks the same, crisp, instead of blurring into a grey wash.
void paintHatch(QPainter& painter, const QRectF& frame, const Stripes& stripes, const QColor& colour);

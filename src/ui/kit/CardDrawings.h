#pragma once

#include "catalog/IconStyle.h"
#include "ui/kit/CardLabel.h"

#include <QColor>
#include <QSizeF>

#include <optional>

// The icon drawings of the memory cards (`sd`, `microSD`, `cf`, `cfast`, `cfexpress`, `xqd`, `p2`)
// and of the card-shaped SanDisk drive (`sandiskSSD`). Cards are told apart by their outlines, by
// contact rows or pin holes and by a coloured label with the card's name. Each drawing centres its
// box in the frame it is given and is painted as vectors at whatever size it is asked for.
namespace CardDrawings {

// Puts the eight drawings into the icon drawing table.
void install();

// Whether `style` is one of the eight.
bool draws(IconStyle style);

// The W × H box of the style's drawing at size s; empty for a style not drawn here.
QSizeF box(IconStyle style, qreal s);

// The name label of a card drawn in `frame` (an s × s square), without its colour; none for a
// style without one.
std::optional<CardLabel> label(IconStyle style, const QRectF& frame);

// The body colour without a colour tag; not valid for a style not drawn here.
QColor defaultColour(IconStyle style);

} // namespace CardDrawings

#pragma once

#include <QRectF>

class QPainter;

// The kit's keyboard focus ring: the accent colour at 0.45, 2.5 pt wide, straddling a control's
// edge from 1.5 pt outside it to 1 pt inside. `strength` (0 to 1) scales its opacity while it
// comes and goes.
namespace FocusRing {

inline constexpr qreal outside = 1.5;
inline constexpr qreal width = 2.5;
inline constexpr qreal opacity = 0.45;

// Around `edge`, a rounded rectangle with continuous corners of `radius` (half the shorter side
// for a capsule).
void paint(QPainter& painter, const QRectF& edge, qreal radius, qreal strength = 1);

} // namespace FocusRing

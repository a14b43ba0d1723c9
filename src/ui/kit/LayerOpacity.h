#pragma once

#include <QtGlobal>

class QWidget;

// Opacity for self-painted widgets and their self-painted children: a widget may carry an opacity
// of its own, and paints at the product of its own and its ancestors' (see effective()). Cheaper
// than graphics effects, which do not nest, and it leaves the widgets where they are. Main thread.
namespace LayerOpacity {

// Sets the widget's own opacity (clamped to 0…1) and repaints it with its children.
void set(QWidget* widget, qreal opacity);
// The widget's own opacity: 1 unless set.
qreal own(const QWidget* widget);
// What the widget paints at: its own opacity times every ancestor's.
qreal effective(const QWidget* widget);

} // namespace LayerOpacity

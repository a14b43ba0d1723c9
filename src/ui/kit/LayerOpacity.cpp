/*
 * Keeps an opacity per widget in a dynamic property and multiplies it up the parent chain.
 */
#include "ui/kit/LayerOpacity.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

constexpr const char* opacityProperty = "ck_layerOpacity";

} // namespace

namespace LayerOpacity {

void set(QWidget* widget, qreal opacity)
{
    opacity = std::clamp<qreal>(opacity, 0, 1);
    if (own(widget) == opacity)
        return;
    widget->setProperty(opacityProperty, opacity);
    widget->update();
}

qreal own(const QWidget* widget)
{
    const QVariant value = widget->property(opacityProperty);
    return value.isValid() ? value.toReal() : 1;
}

qreal effective(const QWidget* widget)
{
    qreal opacity = 1;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        opacity *= own(w);
        // The window's own opacity still counts, but not that of widgets owning the window: 0.5 in
        // a window at 0.5 gives 0.25.
        if (w->isWindow())
            break;
    }
    return opacity;
}

} // namespace LayerOpacity

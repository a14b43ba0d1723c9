#pragma once

#include "ui/kit/Motion.h"

#include <QObject>
#include <QRectF>

class QPainter;

// The press effect for self-painted widgets: while pressed, what the widget paints shrinks to 0.96
// about the centre of its rect, moving along a spring of response 0.2 s, damping 1. With the
// desktop's reduce motion on, nothing shrinks.
class PressScale : public QObject {
    Q_OBJECT
public:
    explicit PressScale(QObject* parent = nullptr);

    void setPressed(bool pressed);
    qreal scale() const { return m_scale.value(); }

    // Scales the painter about the centre of `rect`; call before painting the content.
    void apply(QPainter& painter, const QRectF& rect) const;

    static constexpr qreal pressedScale = 0.96;

signals:
    void changed();

private:
    AnimatedReal m_scale{1};
};

#pragma once

#include "ui/kit/Appearance.h"

#include <QPainter>
#include <QWidget>

#include <functional>

// A scene window that paints with a function, given the appearance in effect.
class PaintedScene : public QWidget {
public:
    using Paint = std::function<void(QPainter&, Appearance)>;

    PaintedScene(QSize size, Paint paint) : m_paint(std::move(paint))
    {
        setFixedSize(size);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_paint(painter, bestAppearance(palette()).value_or(Appearance::light));
    }

private:
    Paint m_paint;
};

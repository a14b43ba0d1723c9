#pragma once

#include "ui/kit/Appearance.h"
#include "ui/kit/ThemeColors.h"

#include <QRectF>
#include <QWidget>

#include <optional>

// A legend dot: a circle in a colour, or hatched on the track when there is none (blocked space).
class StorageSwatch : public QWidget {
    Q_OBJECT
public:
    static void paint(QPainter& painter, const QRectF& rect, const std::optional<ThemeColor>& color,
                      Appearance appearance);

    StorageSwatch(std::optional<ThemeColor> color, qreal size, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<ThemeColor> m_color;
    qreal m_size;
};

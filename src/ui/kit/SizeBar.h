#pragma once

#include "ui/kit/Appearance.h"

#include <QRectF>
#include <QWidget>

// A bar that shows one fraction (0 to 1) on a track, 6 pt high: a file's size against the
// largest in its folder, for example.
class SizeBar : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal height = 6;

    // The filled width on a bar w wide: nothing for a fraction that is not above 0 (or not a
    // number), at least the bar's height otherwise, at most the whole bar.
    static qreal fillWidth(double fraction, qreal w);
    static void paint(QPainter& painter, const QRectF& bar, double fraction, Appearance appearance);

    explicit SizeBar(double fraction = 0, QWidget* parent = nullptr);

    double fraction() const { return m_fraction; }
    void setFraction(double fraction);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction;
};

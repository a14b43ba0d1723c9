#pragma once

#include "ui/kit/Appearance.h"

#include <QSlider>

// The slider inside the size control, drawn by us rather than the style: a thin capsule groove
// filled in the accent colour up to a round knob with a soft shadow; the knob lifts while the
// pointer is over it and darkens while it is held. A horizontal slider of 1000 steps over a range
// of reals. A left press puts the knob's centre under the pointer at once and drags from there
// (never a page step); the press stays with the slider, so the window cannot be dragged from it,
// and the drag goes on, clamped, while the pointer is outside. It never takes the keyboard focus
// and leaves the wheel to the window (the Ctrl-scroll zoom).
class ScaleSlider : public QSlider {
    Q_OBJECT
public:
    static constexpr int steps = 1000;
    // The knob's cell along the groove: the drawn knob and room for its shadow on either side.
    static constexpr int knobCell = 16;
    static constexpr qreal knobDiameter = 12;
    static constexpr qreal grooveHeight = 4;

    explicit ScaleSlider(QWidget* parent = nullptr);

    double value() const { return m_value; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    void setRange(double minimum, double maximum);
    // The caller's value, clamped to the range: applied only when it differs from the slider's by
    // more than 0.0001 (so an echo of the slider's own change does not move the knob). Not reported.
    void setValue(double value);
    // A value the user chose another way (assistive technology): applied, clamped, and reported.
    void edit(double value);

    // The value a press or drag at `x` (slider coordinates) sets.
    double valueAt(qreal x) const;
    // The length along the groove that the value mapping takes for the knob.
    int knobLength() const { return knobCell; }
    // Where the knob is drawn now.
    QRectF knobRect() const;

    bool hovered() const { return m_hovered; }
    bool pressed() const { return m_tracking; }

    // The groove, its fill and the knob for a fraction of the way (0 to 1), in `rect` (the
    // slider's frame).
    struct Look {
        Appearance appearance = Appearance::light;
        bool hovered = false;
        bool pressed = false;
    };
    static void paint(QPainter& painter, const QRectF& rect, qreal fraction, const Look& look);

signals:
    // The user moved the knob.
    void edited(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void track(qreal x);
    void showValue();
    qreal fraction() const;

    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 1;
    bool m_tracking = false;
    bool m_hovered = false;
};

#pragma once

#include <QSlider>

// The slider inside the size control: a horizontal slider of 1000 steps over a range of reals. A
// left press puts the knob's centre under the pointer at once and drags from there (never a page
// step); the press stays with the slider, so the window cannot be dragged from it, and the drag
// goes on, clamped, while the pointer is outside. It never takes the keyboard focus and leaves the
// wheel to the window (the Ctrl-scroll zoom).
class ScaleSlider : public QSlider {
    Q_OBJECT
public:
    static constexpr int steps = 1000;

    explicit ScaleSlider(QWidget* parent = nullptr);

    double value() const { return m_value; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    void setRange(double minimum, double maximum);
    // The caller's value, clamped to the range: applied only when it differs from the slider's by
    // more than 0.0001 (so an echo of the slider's own change does not move the knob). Not reported.
    void setValue(double value);

    // The value a press or drag at `x` (slider coordinates) sets.
    double valueAt(qreal x) const;
    // The knob's thickness: the style's, at least 8.
    int knobLength() const;

signals:
    // The user moved the knob.
    void edited(double value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void track(qreal x);
    void showValue();

    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 1;
    bool m_tracking = false;
};

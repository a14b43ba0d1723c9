#pragma once

#include "ui/kit/ControlBackground.h"

#include <QWidget>

class ScaleSlider;

// The size control of the toolbar row: a glass capsule 30 pt high holding a small grid glyph, the
// scale slider (84 × 16) and a large grid glyph. Presses on the capsule around the slider are left
// to what lies beneath (the window-drag area); presses on the slider stay with it. Assistive
// technology sees one slider named "Size" with the scale as its value, not its parts.
class GlassSlider : public QWidget {
    Q_OBJECT
public:
    GlassSlider(double minimum, double maximum, QWidget* parent = nullptr);

    double value() const;
    // Applied only when it differs from the slider's by more than 0.0001; not reported.
    void setValue(double value);
    void setRange(double minimum, double maximum);
    double minimum() const;
    double maximum() const;

    ScaleSlider* slider() const { return m_slider; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The user moved the knob.
    void valueEdited(double value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ControlBackground* m_glass;
    ScaleSlider* m_slider;
};

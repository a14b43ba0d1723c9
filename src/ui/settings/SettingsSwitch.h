#pragma once

#include <QCheckBox>

// The switch of a settings row: a capsule 32 × 18 with a round knob, the accent colour when on.
// It is a check box underneath, so it takes the keyboard focus, toggles on Space and is read as a
// check box; its own text stays empty (the row's label names it as its accessible name).
class SettingsSwitch : public QCheckBox {
    Q_OBJECT
public:
    static constexpr QSize trackSize{32, 18};
    // Room around the capsule for the focus ring.
    static constexpr int ringRoom = 3;

    explicit SettingsSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Where the capsule lies in the widget.
    QRectF trackRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

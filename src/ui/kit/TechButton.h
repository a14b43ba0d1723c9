#pragma once

#include "ui/kit/PressScale.h"

#include <QAbstractButton>

// The capsule text button: 11 pt medium label, 10 × 4 padding; prominent buttons are accent green
// with a dark label, plain ones a faint tint of the primary colour. The whole rect takes clicks;
// it never takes the keyboard focus. Disabled, everything is drawn at 0.4.
class TechButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TechButton(const QString& text, bool prominent = false, QWidget* parent = nullptr);

    bool prominent() const { return m_prominent; }
    void setProminent(bool prominent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool m_prominent;
    PressScale m_press;
};

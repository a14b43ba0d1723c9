#pragma once

#include "ui/kit/KeyboardFocusRing.h"
#include "ui/kit/PressScale.h"

#include <QAbstractButton>

class QPainter;

// The capsule text button: 11 pt medium label, 10 × 4 padding; prominent buttons are accent green
// with a dark label, plain ones a faint tint of the primary colour. The whole rect takes clicks;
// it takes no keyboard focus unless its owner gives it a focus policy, and then shows a ring while
// the keyboard (Tab) gave it the focus. Disabled, everything is drawn at 0.4. The label is plain text:
// an "&" is drawn as it is and makes no keyboard shortcut.
class TechButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TechButton(const QString& text, bool prominent = false, QWidget* parent = nullptr);

    // Sets the label as plain text (use this rather than setText, which reads "&" as a mnemonic);
    // the accessible name follows it.
    void setLabel(const QString& text);

    bool prominent() const { return m_prominent; }
    void setProminent(bool prominent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Draws the label in `area` (the capsule's rect) in `colour`; buttons with another label
    // draw theirs here.
    virtual void paintLabel(QPainter& painter, const QRectF& area, const QColor& colour);

private:
    bool m_prominent;
    PressScale m_press;
    KeyboardFocusRing m_focusRing;
};

#pragma once

#include "ui/kit/KeyboardFocusRing.h"
#include "ui/kit/PressScale.h"

#include <QAbstractButton>

// The round close button of the new-drive notice: a bold "xmark" in the dim colour, 20 × 20, on a
// faint circle of the text colour while the pointer is over it. Its help text is its tooltip and
// its accessible name; the keyboard reaches it with Tab, and then it shows a ring.
class NoticeCloseButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit NoticeCloseButton(const QString& help, QWidget* parent = nullptr);

    bool hovered() const { return m_hovered; }

    QSize sizeHint() const override { return {int(side), int(side)}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr qreal side = 20;
    static constexpr qreal glyphSize = 9.5;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_hovered = false;
    KeyboardFocusRing m_focusRing;
    PressScale m_press;
};

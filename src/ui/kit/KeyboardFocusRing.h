#pragma once

#include "ui/kit/Appearance.h"
#include "ui/kit/ThemeColors.h"

#include <QColor>
#include <QFocusEvent>
#include <QPen>
#include <QWidget>

// The focus ring of a self-painted button: shown while the keyboard (Tab) gave it the focus, not
// when a click into its window handed the focus on, and kept when the window comes back to the
// front. The button calls focusIn and focusOut from its focus events and paints `pen` when `shown`.
class KeyboardFocusRing {
public:
    void focusIn(const QFocusEvent& event)
    {
        if (event.reason() == Qt::TabFocusReason || event.reason() == Qt::BacktabFocusReason)
            m_keyboard = true;
    }
    void focusOut(const QFocusEvent& event)
    {
        if (event.reason() != Qt::ActiveWindowFocusReason)
            m_keyboard = false;
    }
    bool shown(const QWidget& widget) const { return m_keyboard && widget.hasFocus(); }
    // The last focus came from the keyboard.
    bool fromKeyboard() const { return m_keyboard; }

    // 2 px of the text colour at 0.6: it shows on the accent fill as on the faint one.
    static QPen pen(Appearance appearance)
    {
        QColor ring = ThemeColors::current().text.resolve(appearance);
        ring.setAlphaF(0.6f);
        return QPen(ring, 2);
    }

private:
    bool m_keyboard = false;
};

/*
 * Draws a check box as a capsule with a knob, without the style's help. Checked, pressed, enabled
 * and focus states are the base class's and are read at each paint; every shape is derived from
 * trackRect(), so the parts stay aligned at whatever size the widget has.
 */
#include "ui/settings/SettingsSwitch.h"

#include "ui/kit/Appearance.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>

SettingsSwitch::SettingsSwitch(QWidget* parent) : QCheckBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize SettingsSwitch::sizeHint() const
{
    // 32 + 6 by 18 + 6, so 38 by 24. Without this room the focus ring would be cut off at the
    // widget's edge.
    return trackSize + QSize(2 * ringRoom, 2 * ringRoom);
}

QRectF SettingsSwitch::trackRect() const
{
    const QSizeF track(trackSize);
    // Centred, so at the hinted size the capsule starts at (3, 3).
    return QRectF(QPointF((width() - track.width()) / 2, (height() - track.height()) / 2), track);
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = appearanceOf(this) == Appearance::dark;
    const QRectF track = trackRect();
    const qreal radius = track.height() / 2;

    QColor fill;
    if (isChecked()) {
        fill = Theme::accentColor();
    } else {
        fill = dark ? QColor(0x48, 0x48, 0x4C) : QColor(0xDD, 0xDD, 0xE1);
    }
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.5f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    if (isDown()) {
        // Pressed: the whole capsule darkens a little, as a button does.
        painter.setBrush(QColor(0, 0, 0, 28));
        painter.drawRoundedRect(track, radius, radius);
    }

    // The knob is 18 - 4 = 14 across, with 2 free around it. At the hinted size its left edge is
    // at 5 when off and at 35 - 2 - 14 = 19 when on.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    const QRectF knobRect(x, track.top() + 2, knob, knob);
    painter.setBrush(QColor(0, 0, 0, dark ? 70 : 40));
    // A shadow slightly larger than the knob and half a pixel lower. It must come before the knob,
    // which covers all but its rim.
    painter.drawEllipse(knobRect.translated(0, 0.5).adjusted(-0.25, -0.25, 0.25, 0.25));
    painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(0xF2, 0xF2, 0xF2));
    painter.drawEllipse(knobRect);

    // The ring shows the keyboard's focus only, as the style's focus frames do.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // Apart from the capsule by a small gap, so it reads also around an accent-coloured one.
        QColor ring = Theme::accentColor();
        ring.setAlphaF(0.75f);
        // Otherwise the knob's brush would fill the ring and hide the whole switch.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ring, 1.5));
        // The pen's middle runs 2.25 outside the capsule and reaches 0.75 to either side, so the
        // ring covers 1.5 to 3. That leaves a gap of 1.5 and uses up ringRoom exactly; a wider
        // ring needs more room.
        const QRectF around = track.adjusted(-2.25, -2.25, 2.25, 2.25);
        painter.drawRoundedRect(around, around.height() / 2, around.height() / 2);
    }
}

/*
 * Paints the drive's icon with status lamps before it, which fade into a back chevron under the
 * pointer. The setters store a value and ask for a repaint only if it changed, and paintEvent()
 * draws from the stored state. Pointer events drive the fade through m_hoverShown, while the
 * lamps' pulse comes from a blink shared with others. Scanning, showing and hiding all go through
 * followBlink(), which keeps taking and releasing that blink in pairs.
 */
#include "ui/browser/DriveBackButton.h"

#include "ui/kit/Appearance.h"
#include "ui/kit/DriveIcon.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/LampBlink.h"
#include "ui/kit/Motion.h"
#include "ui/kit/StatusLights.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>

#include <cmath>

DriveBackButton::DriveBackButton(QWidget* parent)
        : QAbstractButton(parent), m_hoverShown(new AnimatedReal(0, this))
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Back to All Drives"));
    setAccessibleName(tr("Back to All Drives"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_hoverShown, &AnimatedReal::changed, this, qOverload<>(&QWidget::update));
}

void DriveBackButton::setIcon(DriveKind kind, IconStyle style, const std::optional<QColor>& tint)
{
    if (kind == m_kind && style == m_style && tint == m_tint)
        return;
    m_kind = kind;
    m_style = style;
    m_tint = tint;
    update();
}

void DriveBackButton::setOnline(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    update();
}

void DriveBackButton::setScanning(bool scanning)
{
    if (scanning == m_scanning)
        return;
    m_scanning = scanning;
    // Reads m_scanning, so it must come after the assignment.
    followBlink();
    update();
}

qreal DriveBackButton::hoverProgress() const
{
    return m_hoverShown->value();
}

QSize DriveBackButton::sizeHint() const
{
    // 20 + 60 = 80 wide and 60 high; the Fixed size policy holds layouts to it.
    return QSize(int(leadingReach + iconSide), int(iconSide));
}

void DriveBackButton::setHover(bool hover)
{
    if (hover == m_hover)
        return;
    m_hover = hover;
    m_hoverShown->moveTo(hover ? 1 : 0, Theme::ease());
}

void DriveBackButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHover(true);
}

void DriveBackButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHover(false);
}

void DriveBackButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    followBlink();
}

void DriveBackButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    followBlink();
    // A hidden button may get no leave event; without this it could come back still showing the
    // chevron.
    setHover(false);
}

void DriveBackButton::followBlink()
{
    // Only a lamp on screen that shows a running task holds the shared blink.
    const bool blink = isVisible() && m_scanning;
    // Without this check a second show event would connect the repaint twice.
    if (blink == m_holdsBlink)
        return;
    m_holdsBlink = blink;
    LampBlink::shared().hold(this, blink);
    if (blink)
        connect(&LampBlink::shared(), &LampBlink::changed, this, qOverload<>(&QWidget::update));
    else
        disconnect(&LampBlink::shared(), &LampBlink::changed, this, nullptr);
}

void DriveBackButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);
    const qreal shown = m_hoverShown->value();
    const qreal middle = height() / 2.0;

    // Never the connected glow: the lamps tell the state.
    DriveIcon::paint(painter, QRectF(leadingReach, middle - iconSide / 2, iconSide, iconSide), m_kind, m_style, m_tint,
                     false, palette());

    // Both parts are drawn midway: at 0.25 the lamps have opacity 0.75 and the chevron 0.75 *
    // 0.25, about 0.19.
    if (shown < 1) {
        const QSizeF column = StatusLights::columnSize(lampSize);
        const QRectF lamps(QPointF(leadingReach - 12, middle - column.height() / 2), column);
        const qreal blink = m_holdsBlink ? LampBlink::shared().opacity() : 1;
        // setOpacity() replaces the earlier value, so the icon, painted before it, stays opaque.
        painter.setOpacity(1 - shown);
        StatusLights::paint(painter, lamps, m_online, m_scanning, lampSize, blink, appearance);
    }
    if (shown > 0) {
        // 15-point chevron in a 12-point frame, sliding from 10 to 16 points left of the icon.
        const qreal glyph = 15;
        // The last term is (12 - 15) / 2 = -1.5 and centres the glyph on its frame, so x runs from
        // 8.5 down to 2.5 at full hover.
        const qreal x = leadingReach - (10 + 6 * shown) + (12 - glyph) / 2;
        painter.setOpacity(0.75 * shown);
        Glyphs::paint(painter, QRectF(x, middle - glyph / 2, glyph, glyph), QStringLiteral("chevron.left"),
                      ThemeColors::current().dim.resolve(appearance), QFont::DemiBold);
    }
}

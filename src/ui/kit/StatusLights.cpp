/*
 * Draws two round lamps, one above the other, and wraps them in a widget whose state is two flags
 * and a lamp size. The static functions hold the geometry and the painting, so the widget's own
 * painting and callers with their own painter get the same look. The setters store a value and
 * schedule a repaint; a changed flag also refreshes the accessible name. The scan flag and the
 * widget's visibility together decide whether the blink runs, and each blink step repaints the
 * scan lamp's area, where the current opacity is read back.
 */
#include "ui/kit/StatusLights.h"

#include "ui/kit/LampBlink.h"
#include "ui/kit/SoftShadow.h"
#include "ui/kit/ThemeColors.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <optional>

namespace {

// The system's yellow, the same pair in every desktop theme.
const ThemeColor& scanYellow()
{
    static const ThemeColor color = ThemeColor::pair({0xFFCC00, 0xFFD60A});
    return color;
}

// The gap between the lamps as a share of the lamp size: 4.8 at size 8.
constexpr qreal gapFactor = 0.6;

void paintLamp(QPainter& painter, QPointF centre, qreal size, const std::optional<QColor>& lit, Appearance appearance)
{
    const qreal radius = size / 2;
    if (lit) {
        QColor glow = *lit;
        glow.setAlphaF(0.7f);
        // Painted before the circle and without an offset, so the lamp lies on top and the glow
        // spreads evenly around it.
        SoftShadow::paintCircle(painter, centre, radius, size / 2, QPointF(0, 0), glow);
    }
    QColor fill;
    if (lit) {
        fill = *lit;
    } else {
        fill = ThemeColors::current().text.resolve(appearance);
        fill.setAlphaF(0.12f);
    }
    QPainterPath circle;
    circle.addEllipse(centre, radius, radius);
    painter.fillPath(circle, fill);
}

} // namespace

QString StatusLights::label(bool online, bool scanning)
{
    if (scanning)
        return QCoreApplication::translate("StatusLights", "Scanning");
    if (online)
        return QCoreApplication::translate("StatusLights", "Connected");
    return QCoreApplication::translate("StatusLights", "Offline");
}

QSizeF StatusLights::columnSize(qreal size)
{
    // Two lamps and one gap: size 8 gives 8 × 20.8.
    return {size, size * (2 + gapFactor)};
}

qreal StatusLights::glowReach(qreal size)
{
    return SoftShadow::reach(size / 2);
}

void StatusLights::paint(QPainter& painter, const QRectF& column, bool online, bool scanning, qreal size,
                         qreal scanOpacity, Appearance appearance)
{
    const ThemeColors& colors = ThemeColors::current();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal x = column.center().x();
    const qreal top = column.top() + size / 2;
    paintLamp(painter, QPointF(x, top), size, online ? std::optional(colors.online.resolve(appearance)) : std::nullopt,
              appearance);
    // Multiplied in, so an opacity the caller already set on the painter still counts. An unlit
    // scan lamp skips this and keeps its steady faint tint.
    if (scanning)
        painter.setOpacity(painter.opacity() * scanOpacity);
    // One lamp and one gap below the first centre. At size 8 in a column starting at 0 the centres
    // are at 4 and 16.8, so the lower lamp ends at 20.8, the column's height.
    paintLamp(painter, QPointF(x, top + size * (1 + gapFactor)), size,
              scanning ? std::optional(scanYellow().resolve(appearance)) : std::nullopt, appearance);
    painter.restore();
}

StatusLights::StatusLights(qreal size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    updateLabel();
}

void StatusLights::setOnline(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    updateLabel();
    update();
}

void StatusLights::setScanning(bool scanning)
{
    if (scanning == m_scanning)
        return;
    m_scanning = scanning;
    updateLabel();
    // Reads m_scanning, so it has to come after the assignment.
    restartBlink();
    update(scanLampArea());
}

void StatusLights::setLampSize(qreal size)
{
    if (size == m_size)
        return;
    m_size = size;
    // The size hint depends on the lamp size and the policy is Fixed, so the layout must ask
    // again.
    updateGeometry();
    update();
}

qreal StatusLights::scanOpacity() const
{
    return m_scanning && m_blink ? m_blink->opacity() : 1;
}

bool StatusLights::blinking() const
{
    return m_blink && m_blink->running();
}

QSize StatusLights::sizeHint() const
{
    const QSizeF lamps = columnSize(m_size);
    const qreal margin = glowReach(m_size);
    // Rounded up so that a fraction of a pixel does not cut off the glow.
    return {int(std::ceil(lamps.width() + 2 * margin)), int(std::ceil(lamps.height() + 2 * margin))};
}

QRectF StatusLights::column() const
{
    const QSizeF lamps = columnSize(m_size);
    const QPointF centre = QRectF(rect()).center();
    return QRectF(centre.x() - lamps.width() / 2, centre.y() - lamps.height() / 2, lamps.width(), lamps.height());
}

QRect StatusLights::scanLampArea() const
{
    const QRectF c = column();
    const qreal margin = glowReach(m_size);
    // The lowest square of the column is the scan lamp. It is widened by the glow, and
    // toAlignedRect rounds outwards so that partly covered pixels are repainted too.
    return QRectF(c.left(), c.bottom() - m_size, m_size, m_size)
        .adjusted(-margin, -margin, margin, margin)
        .toAlignedRect()
        .intersected(rect());
}

void StatusLights::restartBlink()
{
    // Scanning set on a hidden widget starts nothing yet; showEvent calls this again once the
    // widget is visible.
    const bool on = m_scanning && isVisible();
    if (!m_blink) {
        if (!on)
            return;
        m_blink = new LampBlink(this);
        connect(m_blink, &LampBlink::changed, this, [this] { update(scanLampArea()); });
    }
    m_blink->restart(on);
}

void StatusLights::updateLabel()
{
    setAccessibleName(label(m_online, m_scanning));
}

void StatusLights::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    restartBlink();
}

void StatusLights::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden lamp costs nothing; it starts over when it shows again.
    if (m_blink)
        m_blink->restart(false);
}

void StatusLights::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, column(), m_online, m_scanning, m_size, scanOpacity(),
          bestAppearance(palette()).value_or(Appearance::light));
}

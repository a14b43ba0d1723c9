/*
 * Paints a round button by hand from three pieces of state: hover, press and keyboard focus. The
 * event handlers record a change, and paintEvent draws the whole button afresh from what they
 * recorded. Each handler also calls the base class, which keeps the ordinary button behaviour.
 */
#include "ui/settings/NoticeCloseButton.h"

#include "ui/kit/Appearance.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>

NoticeCloseButton::NoticeCloseButton(const QString& help, QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setToolTip(help);
    setAccessibleName(help);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Fixed to the side that hitButton() measures its circle by.
    setFixedSize(sizeHint());
    connect(&m_press, &PressScale::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::pressed, this, [this] { m_press.setPressed(true); });
    connect(this, &QAbstractButton::released, this, [this] { m_press.setPressed(false); });
}

void NoticeCloseButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void NoticeCloseButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void NoticeCloseButton::focusInEvent(QFocusEvent* event)
{
    m_focusRing.focusIn(*event);
    QAbstractButton::focusInEvent(event);
}

void NoticeCloseButton::focusOutEvent(QFocusEvent* event)
{
    m_focusRing.focusOut(*event);
    QAbstractButton::focusOutEvent(event);
}

bool NoticeCloseButton::hitButton(const QPoint& pos) const
{
    // The circle is the hit area, not its square's corners.
    const QPointF d = QPointF(pos) + QPointF(0.5, 0.5) - QRectF(rect()).center();
    // Squared distances, so no root is needed; the limit is 20 × 20 / 4 = 100. Pixel (10, 0) gives
    // 0.25 + 90.25 = 90.5 and hits, while the corner (0, 0) gives 180.5 and misses.
    return d.x() * d.x() + d.y() * d.y() <= side * side / 4;
}

void NoticeCloseButton::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    const ThemeColors& colours = ThemeColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    // Comes before the drawing so that circle, ring and glyph all take the press effect.
    m_press.apply(painter, area);
    if (m_hovered) {
        QColor circle = colours.text.resolve(appearance);
        circle.setAlphaF(0.1f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(circle);
        painter.drawEllipse(area);
    }
    if (m_focusRing.shown(*this)) {
        painter.setPen(KeyboardFocusRing::pen(appearance));
        painter.setBrush(Qt::NoBrush);
        // Drawn one pixel inside the edge, as a stroke centred on the edge would be cut off by the
        // widget's bounds.
        painter.drawEllipse(area.adjusted(1, 1, -1, -1));
    }
    const QRectF glyph(area.center() - QPointF(glyphSize, glyphSize) / 2, QSizeF(glyphSize, glyphSize));
    Glyphs::paint(painter, glyph, QStringLiteral("xmark"), colours.dim.resolve(appearance), QFont::Bold);
}

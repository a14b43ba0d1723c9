/*
 * Paints a glyph between the fill and the edge of a glass circle, all under one scale that follows
 * the pointer. Entering or leaving sets the scale's target, and every change of the animated value
 * asks for a repaint.
 */
#include "ui/kit/GlassRoundButton.h"

#include "ui/kit/ControlBackground.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/LayerOpacity.h"
#include "ui/kit/PixelSquare.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>
#include <QPainterPath>

GlassRoundButton::GlassRoundButton(const QString& glyph, GlyphTint tint, QWidget* parent)
        : QToolButton(parent), m_glyph(glyph), m_tint(tint),
          m_glass(new ControlBackground(this, true, QMarginsF(room, room, room, room)))
{
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::NoFocus);
    setPopupMode(QToolButton::InstantPopup);
    connect(&m_scale, &AnimatedReal::changed, this, qOverload<>(&QWidget::update));
}

bool GlassRoundButton::hitButton(const QPoint& pos) const
{
    QPainterPath circle;
    // Tested against the circle at rest, without the hover's scale. The added half moves the point
    // from the pixel's corner to its centre.
    circle.addEllipse(m_glass->glassRect());
    return circle.contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void GlassRoundButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(LayerOpacity::effective(this));
    const QPointF centre = QRectF(rect()).center();
    const qreal scale = m_scale.value();
    // Scales about the centre instead of the top left corner. At 1.06 the edge of 30 becomes 31.8,
    // still inside the widget's 32.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    m_glass->paintFill(painter);
    const QColor colour =
        m_tint == GlyphTint::accent ? Theme::accentColor() : ThemeColors::current().text.resolve(palette());
    // Whole pixels only while at rest; the hover's scale moves the glyph anyway.
    Glyphs::paint(painter, pixelSquare(centre, glyphSize, devicePixelRatioF()), m_glyph, colour, QFont::DemiBold);
    m_glass->paintEdge(painter);
}

void GlassRoundButton::enterEvent(QEnterEvent* event)
{
    QToolButton::enterEvent(event);
    setHover(true);
}

void GlassRoundButton::leaveEvent(QEvent* event)
{
    QToolButton::leaveEvent(event);
    setHover(false);
}

void GlassRoundButton::setHover(bool hover)
{
    // Without a change of state there is nothing to animate.
    if (hover == m_hover)
        return;
    m_hover = hover;
    m_scale.moveTo(hover ? hoveredScale : 1, Theme::ease());
}

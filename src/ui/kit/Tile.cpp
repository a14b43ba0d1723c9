#include "ui/kit/Tile.h"

#include "ui/kit/Shapes.h"
#include "ui/kit/SoftShadow.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>

namespace {

struct ShadowLook {
    qreal opacity;
    qreal radius;
    qreal y;
};

constexpr ShadowLook restLight{0.035, 3, 1};
constexpr ShadowLook restDark{0.12, 3, 1};
constexpr ShadowLook hoverLight{0.2, 16, 6};
constexpr ShadowLook hoverDark{0.38, 14, 5};

QColor over(const QColor& below, const QColor& above)
{
    // Source over an opaque colour.
    const qreal a = above.alphaF();
    return QColor::fromRgbF(above.redF() * a + below.redF() * (1 - a), above.greenF() * a + below.greenF() * (1 - a),
                            above.blueF() * a + below.blueF() * (1 - a), 1);
}

} // namespace

QColor primaryColour(Appearance appearance)
{
    return ThemeColors::current().text.resolve(appearance);
}

namespace Tile {

QColor fillColour(const Look& look)
{
    const bool dark = look.appearance == Appearance::dark;
    QColor fill = ThemeColors::current().panel.resolve(look.appearance);
    QColor primary = primaryColour(look.appearance);
    primary.setAlphaF(float((dark ? 0.1 : 0.06) * look.selected));
    fill = over(fill, primary);
    // The hover fills lie over the selection, as the layers stack.
    fill = over(fill, dark ? white(0.045 * look.hover) : black(0.015 * look.hover));
    return fill;
}

void paintBackground(QPainter& painter, const QRectF& rect, qreal radius, const Look& look)
{
    const bool dark = look.appearance == Appearance::dark;
    const ShadowLook& rest = dark ? restDark : restLight;
    const ShadowLook& hover = dark ? hoverDark : hoverLight;
    // An animated shadow fades from one end's look to the other's.
    if (look.hover < 1)
        SoftShadow::paintRoundedRect(painter, rect, radius, rest.radius, {0, rest.y},
                                     black(rest.opacity * (1 - look.hover)));
    if (look.hover > 0)
        SoftShadow::paintRoundedRect(painter, rect, radius, hover.radius, {0, hover.y},
                                     black(hover.opacity * look.hover));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(rect, radius);
    painter.fillPath(shape, fillColour(look));

    // The top highlight: a 1 pt line inside the edge, white at the top fading out by the middle.
    QLinearGradient highlight(rect.topLeft(), QPointF(rect.left(), rect.center().y()));
    highlight.setColorAt(0, white(dark ? 0.16 : 0.9));
    highlight.setColorAt(1, white(0));
    painter.setPen(QPen(QBrush(highlight), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), std::max(radius - 0.5, 0.0)));
    painter.restore();
}

void paintBorder(QPainter& painter, const QRectF& rect, qreal radius, const Look& look)
{
    QColor primary = primaryColour(look.appearance);
    primary.setAlphaF(look.appearance == Appearance::dark ? 0.1f : 0.07f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(primary, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), std::max(radius - 0.5, 0.0)));
    painter.restore();
}

QMarginsF margins()
{
    QMarginsF widest;
    for (const ShadowLook& s : {restLight, restDark, hoverLight, hoverDark}) {
        const QMarginsF m = SoftShadow::margins(s.radius, {0, s.y});
        widest = QMarginsF(std::max(widest.left(), m.left()), std::max(widest.top(), m.top()),
                           std::max(widest.right(), m.right()), std::max(widest.bottom(), m.bottom()));
    }
    return widest;
}

} // namespace Tile

TileState::TileState(QObject* parent) : QObject(parent)
{
    connect(&m_hover, &AnimatedReal::changed, this, &TileState::changed);
    connect(&m_selected, &AnimatedReal::changed, this, &TileState::changed);
}

void TileState::setHover(bool hover)
{
    if (hover != this->hover() || m_hover.value() != m_hover.target())
        m_hover.moveTo(hover ? 1 : 0, Theme::easeSlow());
}

void TileState::setSelected(bool selected)
{
    if (selected != this->selected() || m_selected.value() != m_selected.target())
        m_selected.moveTo(selected ? 1 : 0, Theme::spring(0.2, 1));
}

Tile::Look TileState::look(Appearance appearance) const
{
    return {m_hover.value(), m_selected.value(), appearance};
}

namespace Materials {

QColor bar(Appearance appearance)
{
    QColor c = ThemeColors::current().bg.resolve(appearance);
    c.setAlphaF(0.92f);
    return c;
}

QColor regular(Appearance appearance)
{
    return appearance == Appearance::dark ? QColor::fromRgbF(0x3A / 255.0, 0x3A / 255.0, 0x3D / 255.0, 0.55)
                                          : white(0.55);
}

} // namespace Materials

void paintPanelBackground(QPainter& painter, const QRectF& rect, bool highlighted, Appearance appearance)
{
    QColor primary = primaryColour(appearance);
    primary.setAlphaF(highlighted ? 0.055f : 0.04f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect, 14), primary);
    painter.restore();
}

void paintBarBackground(QPainter& painter, const QRectF& rect, Appearance appearance)
{
    painter.fillRect(rect, Materials::bar(appearance));
}

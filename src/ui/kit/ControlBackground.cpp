/*
 * Paints a glass look in separate layers and keeps the parent's copy of the outer ones up to date.
 * A control calls paintFill before its content and paintEdge after it, while the parent's
 * paintEvent calls paintOutsides for the shadow and hairline beyond its children.
 * ControlBackground links the two: it is a child object of the control, which is how paintOutsides
 * finds it, and it filters the control's events. m_painted remembers the parent area last covered,
 * so that a move or hide can clear it.
 */
#include "ui/kit/ControlBackground.h"

#include "ui/kit/LayerOpacity.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SoftShadow.h"
#include "ui/kit/Tile.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace {

constexpr qreal controlShadowBlur = 5;
constexpr QPointF shadowOffset(0, 1.5);
constexpr qreal edgeWidth = 0.75;
constexpr qreal hairlineWidth = 0.5;

// The strengths of the layers in one appearance, passed to white() or black() as noted on the
// fields.
struct Look {
    qreal tint; // white
    qreal edgeTop, edgeBottom; // white
    qreal hairline; // black
    qreal shadow; // black
};

// The values are positional and share one type, so reordering the fields of Look would silently
// reassign them.
constexpr Look light{0.35, 0.9, 0.25, 0.07, 0.07};
constexpr Look dark{0.03, 0.22, 0.05, 0.35, 0.3};

const Look& lookOf(Appearance appearance)
{
    return appearance == Appearance::dark ? dark : light;
}

QPainterPath outline(const QRectF& rect, GlassBackground::Shape shape)
{
    if (shape == GlassBackground::Shape::capsule)
        return capsule(rect);
    // The ellipse fills the rect, so it is a circle only when the rect is square.
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

} // namespace

namespace GlassBackground {

void paintFill(QPainter& painter, const QRectF& rect, Shape shape, Appearance appearance)
{
    const QPainterPath path = outline(rect, shape);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The tint goes down first and the material is laid over it.
    painter.fillPath(path, white(lookOf(appearance).tint));
    painter.fillPath(path, Materials::regular(appearance));
    painter.restore();
}

void paintEdge(QPainter& painter, const QRectF& rect, Shape shape, Appearance appearance)
{
    const Look& look = lookOf(appearance);
    // The gradient spans the rect from top to bottom, so the edge fades over the whole height
    // whatever the control's size.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, white(look.edgeTop));
    gradient.setColorAt(1, white(look.edgeBottom));
    // The stroke is centred on its path; moving the path in by 0.375 puts the outer side of the
    // 0.75 line on the rect's edge.
    const qreal half = edgeWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(gradient), edgeWidth));
    painter.drawPath(outline(rect.adjusted(half, half, -half, -half), shape));
    painter.restore();
}

void paintOutside(QPainter& painter, const QRectF& rect, Shape shape, Appearance appearance)
{
    const Look& look = lookOf(appearance);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The material this glass stands in for is opaque: its shadow shows only around it.
    QPainterPath around;
    around.addRect(rect + outsideMargins() + QMarginsF(1, 1, 1, 1));
    // The clip is the grown rect with the shape cut out, which leaves the shadow a ring to show
    // in. IntersectClip keeps a clip the caller has set.
    painter.setClipPath(around.subtracted(outline(rect, shape)), Qt::IntersectClip);
    // The corner radius is half the shorter side, so an 80 by 30 capsule gets 15.
    if (shape == Shape::capsule)
        SoftShadow::paintRoundedRect(painter, rect, std::min(rect.width(), rect.height()) / 2, controlShadowBlur, shadowOffset,
                                     black(look.shadow));
    else
        SoftShadow::paintCircle(painter, rect.center(), std::min(rect.width(), rect.height()) / 2, controlShadowBlur,
                                shadowOffset, black(look.shadow));
    // The hairline is drawn without the clip; restore() below brings back the caller's clip state.
    painter.setClipping(false);

    // A 0.5 pt line from the edge outwards.
    const qreal half = hairlineWidth / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(black(look.hairline), hairlineWidth));
    painter.drawPath(outline(rect.adjusted(-half, -half, half, half), shape));
    painter.restore();
}

QMarginsF outsideMargins()
{
    const QMarginsF shadow = SoftShadow::margins(controlShadowBlur, shadowOffset);
    const QMarginsF hairline(hairlineWidth, hairlineWidth, hairlineWidth, hairlineWidth);
    // The larger reach wins on each side rather than the sum, because shadow and hairline both
    // start at the shape and overlap.
    return QMarginsF(std::max(shadow.left(), hairline.left()), std::max(shadow.top(), hairline.top()),
                     std::max(shadow.right(), hairline.right()), std::max(shadow.bottom(), hairline.bottom()));
}

} // namespace GlassBackground

// Passing the control as QObject parent gives it ownership and lets of() find the glass among its
// direct children.
ControlBackground::ControlBackground(QWidget* control, bool round, const QMarginsF& inset)
        : QObject(control), m_control(control), m_round(round), m_inset(inset)
{
    control->installEventFilter(this);
}

QRectF ControlBackground::glassRect() const
{
    return QRectF(m_control->rect()) - m_inset;
}

Appearance ControlBackground::appearance() const
{
    // Light is the fallback when the palette yields no appearance.
    return bestAppearance(m_control->palette()).value_or(Appearance::light);
}

void ControlBackground::paintFill(QPainter& painter) const
{
    GlassBackground::paintFill(painter, glassRect(), shape(), appearance());
}

void ControlBackground::paintEdge(QPainter& painter) const
{
    GlassBackground::paintEdge(painter, glassRect(), shape(), appearance());
}

const ControlBackground* ControlBackground::of(const QWidget* widget)
{
    // The search stays at direct children, so the glass of a control nested inside the widget is
    // not taken for the widget's own. The result is null when there is none.
    return widget->findChild<const ControlBackground*>(QString(), Qt::FindDirectChildrenOnly);
}

void ControlBackground::paintOutsides(QPainter& painter, const QWidget* parent)
{
    for (const QWidget* child : parent->findChildren<const QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Child windows such as dialogs are positioned on the screen rather than in the parent, so
        // they are skipped along with hidden children.
        if (child->isHidden() || child->isWindow())
            continue;
        if (const ControlBackground* glass = of(child)) {
            // A control fading in or out takes its shadow along.
            const qreal opacity = painter.opacity();
            painter.setOpacity(opacity * LayerOpacity::own(child));
            // glassRect is in the child's coordinates; adding its position gives the parent's, in
            // which the painter works.
            GlassBackground::paintOutside(painter, glass->glassRect().translated(child->pos()), glass->shape(),
                                          glass->appearance());
            painter.setOpacity(opacity);
        }
    }
}

QRect ControlBackground::outsideArea() const
{
    // isHidden reports the control's own state, so hiding just an ancestor leaves the area as it
    // was.
    if (m_control->isHidden() || !m_control->parentWidget())
        return {};
    const QRectF area = glassRect().translated(m_control->pos()) + GlassBackground::outsideMargins();
    // Rounded outwards to whole pixels and grown by one more, the same extra 1 that paintOutside
    // allows in its clip: a span of 10.25 to 40.5 becomes 10 to 41, then 9 to 42.
    return area.toAlignedRect().adjusted(-1, -1, 1, 1);
}

void ControlBackground::refreshParent()
{
    QWidget* parent = m_control->parentWidget();
    const QRect now = outsideArea();
    if (parent && now != m_painted) {
        // Both areas are needed: the old one to erase the layers, the new one to draw them. After
        // a hide the new area is empty and only the erasing remains.
        parent->update(m_painted);
        parent->update(now);
    }
    m_painted = now;
}

bool ControlBackground::eventFilter(QObject* watched, QEvent* event)
{
    // The parent repaints only the control's own rect when it moves, resizes, shows or hides;
    // the layers outside it need their area repainted too.
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            refreshParent();
            break;
        case QEvent::ParentAboutToChange:
            // This event arrives while the old parent is still set, the last chance to clear the
            // layers there. m_painted is then emptied because its coordinates mean nothing in the
            // next parent.
            if (QWidget* parent = m_control->parentWidget())
                parent->update(m_painted);
            m_painted = {};
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

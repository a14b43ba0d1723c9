/*
 * Hosts the card in its own window and animates its coming and going. One animated value,
 * m_presence, runs from 0 (gone) to 1 (shown); opacity() and slide() are derived from it, and
 * follow() applies them to the card on each change, while paintEvent() draws the shadow around the
 * card's current place. After fadeOut() the panel deletes itself, so an owner must not keep using
 * its pointer.
 */
#include "ui/settings/FlagPanel.h"

#include "platform/WindowCompositing.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SoftShadow.h"
#include "ui/settings/FlagCard.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal shadowBlur = 22;
constexpr qreal shadowY = 8;

} // namespace

QMargins FlagPanel::shadowMargins(bool composited)
{
    if (!composited)
        return {};
    // m_margins is initialised from m_composited, so the two members must stay declared in that
    // order.
    const QMarginsF m = SoftShadow::margins(shadowBlur, QPointF(0, shadowY));
    // The top keeps room for the card's drop while it appears.
    return {int(std::ceil(m.left())), std::max(int(std::ceil(m.top())), int(slideDistance)),
            int(std::ceil(m.right())), int(std::ceil(m.bottom()))};
}

FlagPanel::FlagPanel(const MountedVolume& volume)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          m_composited(WindowCompositing::active()), m_margins(shadowMargins(m_composited))
{
    setObjectName(QStringLiteral("connectFlag"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (m_composited) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    m_card = new FlagCard(volume, this);
    m_card->setOpaque(!m_composited);
    const QSize card = m_card->sizeHint();
    m_card->resize(card);
    setFixedSize(card.grownBy(m_margins));
    setAccessibleName(m_card->title());
    setAccessibleDescription(m_card->subtitle());

    connect(m_card, &FlagCard::chosen, this, &FlagPanel::chosen);
    connect(m_card, &FlagCard::hovered, this, &FlagPanel::hovered);
    connect(&m_presence, &AnimatedReal::changed, this, &FlagPanel::follow);
    if (m_composited) {
        // The effect belongs to the card once set; m_effect stays null without compositing, which
        // follow() checks.
        m_effect = new QGraphicsOpacityEffect(m_card);
        m_card->setGraphicsEffect(m_effect);
    }
    // Puts the card in its starting state before the first show: with compositing, clear and 12 px
    // above its resting place.
    follow();
}

qreal FlagPanel::opacity() const
{
    // Without compositing the target decides, not the current value, so there is no half-shown
    // state.
    return m_composited ? std::clamp(m_presence.value(), 0.0, 1.0) : (m_presence.target() > 0 ? 1.0 : 0.0);
}

qreal FlagPanel::slide() const
{
    if (!m_composited || m_fading || !m_slides)
        return 0;
    // At a presence of 0.25 the card sits 12 * 0.75 = 9 px above its place. While fading this is
    // 0, so the card doesn't slide back up as the presence falls.
    return -slideDistance * (1 - std::clamp(m_presence.value(), 0.0, 1.0));
}

void FlagPanel::appear()
{
    m_slides = !Motion::reduceMotion();
    show();
    if (m_composited)
        m_presence.moveTo(1, Theme::spring(0.4, 1));
    else
        m_presence.moveTo(1, std::nullopt);
}

void FlagPanel::fadeOut()
{
    // A second call would connect the closing step again and restart the fade.
    if (m_fading)
        return;
    m_fading = true;
    if (!m_composited) {
        hide();
        deleteLater();
        return;
    }
    // Connected before the move starts, so no change is missed. This runs inside a signal of
    // m_presence, a member of the panel, hence deleteLater() instead of an immediate delete.
    connect(&m_presence, &AnimatedReal::changed, this, [this] {
        if (m_presence.value() <= 0) {
            hide();
            deleteLater();
        }
    });
    m_presence.moveTo(0, Theme::easeInOut(fadeSeconds));
}

void FlagPanel::follow()
{
    m_card->move(m_margins.left(), int(std::round(m_margins.top() + slide())));
    if (m_effect) {
        const qreal o = opacity();
        // Drawn directly once fully shown: the effect renders through an offscreen image.
        m_effect->setOpacity(o);
        m_effect->setEnabled(o < 1);
    }
    // The shadow is painted by the panel, not the card, so it needs its own repaint to keep up.
    update();
}

void FlagPanel::paintEvent(QPaintEvent*)
{
    if (!m_composited)
        return;
    const Appearance appearance = appearanceOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Nothing else clears this window's background. Painting transparent over old pixels in the
    // normal mode would leave them, and the shadow would grow darker with each frame; Source mode
    // replaces them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The same opacity as the card's effect, so shadow and card fade together.
    painter.setOpacity(opacity());
    const QRectF card = QRectF(m_card->geometry());
    SoftShadow::paintRoundedRect(painter, card, FlagCard::radius, shadowBlur, QPointF(0, shadowY),
                                 QColor::fromRgbF(0, 0, 0, appearance == Appearance::dark ? 0.5f : 0.2f),
                                 ShadowCover{card, FlagCard::radius});
}

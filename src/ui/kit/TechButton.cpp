/*
 * Paints a capsule button on top of QAbstractButton, which supplies the click handling and the
 * pressed state. The pressed and released signals drive the press effect, whose changes schedule
 * repaints, and the focus events feed the focus ring. The painting reads all of these, then calls
 * the virtual paintLabel between the capsule and the ring, so a subclass can replace the label
 * alone.
 */
#include "ui/kit/TechButton.h"

#include "ui/kit/Appearance.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/ThemeColors.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal padX = 10;
constexpr qreal padY = 4;

} // namespace

TechButton::TechButton(const QString& text, bool prominent, QWidget* parent)
        : QAbstractButton(parent), m_prominent(prominent)
{
    setLabel(text);
    setFocusPolicy(Qt::NoFocus);
    setFont(Theme::font(11, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // update has several overloads; this picks the one without arguments, which repaints the whole
    // button.
    connect(&m_press, &PressScale::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::pressed, this, [this] { m_press.setPressed(true); });
    connect(this, &QAbstractButton::released, this, [this] { m_press.setPressed(false); });
}

void TechButton::setLabel(const QString& text)
{
    // The accessible name is compared as well, so a text that was set without it does not end the
    // call early.
    if (text == QAbstractButton::text() && accessibleName() == text)
        return;
    setText(text);
    // setText took an "&" for a mnemonic and grabbed its shortcut.
    setShortcut(QKeySequence());
    setAccessibleName(text);
    updateGeometry();
    update();
}

void TechButton::setProminent(bool prominent)
{
    if (prominent == m_prominent)
        return;
    m_prominent = prominent;
    update();
}

QSize TechButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Measures the text with any "&" included, as paintLabel draws it.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 2 * padX)),
                 int(std::ceil(metrics.height() + 2 * padY)));
}

void TechButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        update();
}

void TechButton::focusInEvent(QFocusEvent* event)
{
    // Given the event itself, not just the fact of focus, because the reason for the focus travels
    // in it.
    m_focusRing.focusIn(*event);
    QAbstractButton::focusInEvent(event);
}

void TechButton::focusOutEvent(QFocusEvent* event)
{
    m_focusRing.focusOut(*event);
    QAbstractButton::focusOutEvent(event);
}

void TechButton::paintEvent(QPaintEvent*)
{
    const Appearance appearance = bestAppearance(palette()).value_or(Appearance::light);
    const bool down = isDown();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set once before any drawing, so the capsule, label and ring of a disabled button fade alike.
    painter.setOpacity(isEnabled() ? 1 : 0.4);
    const QRectF area = rect();
    // Has to come before the drawing, so that the capsule, label and ring all follow the press
    // effect.
    m_press.apply(painter, area);

    QColor fill;
    QColor label;
    if (m_prominent) {
        fill = ThemeColors::current().accent.resolve(appearance);
        // Pressing makes the accent fill fainter, from 1 to 0.75, while the plain fill below gets
        // stronger, from 0.07 to 0.14.
        fill.setAlphaF(down ? 0.75f : 1.0f);
        label = black(0.85);
    } else {
        fill = ThemeColors::current().text.resolve(appearance);
        fill.setAlphaF(down ? 0.14f : 0.07f);
        label = ThemeColors::current().text.resolve(appearance);
    }
    painter.fillPath(capsule(area), fill);
    paintLabel(painter, area, label);
    if (m_focusRing.shown(*this)) {
        // Inside the capsule: the button's size leaves no room around it.
        painter.setPen(KeyboardFocusRing::pen(appearance));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(capsule(area.adjusted(1, 1, -1, -1)));
    }
}

void TechButton::paintLabel(QPainter& painter, const QRectF& area, const QColor& colour)
{
    painter.setPen(colour);
    painter.setFont(font());
    // Without Qt::TextShowMnemonic an "&" is drawn as an ordinary character.
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text());
}

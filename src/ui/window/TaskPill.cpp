/*
 * Draws the pill of an ended task and handles its click and hover. `set` stores the kind and the
 * retry action and derives from them the visibility, mouse handling, texts and fade-in. The
 * animated turn, opacity and press values ask for a repaint as they change, and `paintEvent` reads
 * them. `sizeHint` and `paintEvent` have to use the same font, padding and arrow measures, or the
 * content would not fit the pill.
 */
#include "ui/window/TaskPill.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/LayerOpacity.h"
#include "ui/kit/ThemeColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QFont& pillFont()
{
    // Built on first use and then kept, as fonts need the application object to exist.
    static const QFont font = Theme::font(11.5, QFont::Medium);
    return font;
}

constexpr qreal arrowSize = 9.5;
constexpr qreal arrowGap = 5;
constexpr qreal padding = 8;

} // namespace

TaskPill::TaskPill(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(&m_turns, &AnimatedReal::changed, this, [this] { update(); });
    connect(&m_appear, &AnimatedReal::changed, this, [this] { update(); });
    connect(&m_press, &PressScale::changed, this, [this] { update(); });
    connect(this, &QAbstractButton::pressed, this, [this] { m_press.setPressed(true); });
    connect(this, &QAbstractButton::released, this, [this] { m_press.setPressed(false); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Copied: the retry may rebuild the row and this pill with it.
        if (const std::function<void()> retry = m_retry)
            retry();
    });
}

void TaskPill::set(const TaskItem::Status& status, std::function<void()> retry)
{
    const TaskItem::Status::Kind kind = status.kind();
    const bool ended = kind == TaskItem::Status::Kind::done || kind == TaskItem::Status::Kind::failed;
    const bool wasEnded = m_kind == TaskItem::Status::Kind::done || m_kind == TaskItem::Status::Kind::failed;
    const bool retriedBefore = bool(m_retry);
    // Kept for a failure alone, so a non-empty `m_retry` implies the failed kind. It is stored
    // before the early return below, so a fresh closure replaces the old one even when nothing on
    // screen changes.
    m_retry = kind == TaskItem::Status::Kind::failed ? std::move(retry) : nullptr;
    const bool kindChanged = kind != m_kind;
    m_kind = kind;
    // The same status again (every report of a running task): nothing on screen changes.
    if (!kindChanged && retriedBefore == bool(m_retry) && !isHidden() == ended)
        return;
    // Only a pill that can retry takes clicks; any other lets them reach the row's header.
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_retry);
    setToolTip(m_retry ? tr("Scan again") : QString());
    setAccessibleName(ended ? text() : QString());
    setAccessibleDescription(m_retry ? tr("Scan again") : QString());
    if (ended && (!wasEnded || kindChanged)) {
        // The pill fades in as its status arrives.
        m_appear.moveTo(0, std::nullopt);
        // Going to 0 first gives the fade its starting point, since `m_appear` otherwise rests at
        // 1.
        m_appear.moveTo(1, Theme::spring(0.3, 1));
    }
    // The arrow and the wording both change the width, so the layout has to ask for the size
    // again.
    if (kindChanged || retriedBefore != bool(m_retry))
        updateGeometry();
    setVisible(ended);
    update();
}

QString TaskPill::text() const
{
    return m_kind == TaskItem::Status::Kind::done ? tr("Completed") : tr("Failed");
}

QSize TaskPill::sizeHint() const
{
    // A text 60 wide gives 76; with the arrow it is 90.5, rounded up to 91 so that nothing is cut
    // off.
    qreal width = 2 * padding + QFontMetricsF(pillFont()).horizontalAdvance(text());
    if (m_retry)
        width += arrowGap + arrowSize;
    return {int(std::ceil(width)), 22};
}

void TaskPill::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // Counts from the target, not the current value: entering again in mid-turn still ends on a
    // whole number, with the arrow upright.
    if (m_retry && !Motion::reduceMotion())
        m_turns.moveTo(m_turns.target() + 1, Theme::spring(0.6, 1));
}

void TaskPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(LayerOpacity::effective(this) * m_appear.value());
    const QRectF bounds(rect());
    m_press.apply(painter, bounds);

    const bool done = m_kind == TaskItem::Status::Kind::done;
    const QColor ink = done ? Theme::accentText().resolve(this) : Theme::alertRed().resolve(this);
    QColor fill = done ? Theme::accentColor() : Theme::alertRed().resolve(this);
    fill.setAlphaF(done ? 0.2 : 0.12);
    const QRectF pill(0, (height() - 22) / 2.0, width(), 22);
    QPainterPath capsule;
    capsule.addRoundedRect(pill, 11, 11);
    painter.fillPath(capsule, fill);

    painter.setFont(pillFont());
    painter.setPen(ink);
    const QFontMetricsF metrics(pillFont());
    const qreal textWidth = metrics.horizontalAdvance(text());
    // Centres the font's height in the pill: with ascent 11, descent 3 and the centre at 11, the
    // baseline is 15 and the text spans 4 to 18 of 22.
    const qreal baseline = pill.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(QPointF(padding, baseline), text());
    if (m_retry) {
        const QRectF arrow(padding + textWidth + arrowGap, pill.center().y() - arrowSize / 2, arrowSize, arrowSize);
        painter.save();
        painter.translate(arrow.center());
        // Whole turns drop out: 2.25 turns draw at 90 degrees.
        painter.rotate(std::fmod(m_turns.value(), 1.0) * 360);
        painter.translate(-arrow.center());
        Glyphs::paint(painter, arrow, QStringLiteral("arrow.clockwise"), ink, QFont::Bold);
        painter.restore();
    }
}

/*
 * Paints a small round badge for one step of a task: its number in a ring, with an arc or a
 * spinner while it runs, and a filled disc with a symbol once it has ended. set turns the status
 * into a look and starts the animation that belongs to it; the animations only ask for repaints,
 * and paintEvent reads their current values. The spinner also depends on visibility, so showing
 * and hiding the widget check it again.
 */
#include "ui/window/TaskBadge.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/LayerOpacity.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>

#include <algorithm>

namespace {

TaskBadge::Look lookOf(const TaskItem::Status& status)
{
    switch (status.kind()) {
    case TaskItem::Status::Kind::pending:
        return TaskBadge::Look::ring;
    case TaskItem::Status::Kind::running:
        // Without a known fraction there is no length to draw, so the step spins instead.
        return status.fraction() ? TaskBadge::Look::arc : TaskBadge::Look::spinner;
    case TaskItem::Status::Kind::done:
        return TaskBadge::Look::done;
    case TaskItem::Status::Kind::failed:
        return TaskBadge::Look::failed;
    }
    // Reached by a value without a case above, which is drawn as the plain ring.
    return TaskBadge::Look::ring;
}

bool isEnded(TaskBadge::Look look)
{
    return look == TaskBadge::Look::done || look == TaskBadge::Look::failed;
}

} // namespace

TaskBadge::TaskBadge(QWidget* parent) : QWidget(parent)
{
    setFixedSize(24, 24);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(Spinner::turnMs);
    // Repeats without end; 360 and 0 are the same angle, so the restart does not show.
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&m_arc, &AnimatedReal::changed, this, [this] { update(); });
    connect(&m_pop, &AnimatedReal::changed, this, [this] { update(); });
}

void TaskBadge::set(int step, const TaskItem::Status& status)
{
    const Look look = lookOf(status);
    const Look before = m_look;
    const bool pending = status.kind() == TaskItem::Status::Kind::pending;
    // The arc repaints itself as it moves; anything else only when it is drawn differently.
    const bool redrawn = look != before || step != m_step || pending != m_pending;
    m_step = step;
    m_pending = pending;
    m_look = look;
    if (look == Look::arc) {
        const qreal fraction = *status.fraction();
        // A new arc starts where the progress is; a known one moves there.
        m_arc.moveTo(fraction, before == Look::arc ? std::optional<Animation>(Theme::easeOut(0.4)) : std::nullopt);
    }
    // Jumps to 0 and springs to 1, only when the look changes: the same result set twice does not
    // pop again, while a change from failed to done does.
    if (isEnded(look) && look != before) {
        m_pop.moveTo(0, std::nullopt);
        m_pop.moveTo(1, Theme::spring(0.3, 1));
    }
    // Must follow the assignment of m_look, which it reads.
    updateSpin();
    if (redrawn)
        update();
}

qreal TaskBadge::arcShown() const
{
    return std::max(m_arc.value(), minimumArc);
}

// Grows from half to full size: a pop of 0.4 gives 0.5 + 0.5 * 0.4 = 0.7. With reduced motion the
// size stays full and only the opacity in paintEvent follows the pop.
qreal TaskBadge::badgeScale() const
{
    if (Motion::reduceMotion())
        return 1;
    return 0.5 + 0.5 * m_pop.value();
}

void TaskBadge::updateSpin()
{
    // The spinner turns whatever reduce motion says, but only while it can be seen.
    const bool turn = m_look == Look::spinner && isVisible() && Motion::repeats();
    if (turn && m_spin.state() != QAbstractAnimation::Running)
        m_spin.start();
    else if (!turn)
        m_spin.stop();
}

void TaskBadge::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateSpin();
}

void TaskBadge::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateSpin();
}

void TaskBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(LayerOpacity::effective(this));
    const ThemeColors& colours = ThemeColors::current();
    // The 2 wide pen reaches 1 past the circle on each side, from 0 to 24, and so just fits the
    // widget.
    const QRectF circle(1, 1, 22, 22);
    const QPointF centre = circle.center();

    if (isEnded(m_look)) {
        const bool done = m_look == Look::done;
        // Multiplied, so that the fade adds to the layer's opacity instead of replacing it.
        painter.setOpacity(painter.opacity() * m_pop.value());
        // Moving the centre to the origin and back makes the disc scale about its middle.
        painter.translate(centre);
        painter.scale(badgeScale(), badgeScale());
        painter.translate(-centre);
        painter.setPen(Qt::NoPen);
        painter.setBrush(done ? Theme::accentColor() : Theme::alertRed().resolve(this));
        painter.drawEllipse(circle);
        const qreal symbol = 10.5;
        Glyphs::paint(painter, QRectF(centre.x() - symbol / 2, centre.y() - symbol / 2, symbol, symbol),
                      done ? QStringLiteral("checkmark") : QStringLiteral("xmark"), done ? Qt::black : Qt::white,
                      QFont::Black);
        return;
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colours.line.resolve(this), 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    if (m_look == Look::arc) {
        // Qt measures arcs in sixteenths of a degree, with negative spans clockwise: a fraction of
        // 0.25 gives -0.25 * 360 * 16 = -1440, a quarter turn ending at 3 o'clock.
        painter.setPen(QPen(Theme::accentColor(), 2, Qt::SolidLine, Qt::RoundCap));
        // From 12 o'clock, clockwise.
        painter.drawArc(circle, 90 * 16, -qRound(arcShown() * 360 * 16));
    } else if (m_look == Look::spinner) {
        // A spinner that is not turning still shows its arc, at angle 0.
        const qreal angle = m_spin.state() == QAbstractAnimation::Running ? m_spin.currentValue().toReal() : 0;
        Spinner::paintArc(painter, circle, angle, colours.dim.resolve(this), 2);
    }
    painter.setPen(m_pending ? colours.dim.resolve(this) : colours.text.resolve(this));
    painter.setFont(Theme::font(10.5, QFont::DemiBold, Theme::Digits::equal));
    painter.drawText(circle, Qt::AlignCenter, QString::number(m_step));
}

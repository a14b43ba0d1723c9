/*
 * Opens a bubble beside a rectangle of a host widget once the pointer has stayed in it for a
 * delay. Filtered host events reach pointerAt(), which acts only when the pointer crosses the
 * rectangle's edge: enter() schedules open(), while close() cancels the schedule and deletes the
 * window. The entry number ties them together, so a cancelled delay finds itself outdated.
 * BubbleWindow takes over the content widget, and place() has to come before painting, as it fixes
 * the side, size and arrow position that paintEvent() reads.
 */
#include "ui/kit/HoverBubble.h"

#include "core/Scheduler.h"
#include "platform/WindowCompositing.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SoftShadow.h"
#include "ui/kit/ThemeColors.h"

#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

Scheduler& applicationScheduler()
{
    static TimerScheduler scheduler;
    return scheduler;
}

// The soft shadow of the rounded bubble, and the room the window keeps for it.
constexpr qreal shadowBlur = 10;
constexpr qreal shadowY = 3;

} // namespace

// A scheduler passed in is not owned and has to outlive the bubble; bubbles created without one
// share a single static scheduler.
HoverBubble::HoverBubble(QWidget* host, double delaySeconds, Target target, Content content, Scheduler* scheduler)
        : QObject(host), m_host(host), m_delayMs(int(delaySeconds * 1000)), m_target(std::move(target)),
          m_content(std::move(content)), m_scheduler(scheduler ? scheduler : &applicationScheduler())
{
    // Without tracking, Qt sends moves only while a button is held, and the filter ignores those.
    host->setMouseTracking(true);
    host->installEventFilter(this);
}

HoverBubble::~HoverBubble()
{
    // Null if the host's destruction has already deleted the window; the QPointer prevents a
    // second delete.
    delete m_window;
}

bool HoverBubble::shown() const
{
    return m_window && m_window->isVisible();
}

QWidget* HoverBubble::window() const
{
    return shown() ? m_window.data() : nullptr;
}

void HoverBubble::recheck()
{
    if (m_host && m_host->isVisible())
        pointerAt(m_host->mapFromGlobal(QCursor::pos()));
}

bool HoverBubble::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_host)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        pointerAt(static_cast<QEnterEvent*>(event)->position());
        break;
    case QEvent::MouseMove:
        if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
            pointerAt(static_cast<QMouseEvent*>(event)->position());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        // A click or a scroll closes the bubble, as it closes any popover; it opens again only
        // after the pointer has left the target and come back.
        if (m_inside)
            close();
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        m_inside = false;
        close();
        break;
    default:
        break;
    }
    return false;
}

void HoverBubble::pointerAt(const QPointF& position)
{
    const QRectF target = m_target ? m_target() : QRectF();
    const bool inside = !target.isEmpty() && target.contains(position);
    // A click closes the bubble but leaves m_inside true, so further moves within the target stop
    // here and cannot reopen it.
    if (inside == m_inside)
        return;
    m_inside = inside;
    if (inside)
        enter();
    else
        close();
}

void HoverBubble::enter()
{
    close();
    m_pending = true;
    // close() has already raised the number, so a first entry holds 2; leaving raises it to 3, and
    // the callback that still carries 2 returns without opening.
    const quint64 entry = ++m_entry;
    m_scheduler->after(m_delayMs, this, [this, entry] {
        if (entry != m_entry || !m_pending)
            return;
        m_pending = false;
        open();
    });
}

void HoverBubble::close()
{
    ++m_entry;
    m_pending = false;
    delete m_window;
}

void HoverBubble::open()
{
    if (!m_host || !m_host->isVisible() || !m_content)
        return;
    // Asked again, since the target may have moved or vanished during the delay, and before
    // m_content(), so no content is built that no window would own.
    const QRectF target = m_target ? m_target() : QRectF();
    if (target.isEmpty())
        return;
    QWidget* content = m_content();
    if (!content)
        return;
    m_window = new BubbleWindow(content, m_host);
    const QPointF origin = m_host->mapToGlobal(QPointF(0, 0));
    m_window->place(target.translated(origin));
    m_window->show();
}

// m_rounded is settled here once; margins, placement and painting follow it for the window's life.
BubbleWindow::BubbleWindow(QWidget* content, QWidget* host, Input input)
        : QWidget(host), m_content(content), m_rounded(WindowCompositing::active())
{
    if (input == Input::popup) {
        setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_DeleteOnClose);
        // A click on the control that opened it closes it and does not reopen it at once.
        setAttribute(Qt::WA_NoMouseReplay);
    } else {
        // A tool-tip window: never a popup, which would grab the pointer and give the host a
        // Leave at once, so the bubble would close as it opens.
        setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                       Qt::WindowTransparentForInput);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    if (m_rounded) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    content->setParent(this);
    if (input == Input::none)
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
    // place() takes the content's size as it finds it, so it has to be set by then; no layout does
    // it.
    content->resize(content->sizeHint());
}

QMargins BubbleWindow::frameMargins() const
{
    if (!m_rounded)
        return {1, 1, 1, 1};
    // Room for the shadow on every side, and for the arrow on its edge.
    const int shadow = int(std::ceil(SoftShadow::reach(shadowBlur)));
    const int arrow = int(std::ceil(arrowHeight));
    // The shadow falls 3 lower, so the top gets 3 less and the bottom 3 more. The arrow's room
    // changes sides with m_arrowOnTop, but the total height stays the same.
    return {shadow, shadow - int(shadowY) + (m_arrowOnTop ? arrow : 0), shadow,
            shadow + int(shadowY) + (m_arrowOnTop ? 0 : arrow)};
}

QRectF BubbleWindow::body() const
{
    const QMargins m = frameMargins();
    return QRectF(rect()).adjusted(m.left(), m.top(), -m.right(), -m.bottom());
}

void BubbleWindow::place(const QRectF& target)
{
    const QSize inner = m_content->size();
    const QPointF tip(target.center().x(), m_arrowOnTop ? target.bottom() : target.top());
    QScreen* screen = QGuiApplication::screenAt(tip.toPoint());
    const QRect area = screen ? screen->availableGeometry() : QRect();

    // Below the target unless the screen has no room there and more above.
    m_arrowOnTop = true;
    QMargins m = frameMargins();
    if (area.isValid()) {
        const qreal below = area.bottom() - target.bottom();
        const qreal above = target.top() - area.top();
        const qreal needed = inner.height() + m.top() + m.bottom();
        // With 60 below, 100 needed and 40 above it stays below; with 300 above it flips.
        if (below < needed && above > below)
            m_arrowOnTop = false;
    }
    // Taken again, as a flip moves the arrow's room from the top margin to the bottom.
    m = frameMargins();
    const QSize whole = inner.grownBy(m);
    const qreal tipX = target.center().x();
    qreal left = tipX - whole.width() / 2.0;
    // The inner max keeps the clamp's bounds in order: a window wider than the screen starts at
    // the area's left edge.
    if (area.isValid())
        left =
            std::clamp(left, qreal(area.left()), std::max(qreal(area.left()), qreal(area.right() + 1 - whole.width())));
    // The arrow's tip touches the target's edge; the plain rectangle keeps 2 clear of it.
    qreal top = 0;
    // With the target's bottom at 100 the body starts at 108 and the tip, 8 higher, lands on 100;
    // the window's margin overlaps the target.
    if (m_rounded)
        top = m_arrowOnTop ? target.bottom() + arrowHeight - m.top()
                           : target.top() - arrowHeight + m.bottom() - whole.height();
    else
        top = m_arrowOnTop ? target.bottom() + 2 : target.top() - 2 - whole.height();
    setGeometry(QRect(QPoint(int(std::round(left)), int(std::round(top))), whole));
    m_content->move(m.left(), m.top());
    // The arrow points at the target's middle, within the body's straight edge.
    const QRectF b = body();
    // The position comes from the geometry just set, so the tip stays on the target's middle even
    // when the screen edge pushed the window sideways. The margin is 9 + 18 / 2 = 18; in a body
    // narrower than 36 both bounds meet at left + 18.
    const qreal margin = cornerRadius + arrowWidth / 2;
    m_arrowX = std::clamp(tipX - geometry().left(), b.left() + margin, std::max(b.left() + margin, b.right() - margin));
    update();
}

void BubbleWindow::paintEvent(QPaintEvent*)
{
    const Appearance appearance = bestAppearance(palette()).value_or(Appearance::light);
    const ThemeColors& colors = ThemeColors::current();
    const QColor fill = colors.panel.resolve(appearance);
    QColor edge = colors.text.resolve(appearance);
    edge.setAlphaF(appearance == Appearance::dark ? 0.22f : 0.14f);
    QPainter painter(this);
    const QRectF b = body();
    if (!m_rounded) {
        painter.fillRect(rect(), fill);
        painter.setPen(QPen(edge, 1));
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape = continuousRoundedRect(b, cornerRadius);
    QPainterPath arrow;
    const qreal half = arrowWidth / 2;
    if (m_arrowOnTop) {
        // The base reaches 0.5 into the body so that the shapes overlap and unite into one
        // outline, with no edge line across the arrow's foot.
        arrow.moveTo(m_arrowX - half, b.top() + 0.5);
        arrow.lineTo(m_arrowX, b.top() - arrowHeight);
        arrow.lineTo(m_arrowX + half, b.top() + 0.5);
    } else {
        arrow.moveTo(m_arrowX - half, b.bottom() - 0.5);
        arrow.lineTo(m_arrowX, b.bottom() + arrowHeight);
        arrow.lineTo(m_arrowX + half, b.bottom() - 0.5);
    }
    arrow.closeSubpath();
    shape = shape.united(arrow).simplified();
    // The shadow goes first, so that the fill and edge lie over it; it follows the body alone, not
    // the arrow.
    SoftShadow::paintRoundedRect(painter, b, cornerRadius, shadowBlur, QPointF(0, shadowY),
                                 QColor::fromRgbF(0, 0, 0, appearance == Appearance::dark ? 0.45f : 0.16f));
    painter.fillPath(shape, fill);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

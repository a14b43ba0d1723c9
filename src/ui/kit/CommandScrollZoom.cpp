/*
 * Turns Ctrl and wheel events over a host widget into zoom steps for a callback. The hook filters
 * the host's own events to follow show and hide, and creates or destroys an application-wide
 * Filter accordingly. That Filter hands wheel events back to handleWheel, whose result decides
 * whether the event stops there.
 */
#include "ui/kit/CommandScrollZoom.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

// The application-wide filter; it holds the hook weakly, so once the hook is gone every event
// passes.
class CommandScrollZoom::Filter : public QObject {
public:
    // No explicit removal is needed: a destroyed QObject stops filtering, so the lifetime of
    // m_filter is the time of watching.
    explicit Filter(CommandScrollZoom* hook) : m_hook(hook) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !m_hook)
            return false;
        return m_hook->handleWheel(watched, event);
    }

private:
    QPointer<CommandScrollZoom> m_hook;
};

CommandScrollZoom::CommandScrollZoom(QWidget* host, Action onZoom)
        : QObject(host), m_host(host), m_onZoom(std::move(onZoom))
{
    host->installEventFilter(this);
    // A host that is already visible sends no Show event now, so watching starts here.
    if (host->isVisible())
        attach();
}

// Defined here because destroying the unique_ptr needs the complete Filter type.
CommandScrollZoom::~CommandScrollZoom() = default;

double CommandScrollZoom::stepFor(QPoint pixelDelta, QPoint angleDelta)
{
    // A pixel delta of 10 gives 0.04, the same as one wheel notch of 120.
    if (!pixelDelta.isNull())
        return pixelDelta.y() * 0.004;
    return angleDelta.y() / 120.0 * 0.04;
}

bool CommandScrollZoom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host) {
        // Hidden with its window minimised, the host is still in it.
        if (event->type() == QEvent::Show && !m_filter)
            attach();
        else if (event->type() == QEvent::Hide && !event->spontaneous())
            detach();
    }
    return QObject::eventFilter(watched, event);
}

void CommandScrollZoom::attach()
{
    detach();
    m_filter = std::make_unique<Filter>(this);
}

void CommandScrollZoom::detach()
{
    m_filter.reset();
}

bool CommandScrollZoom::handleWheel(QObject* receiver, QEvent* event)
{
    if (!m_host || !m_host->isVisible() || !receiver->isWidgetType())
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier))
        return false;
    const auto* widget = static_cast<QWidget*>(receiver);
    if (widget->window() != m_host->window())
        return false;
    // The global position is used because the receiver may be another widget of the window, with
    // its own coordinates.
    const QPoint at = m_host->mapFromGlobal(wheel->globalPosition()).toPoint();
    if (!m_host->rect().contains(at))
        return false;
    const double step = stepFor(wheel->pixelDelta(), wheel->angleDelta());
    // A copy: the action may end the view and this hook with it.
    const Action action = m_onZoom;
    if (step != 0 && action)
        action(step);
    // After the action no member may be touched, as this object may be gone; the event is still
    // valid.
    wheel->accept();
    return true;
}

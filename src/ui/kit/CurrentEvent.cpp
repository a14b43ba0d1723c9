#include "ui/kit/CurrentEvent.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace {

std::optional<CurrentEvent::Facts> g_last;

} // namespace

void CurrentEvent::install()
{
    static CurrentEvent* filter = [] {
        auto* f = new CurrentEvent;
        f->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(f);
        return f;
    }();
    (void)filter;
}

std::optional<CurrentEvent::Facts> CurrentEvent::last()
{
    return g_last;
}

bool CurrentEvent::isLeftMouseDown()
{
    return g_last && g_last->type == QEvent::MouseButtonPress && g_last->button == Qt::LeftButton;
}

bool CurrentEvent::isLeftMouseUp()
{
    return g_last && g_last->type == QEvent::MouseButtonRelease && g_last->button == Qt::LeftButton;
}

bool CurrentEvent::eventFilter(QObject* watched, QEvent* event)
{
    // One event reaches the filter once for its window and once per widget it is sent to; every
    // copy carries the same type and button.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        g_last = Facts{event->type(), static_cast<QMouseEvent*>(event)->button()};
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        g_last = Facts{event->type(), Qt::NoButton};
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

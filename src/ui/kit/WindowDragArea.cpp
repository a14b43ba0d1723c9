#include "ui/kit/WindowDragArea.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

WindowDragArea::WindowDragArea(QWidget* parent)
        : QWidget(parent), m_startMove([](QWindow* window) { return window->startSystemMove(); })
{
}

void WindowDragArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The move starts only once the pointer travels: handing the pointer to the window manager at
    // the press would keep the second click of a double click from ever arriving here.
    m_drag = Drag::pressed;
    m_last = event->globalPosition().toPoint();
    event->accept();
}

void WindowDragArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_drag = Drag::none;
    QWidget* w = window();
    if (w->isMaximized())
        w->showNormal();
    else
        w->showMaximized();
    event->accept();
}

void WindowDragArea::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == Drag::none || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    event->accept();
    const QPoint global = event->globalPosition().toPoint();
    if (m_drag == Drag::pressed) {
        if ((global - m_last).manhattanLength() < QApplication::startDragDistance())
            return;
        QWindow* handle = window()->windowHandle();
        if (!handle) {
            m_drag = Drag::none;
            return;
        }
        if (m_startMove(handle)) {
            // The window manager has the pointer now; the release will not come here.
            m_drag = Drag::none;
            return;
        }
        m_drag = Drag::manual;
    }
    QWidget* w = window();
    w->move(w->pos() + (global - m_last));
    m_last = global;
}

void WindowDragArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_drag = Drag::none;
    event->accept();
}

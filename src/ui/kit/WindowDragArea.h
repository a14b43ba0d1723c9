#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>

class QWindow;

// The background of a row that behaves like a title bar although it is part of the window's
// content: dragging it moves the window, a double click zooms it (maximised and back). Presses a
// child takes (a button, a slider, a field) never reach it, so those keep the window still.
class WindowDragArea : public QWidget {
    Q_OBJECT
public:
    explicit WindowDragArea(QWidget* parent = nullptr);

    // Hands the move to the window manager; false when it cannot take it, and the area then moves
    // the window itself. Tests count the moves through it.
    using MoveStarter = std::function<bool(QWindow*)>;
    void setMoveStarter(MoveStarter starter) { m_startMove = std::move(starter); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { none, pressed, manual };

    MoveStarter m_startMove;
    Drag m_drag = Drag::none;
    QPoint m_last; // global
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class BubbleWindow;
class Scheduler;

// A bubble that opens when the pointer has rested on a target for a delay: one rectangle of a
// host widget, so one widget can carry several targets (one HoverBubble each). Every entry starts
// the delay anew; leaving the rectangle, the host's Leave or Hide, a click and the host's end
// cancel it and close the bubble. The bubble opens under the target with its arrow pointing up
// at it (above it, pointing down, where the screen has no room below). It never takes the focus
// or the pointer. Lives as long as the host. Main thread.
class HoverBubble : public QObject {
    Q_OBJECT
public:
    // The target in host coordinates, asked at every pointer move; empty for none.
    using Target = std::function<QRectF()>;
    // Builds the bubble's content; the bubble owns it.
    using Content = std::function<QWidget*()>;

    // The scheduler times the delay (the application's own timer when none is given).
    HoverBubble(QWidget* host, double delaySeconds, Target target, Content content, Scheduler* scheduler = nullptr);
    ~HoverBubble() override;

    bool pending() const { return m_pending; }
    bool shown() const;
    // The bubble's window while it is shown.
    QWidget* window() const;
    // The delay as the scheduler gets it: whole milliseconds, truncated.
    int delayMs() const { return m_delayMs; }

    // Looks at the pointer again (after the target moved under a still pointer).
    void recheck();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pointerAt(const QPointF& position);
    void enter();
    void close();
    void open();

    QPointer<QWidget> m_host;
    int m_delayMs;
    Target m_target;
    Content m_content;
    Scheduler* m_scheduler;
    bool m_inside = false;
    bool m_pending = false;
    // Which entry a scheduled show belongs to; an older one does nothing when it comes due.
    quint64 m_entry = 0;
    // A window of the host's: it goes with the host, whoever deletes the host.
    QPointer<BubbleWindow> m_window;
};

// The bubble's window: a tool-tip window that takes no focus and lets the pointer through, with
// a rounded body and an arrow where the window system composites, else an opaque rectangle. As a
// popup it takes clicks instead, and a click outside closes it (and deletes it).
class BubbleWindow : public QWidget {
    Q_OBJECT
public:
    enum class Input { none, popup };

    BubbleWindow(QWidget* content, QWidget* host, Input input = Input::none);

    // Places the window under (or, without room, over) `target`, given in global coordinates,
    // kept on the screen's available area.
    void place(const QRectF& target);
    bool rounded() const { return m_rounded; }
    bool arrowOnTop() const { return m_arrowOnTop; }
    QWidget* content() const { return m_content; }

    static constexpr qreal arrowHeight = 8;
    static constexpr qreal arrowWidth = 18;
    static constexpr qreal cornerRadius = 9;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMargins frameMargins() const;
    QRectF body() const;

    QWidget* m_content;
    bool m_rounded;
    bool m_arrowOnTop = true;
    qreal m_arrowX = 0;
};

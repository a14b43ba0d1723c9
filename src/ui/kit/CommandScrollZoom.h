#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

// Ctrl and the wheel over a view zoom it instead of scrolling. While its host is shown, an
// application event filter sees every wheel event first (ahead of the scroll areas and their
// rubber band); one with Ctrl held over the host's rectangle in the host's window becomes a zoom
// step for the view's action and goes no further, even when its step is zero, because a scroll
// area would otherwise page on Ctrl and the wheel. Everything else passes untouched.
class CommandScrollZoom : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(double step)>;

    // Owned by `host`.
    CommandScrollZoom(QWidget* host, Action onZoom);
    ~CommandScrollZoom() override;

    void setOnZoom(Action onZoom) { m_onZoom = std::move(onZoom); }
    // The filter is installed (the host is shown).
    bool watching() const { return m_filter != nullptr; }

    // pixelDelta.y × 0.004 when the pixel delta is not null (touchpads), else
    // angleDelta.y / 120 × 0.04 (a wheel notch gives 0.04). Positive enlarges.
    static double stepFor(QPoint pixelDelta, QPoint angleDelta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Filter;
    void attach();
    void detach();
    // True when the wheel event was taken.
    bool handleWheel(QObject* receiver, QEvent* event);

    QPointer<QWidget> m_host;
    Action m_onZoom;
    std::unique_ptr<Filter> m_filter;
};

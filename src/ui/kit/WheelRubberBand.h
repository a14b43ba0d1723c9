#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;

// A short elastic kick of a scroll area's content when a classic mouse wheel pushes against its top
// or bottom end: the content moves away from the end and springs back within 0.5 s. Only what is
// drawn moves: the scroll value never changes, and the content comes back to exactly its place.
// Touchpad scrolling (which has phases) never kicks, nor does anything with the desktop's reduce
// motion on. The filter watches the area's viewport and lets every wheel event through.
class WheelRubberBand : public QObject {
    Q_OBJECT
public:
    // Owned by `area`.
    explicit WheelRubberBand(QScrollArea* area);

    static constexpr int maxKicks = 3;
    static constexpr qreal peakSeconds = 0.07;
    static constexpr qreal durationSeconds = 0.5;

    // One wheel event against the area, as the kick rule sees it.
    struct Wheel {
        bool phased = false; // a touchpad's scroll or momentum phase
        qreal dy = 0; // points when precise, else wheel notches; > 0 scrolls towards the top
        bool precise = false;
        bool reduceMotion = false;
        bool atTop = false;
        bool atBottom = false;
    };
    // The signed amplitude of the kick the event gives (positive moves the content down), if any.
    static std::optional<qreal> kickFor(const Wheel& wheel);
    // min(22, |dy| × 0.4 + 8) for precise deltas, min(22, |dy| × 4 + 8) for notches.
    static qreal amplitude(qreal dy, bool precise);
    // The share of the amplitude a kick shows `seconds` after it starts: t e^(1 − t) with
    // t = seconds / 0.07, rising to 1 at 0.07 s; 0 before the start and from 0.5 s on.
    static qreal curve(qreal seconds);

    // Kicks running now (at most three).
    int runningKicks() const { return int(m_running.size()); }
    // The content's displacement from its place now, in whole pixels.
    int offset() const;

    // Milliseconds on a steady clock; tests and screenshots step it themselves.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Places the content for the clock's time now (the frame timer does this while kicks run).
    void step();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Kick {
        qint64 startMs;
        qreal amplitude; // signed
    };

    void kick(qreal amplitude);
    int restingY() const;

    QPointer<QScrollArea> m_area;
    std::vector<Kick> m_running;
    QElapsedTimer m_elapsed;
    Clock m_clock;
    QTimer m_frame;
};

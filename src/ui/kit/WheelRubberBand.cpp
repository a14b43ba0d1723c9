/*
 * Answers a wheel push against an end of the scroll area with a brief displacement of its content
 * widget. eventFilter() sums the event up as a Wheel, kickFor() decides on it, kick() records the
 * result and step(), repeated by the frame timer, places the content. Each position is computed
 * afresh from the clock, the scroll value and the running kicks, so late frames add no drift.
 */
#include "ui/kit/WheelRubberBand.h"

#include "ui/kit/Motion.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int frameMs = 16;
constexpr qreal endTolerance = 0.5;

} // namespace

WheelRubberBand::WheelRubberBand(QScrollArea* area) : QObject(area), m_area(area)
{
    m_elapsed.start();
    m_clock = [this] { return m_elapsed.elapsed(); };
    m_frame.setInterval(frameMs);
    m_frame.setTimerType(Qt::PreciseTimer);
    connect(&m_frame, &QTimer::timeout, this, &WheelRubberBand::step);
    area->viewport()->installEventFilter(this);
}

qreal WheelRubberBand::amplitude(qreal dy, bool precise)
{
    // One notch gives 4 + 8 = 12; four give 24, held to 22.
    return std::min(22.0, std::abs(dy) * (precise ? 0.4 : 4.0) + 8);
}

qreal WheelRubberBand::curve(qreal seconds)
{
    // At 0.5 s the formula still yields about 0.015, a third of a pixel for the largest kick, so
    // the cut to 0 does not show.
    if (seconds < 0 || seconds >= durationSeconds)
        return 0;
    const qreal t = seconds / peakSeconds;
    return t * std::exp(1 - t);
}

std::optional<qreal> WheelRubberBand::kickFor(const Wheel& w)
{
    if (w.phased || w.dy == 0 || w.reduceMotion)
        return std::nullopt;
    if (w.dy > 0 && w.atTop)
        return amplitude(w.dy, w.precise);
    if (w.dy < 0 && w.atBottom)
        return -amplitude(w.dy, w.precise);
    return std::nullopt;
}

bool WheelRubberBand::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || !m_area || watched != m_area->viewport())
        return false;
    // Under instant motion (tests, screenshots) every change is at its end at once, and a kick
    // ends where it began.
    if (Motion::instant() || !m_area->widget())
        return false;
    const auto* wheelEvent = static_cast<const QWheelEvent*>(event);
    Wheel wheel;
    wheel.phased = wheelEvent->phase() != Qt::NoScrollPhase;
    wheel.precise = !wheelEvent->pixelDelta().isNull();
    // A classic wheel reports 120 per notch; finer wheels give fractions, such as 60 for half a
    // notch.
    wheel.dy = wheel.precise ? wheelEvent->pixelDelta().y() : wheelEvent->angleDelta().y() / 120.0;
    wheel.reduceMotion = Motion::reduceMotion();
    const QScrollBar* bar = m_area->verticalScrollBar();
    wheel.atTop = bar->value() <= bar->minimum() + endTolerance;
    wheel.atBottom = bar->value() >= bar->maximum() - endTolerance;
    if (const std::optional<qreal> amplitude = kickFor(wheel))
        kick(*amplitude);
    return false;
}

void WheelRubberBand::kick(qreal amplitude)
{
    const qint64 now = m_clock();
    // Finished kicks go first, so they don't count towards the limit; a kick beyond it is dropped.
    std::erase_if(m_running, [now](const Kick& k) { return (now - k.startMs) / 1000.0 >= durationSeconds; });
    if (int(m_running.size()) >= maxKicks)
        return;
    m_running.push_back({now, amplitude});
    if (!m_frame.isActive())
        m_frame.start();
    step();
}

int WheelRubberBand::offset() const
{
    const qint64 now = m_clock();
    qreal sum = 0;
    // Overlapping kicks add up, and opposite ones cancel.
    for (const Kick& k : m_running)
        sum += k.amplitude * curve((now - k.startMs) / 1000.0);
    return int(std::lround(sum));
}

void WheelRubberBand::step()
{
    const qint64 now = m_clock();
    std::erase_if(m_running, [now](const Kick& k) { return (now - k.startMs) / 1000.0 >= durationSeconds; });
    // The move below still runs once the last kick is gone: offset() is then 0, which puts the
    // content back exactly at rest.
    if (m_running.empty())
        m_frame.stop();
    QWidget* content = m_area ? m_area->widget() : nullptr;
    if (!content)
        return;
    content->move(content->x(), restingY() + offset());
}

// Needs a live area with a content widget, which step() checks beforehand.
int WheelRubberBand::restingY() const
{
    // Where the scroll area itself puts the content (a short one is aligned in the viewport).
    const QWidget* content = m_area->widget();
    const QWidget* viewport = m_area->viewport();
    if (content->height() < viewport->height())
        return QStyle::alignedRect(m_area->layoutDirection(), m_area->alignment(), content->size(), viewport->rect())
            .y();
    return -m_area->verticalScrollBar()->value();
}

/*
 * Turns pointer movement, taps and elapsed time into the popover's state, and maps a point on the
 * ring to a slice. The hovered slice, the shown slice and the pin change in apply() alone, which
 * emits the signals. Delayed steps take tokens from one shared counter; clearing or replacing the
 * stored token voids a call that will still come due.
 */
#include "ui/insights/ChartHover.h"

#include "core/Scheduler.h"

#include <QElapsedTimer>

#include <cmath>
#include <numbers>

ChartHover::ChartHover(Scheduler& scheduler, QObject* parent) : QObject(parent), m_scheduler(scheduler)
{
    // Shared, so copies of the clock function read the same running timer.
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    m_clock = [elapsed] { return elapsed->elapsed(); };
}

void ChartHover::apply(std::optional<QString> hover, std::optional<QString> shown, bool pinned)
{
    // A copy, because activeSlice() returns a reference to a member that is overwritten below.
    const std::optional<QString> activeBefore = activeSlice();
    const bool shownChange = shown != m_shownSlice || pinned != m_pinned;
    m_hoverSlice = std::move(hover);
    m_shownSlice = std::move(shown);
    m_pinned = pinned;
    if (shownChange)
        emit shownChanged();
    if (activeSlice() != activeBefore)
        emit activeChanged();
}

void ChartHover::setHover(const std::optional<QString>& id)
{
    if (id == m_hoverSlice)
        return;
    if (!id) {
        m_showTask = 0;
        apply(std::nullopt, m_shownSlice, m_pinned);
        if (!m_pinned)
            scheduleHide(chartHideDelayMs);
        return;
    }
    m_hideTask = 0;
    if (m_shownSlice) {
        // A pinned popover stays on its slice; an open one follows the pointer at once.
        apply(id, m_pinned ? m_shownSlice : id, m_pinned);
        return;
    }
    apply(id, m_shownSlice, m_pinned);
    // A new token voids the previous wait, so moving to another slice starts the 450 ms again.
    const quint64 token = m_showTask = ++m_nextToken;
    const QString shown = *id;
    m_scheduler.after(showDelayMs, this, [this, token, shown] {
        if (token != m_showTask)
            return;
        m_showTask = 0;
        showAfterDelay(shown);
    });
}

void ChartHover::showAfterDelay(const QString& id)
{
    if (m_hoverSlice == id && !m_shownSlice)
        apply(m_hoverSlice, id, false);
}

void ChartHover::click(const std::optional<QString>& id)
{
    // Keeps a tap that has just closed the popover from reopening it: 300 ms after closing is
    // still ignored, 301 ms counts.
    if (m_closedAt && m_clock() - *m_closedAt <= clickGuardMs)
        return;
    if (id) {
        if (m_pinned && m_shownSlice == id) {
            closePopover();
            return;
        }
        m_showTask = 0;
        m_hideTask = 0;
        apply(m_hoverSlice, id, true);
        return;
    }
    if (m_shownSlice)
        closePopover();
}

void ChartHover::popoverHover(bool inside)
{
    m_inPopover = inside;
    if (inside)
        m_hideTask = 0;
    else
        scheduleHide(popoverHideDelayMs);
}

void ChartHover::scheduleHide(int milliseconds)
{
    const quint64 token = m_hideTask = ++m_nextToken;
    m_scheduler.after(milliseconds, this, [this, token] {
        if (token != m_hideTask)
            return;
        m_hideTask = 0;
        hideAfterDelay();
    });
}

void ChartHover::hideAfterDelay()
{
    // Enter and leave events may arrive in either order: leaving the chart after entering the
    // popover still schedules a hide, which must then do nothing.
    if (!m_inPopover && !m_hoverSlice)
        closePopover();
}

void ChartHover::closePopover()
{
    m_showTask = 0;
    m_hideTask = 0;
    // Only a real close is stamped; otherwise the click guard would swallow the next tap.
    if (m_shownSlice)
        m_closedAt = m_clock();
    m_inPopover = false;
    apply(m_hoverSlice, std::nullopt, false);
}

std::optional<QString> ChartHover::sliceAt(const std::vector<Slice>& slices, QPointF point, QSizeF size)
{
    const double r = std::min(size.width(), size.height()) / 2;
    const double dx = point.x() - size.width() / 2;
    const double dy = point.y() - size.height() / 2;
    const double d = std::sqrt(dx * dx + dy * dy);
    // In a 200 by 100 area r is 50, so the ring lies 30 to 50 from (100, 50).
    if (d < innerRatio * r || d > r)
        return std::nullopt;
    // With the arguments in this order 0 points up and angles grow clockwise: right gives π/2,
    // left gives -π/2, raised to 3π/2 below.
    double angle = std::atan2(dx, -dy);
    if (angle < 0)
        angle += 2 * std::numbers::pi;
    // The chart draws no ring when a slice's size is unknown.
    if (!StorageFigures::drawable(slices))
        return std::nullopt;
    double total = 0;
    for (const Slice& slice : slices)
        total += double(slice.bytes);
    if (total <= 0)
        return std::nullopt;
    double cum = 0;
    for (const Slice& slice : slices) {
        // Slices of 1 and 3 bytes end at π/2 and 2π, so a point at π falls in the second.
        cum += double(slice.bytes) / total * 2 * std::numbers::pi;
        // A slice without bytes spans nothing, not even the point where its neighbours meet.
        if (slice.bytes > 0 && angle <= cum)
            return slice.id;
    }
    return std::nullopt;
}

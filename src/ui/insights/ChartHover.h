#pragma once

#include "ui/insights/StorageFigures.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class Scheduler;

// When the space chart's popover opens, switches, pins and closes, from what the pointer does on
// the ring and on the popover. Knows no widgets: the chart reports hover and taps, the popover its
// entering and leaving, and both follow the signals. Delays go through the scheduler; a pending
// call that was cancelled or replaced does nothing when it comes due. Main thread.
class ChartHover : public QObject {
    Q_OBJECT
public:
    using Slice = StorageFigures::Slice;
    // Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;

    explicit ChartHover(Scheduler& scheduler, QObject* parent = nullptr);

    // Tests step time themselves.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    const std::optional<QString>& hoverSlice() const { return m_hoverSlice; }
    const std::optional<QString>& shownSlice() const { return m_shownSlice; }
    // The slice the chart highlights: the shown one, else the hovered one.
    const std::optional<QString>& activeSlice() const { return m_shownSlice ? m_shownSlice : m_hoverSlice; }
    bool pinned() const { return m_pinned; }
    bool inPopover() const { return m_inPopover; }
    bool showPending() const { return m_showTask != 0; }
    bool hidePending() const { return m_hideTask != 0; }
    // When an open popover last closed, on the clock; none while it never has.
    std::optional<qint64> closedAt() const { return m_closedAt; }

    // The slice under the pointer, none when it is on no slice.
    void setHover(const std::optional<QString>& id);
    // The pointer left the chart.
    void hoverEnded() { setHover(std::nullopt); }
    // A tap on a slice, or on no slice (the hole, outside the ring).
    void click(const std::optional<QString>& id);
    // The pointer entered or left the popover.
    void popoverHover(bool inside);
    // Closes the popover and drops the pin; the hovered slice stays.
    void closePopover();

    // The slice of the ring at `point` of a chart area of `size` (y grows downward): the ring runs
    // from 0.6 to 1 of half the smaller side, its slices from 12 o'clock clockwise in order, each
    // its share of the slices' sum. A slice without bytes is never the answer; a point on a
    // boundary belongs to the earlier slice.
    static std::optional<QString> sliceAt(const std::vector<Slice>& slices, QPointF point, QSizeF size);

    static constexpr int showDelayMs = 450;
    static constexpr int chartHideDelayMs = 600;
    static constexpr int popoverHideDelayMs = 350;
    static constexpr int clickGuardMs = 300;
    static constexpr double innerRatio = 0.6;

signals:
    // The open popover's slice or its pin changed.
    void shownChanged();
    // activeSlice() changed.
    void activeChanged();

private:
    void scheduleHide(int milliseconds);
    void showAfterDelay(const QString& id);
    void hideAfterDelay();
    // Sets the state and tells what changed.
    void apply(std::optional<QString> hover, std::optional<QString> shown, bool pinned);

    Scheduler& m_scheduler;
    Clock m_clock;
    std::optional<QString> m_hoverSlice;
    std::optional<QString> m_shownSlice;
    bool m_pinned = false;
    bool m_inPopover = false;
    // The pending calls' tokens; 0: none pending. A call whose token is no longer current is void.
    quint64 m_showTask = 0;
    quint64 m_hideTask = 0;
    quint64 m_nextToken = 0;
    std::optional<qint64> m_closedAt;
};

#pragma once

#include "ui/insights/StorageSegments.h"
#include "ui/kit/Appearance.h"

#include <QRectF>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class HoverBubble;
class QPainter;
class Scheduler;

// The storage bar's row: its segments, then the available space, in a rounded track 14 high
// that clips whatever runs past its end. Each rectangle opens a bubble with its name and size
// when the pointer rests on it.
class SegmentBar : public QWidget {
    Q_OBJECT
public:
    struct Content {
        std::vector<StorageSegments::Segment> segments;
        int64_t capacity = 0;
        // What the available space's bubble says.
        int64_t available = 0;
        friend bool operator==(const Content&, const Content&) = default;
    };

    static constexpr qreal barHeight = 14;
    static constexpr qreal cornerRadius = 7;
    static constexpr double bubbleDelay = 0.55;
    // The blocked space and six categories.
    static constexpr std::size_t maxSegments = 7;

    static void paint(QPainter& painter, const QRectF& bar, const Content& content, Appearance appearance);

    explicit SegmentBar(Scheduler* scheduler, QWidget* parent = nullptr);

    const Content& content() const { return m_content; }
    // Repaints only when it differs.
    void setContent(const Content& content);
    QRectF barRect() const;
    StorageSegments::Geometry placement() const;
    // Where segment i's bubble reacts: its rectangle within the bar; empty when it has none.
    QRectF segmentTarget(std::size_t i) const;
    QRectF availableTarget() const;
    HoverBubble* segmentBubble(std::size_t i) const { return m_segmentBubbles.at(i); }
    HoverBubble* availableBubble() const { return m_availableBubble; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Content m_content;
    std::array<HoverBubble*, maxSegments> m_segmentBubbles{};
    HoverBubble* m_availableBubble = nullptr;
};

#pragma once

#include "ui/kit/Appearance.h"

#include <QRectF>
#include <QWidget>

#include <cstdint>

class HoverBubble;
class Scheduler;

// The capacity bar of a drive: the used space, the blocked space (counted as used but not found
// in the index; hatched) and the free rest, on a track. Cards and rows that paint themselves use
// the painter; the widget takes the width it is offered and exactly the bar's height, and opens
// a bubble with the blocked bytes when the pointer rests on the hatch.
class UsageBar : public QWidget {
    Q_OBJECT
public:
    struct Values {
        int64_t used = 0;
        int64_t other = 0;
        int64_t capacity = 0;
        bool operator==(const Values&) const = default;
    };
    struct Widths {
        qreal used = 0;
        qreal blocked = 0;
        bool operator==(const Widths&) const = default;
    };

    // The segments for a bar w wide and h high. A used part that shows at all is at least h wide,
    // so it reads as a dot; used and blocked together never pass the right edge.
    static Widths widths(const Values& values, qreal w, qreal h);
    // The hatch's frame inside `bar`: the blocked width, plus h / 2 under the used part's rounded
    // end when there is one. Empty without blocked space. The blocked space's bubble reacts here.
    static QRectF hatchFrame(const Values& values, const QRectF& bar);
    static void paint(QPainter& painter, const QRectF& bar, const Values& values, Appearance appearance);

    // How long the pointer rests on the hatch before its bubble opens, in seconds.
    static constexpr double bubbleDelay = 0.55;

    // The scheduler times the bubble (the application's own when none is given).
    explicit UsageBar(qreal height, QWidget* parent = nullptr, Scheduler* scheduler = nullptr);

    const Values& values() const { return m_values; }
    void setValues(const Values& values);
    qreal barHeight() const { return m_height; }
    QRectF barRect() const;
    HoverBubble* blockedBubble() const { return m_bubble; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_height;
    Values m_values;
    HoverBubble* m_bubble;
};

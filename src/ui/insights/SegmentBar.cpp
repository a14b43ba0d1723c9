/*
 * Paints the storage bar and tells its hover bubbles where to react. Painting and bubble targets
 * both take their rectangles from StorageSegments::layout and cut them to the bar, so a bubble
 * reacts where its segment is drawn. No geometry is stored: it is worked out from the current
 * width and m_content on each call, and a resize or new content needs no further update.
 */
#include "ui/insights/SegmentBar.h"

#include "ui/kit/Hatch.h"
#include "ui/kit/HoverBubble.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/StorageBubble.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

void SegmentBar::paint(QPainter& painter, const QRectF& bar, const Content& content, Appearance appearance)
{
    if (bar.isEmpty())
        return;
    const ThemeColors& colors = ThemeColors::current();
    const QPainterPath track = continuousRoundedRect(bar, cornerRadius);
    const StorageSegments::Geometry g = StorageSegments::layout(content.segments, content.capacity, bar);
    const QColor trackColour = colors.track.resolve(appearance);
    QColor hatch = colors.dim.resolve(appearance);
    // Scales the colour's own opacity: 0.5 becomes 0.4.
    hatch.setAlphaF(hatch.alphaF() * 0.8f);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Each rectangle is cut to the rounded track as a path, so the rounded ends stay smooth
    // where a clip would leave them jagged; what lies past the bar's end is cut away.
    auto cut = [&](const QRectF& r) {
        QPainterPath part;
        part.addRect(r.intersected(bar));
        return track.intersected(part);
    };
    for (std::size_t i = 0; i < content.segments.size(); ++i) {
        // In a bar from 0 to 300, a segment from 280 to 340 is drawn up to 300, and one that
        // starts at 310 comes out empty and is skipped.
        const QRectF r = g.segments[i].intersected(bar);
        if (r.isEmpty())
            continue;
        const QPainterPath part = cut(r);
        if (const std::optional<ThemeColor> colour = content.segments[i].color()) {
            painter.fillPath(part, colour->resolve(appearance));
            continue;
        }
        painter.fillPath(part, trackColour);
        painter.save();
        // The stripes are drawn by a helper rather than filled as a path, so they need a clip. The
        // inner save and restore keep it from cutting the segments that follow.
        painter.setClipPath(part, Qt::IntersectClip);
        paintHatch(painter, r, Stripes{3, true}, hatch);
        painter.restore();
    }
    const QRectF left = g.available.intersected(bar);
    if (!left.isEmpty())
        painter.fillPath(cut(left), trackColour);
    painter.restore();
}

SegmentBar::SegmentBar(Scheduler* scheduler, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("storageSegments"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(std::ceil(barHeight)));
    // The bubbles are made once, one for each possible segment, and look up m_content when asked.
    // New content thus needs no new bubbles, and a slot without a segment gets an empty target.
    for (std::size_t i = 0; i < maxSegments; ++i) {
        m_segmentBubbles[i] = new HoverBubble(
            this, bubbleDelay, [this, i] { return segmentTarget(i); },
            [this, i]() -> QWidget* {
                // Keeps a slot beyond the current segments from reading past the end of the list.
                if (i >= m_content.segments.size())
                    return new StorageBubble(std::nullopt, QString(), 0);
                const StorageSegments::Segment& s = m_content.segments[i];
                return new StorageBubble(s.color(), s.title, s.bytes);
            },
            scheduler);
    }
    m_availableBubble = new HoverBubble(
        this, bubbleDelay, [this] { return availableTarget(); },
        [this] { return new StorageBubble(ThemeColors::current().track, tr("Available"), m_content.available); },
        scheduler);
}

void SegmentBar::setContent(const Content& content)
{
    if (content == m_content)
        return;
    // The comparison above covers the available bytes too, so a change to that figure alone is
    // also taken over for its bubble.
    m_content = content;
    update();
}

QRectF SegmentBar::barRect() const
{
    return QRectF(0, 0, width(), barHeight);
}

StorageSegments::Geometry SegmentBar::placement() const
{
    return StorageSegments::layout(m_content.segments, m_content.capacity, barRect());
}

QRectF SegmentBar::segmentTarget(std::size_t i) const
{
    if (i >= m_content.segments.size())
        return {};
    return placement().segments[i].intersected(barRect());
}

QRectF SegmentBar::availableTarget() const
{
    return placement().available.intersected(barRect());
}

QSize SegmentBar::sizeHint() const
{
    return {300, int(std::ceil(barHeight))};
}

QSize SegmentBar::minimumSizeHint() const
{
    // The least width is 14, just enough for the two rounded ends of radius 7.
    return {int(std::ceil(barHeight)), int(std::ceil(barHeight))};
}

void SegmentBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Falls back to light when no appearance can be told from the palette.
    paint(painter, barRect(), m_content, bestAppearance(palette()).value_or(Appearance::light));
}

#pragma once

#include "ui/insights/StorageFigures.h"

#include "ui/kit/ShrunkText.h"

#include <QPainterPath>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class AnimatedReal;
class ChartHover;

// The ring of the space chart, 240 × 240: one sector per slice from 12 o'clock clockwise, a small
// even gap between neighbours, the total capacity in its hole. While a slice is active (pointed at,
// or its popover open) the others fade. A transparent layer over it reports the pointer to the
// hover controller.
class SpaceChart : public QWidget {
    Q_OBJECT
public:
    SpaceChart(ChartHover& hover, QWidget* parent = nullptr);

    // The slices and the total capacity to show.
    void setFigures(std::vector<StorageFigures::Slice> slices, int64_t capacity);
    const std::vector<StorageFigures::Slice>& slices() const { return m_slices; }
    QString capacityText() const;

    // The total capacity and its caption as the hole shows them: each line shrunk, and cut only
    // where that is not enough, to the hole's width at the line's far edge.
    ShrunkText::Fit centreValue() const;
    ShrunkText::Fit centreCaption() const;
    // The width each line of the centre may take.
    qreal centreRoom() const;

    // The layer that takes the pointer.
    QWidget* overlay() const { return m_overlay; }
    // A slice's opacity as drawn now.
    qreal opacity(const QString& id) const;

    // The sector of a slice spanning [start, end) radians clockwise from 12 o'clock on a ring of
    // radii inner..outer around `centre`, with its edges moved `gap` / 2 inwards and corners
    // rounded by `corner`; empty when nothing of it is left.
    static QPainterPath sector(QPointF centre, qreal inner, qreal outer, qreal start, qreal end, qreal gap,
                               qreal corner);

    static constexpr int side = 240;
    static constexpr qreal gap = 1.2;
    static constexpr qreal corner = 2;
    static constexpr qreal dimmed = 0.35;
    // The least share of their size the centre's lines shrink to.
    static constexpr qreal smallestCentreScale = 0.7;
    // Kept clear between the centre's text and the ring.
    static constexpr qreal centreMargin = 6;

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followActive();

    ChartHover& m_hover;
    QWidget* m_overlay;
    std::vector<StorageFigures::Slice> m_slices;
    int64_t m_capacity = 0;
    std::map<QString, AnimatedReal*> m_opacity;
};

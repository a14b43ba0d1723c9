#pragma once

#include <QWidget>

class SlicePopover;

// The slice popover's stand inside the statistics page: a rounded panel with an arrow pointing at
// the chart from the side it stands on. A child of the page, never a window of its own, so the
// chart keeps the pointer while it opens.
class StatsPopoverFrame final : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of the popover.
    StatsPopoverFrame(SlicePopover* popover, QWidget* parent);

    SlicePopover* popover() const { return m_popover; }

    // Places the frame beside `target` (in the parent's coordinates): on its trailing side, or on
    // its leading side where only that has room; kept within the parent.
    void place(const QRect& target);
    bool onLeadingSide() const { return m_leading; }

    static constexpr int arrow = 8;
    static constexpr int arrowHalfWidth = 9;
    static constexpr qreal radius = 10;
    static constexpr int gap = 4;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SlicePopover* m_popover;
    bool m_leading = false;
    // The frame stands right of the target, its arrow on its left.
    bool m_onRight = true;
    // Where the arrow points, along the frame's height.
    int m_arrowY = 0;
};

#pragma once

#include "ui/kit/ControlBackground.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// The pill behind a segmented control's selected segment: a white capsule (1.0 light, 0.16 dark)
// with a faint shadow beneath.
namespace SegmentPill {
void paint(QPainter& painter, const QRectF& rect, Appearance appearance);
}

// One segment of a segmented control: a glyph or a text, in the primary colour when selected and
// dimmed otherwise. The whole frame takes clicks; it never takes the keyboard focus. A segment that
// reports its selection is checkable and checked while selected (only the row changes that).
class GlassSegment : public QAbstractButton {
    Q_OBJECT
public:
    // A glyph segment: 32 × 24, the symbol at 12.5 pt medium; tooltip and accessible name `label`.
    static GlassSegment* symbolSegment(const QString& symbol, const QString& label);
    // A text segment: the text at 12 pt medium, padded 11 pt left and right, 24 pt high; no tooltip,
    // no name of its own (the text is read) and no checked state.
    static GlassSegment* textSegment(const QString& text);

    bool selected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The row decides what is selected; a click does not toggle anything by itself.
    void nextCheckState() override { }

private:
    explicit GlassSegment(QWidget* parent = nullptr);

    QString m_symbol;
    bool m_selected = false;
};

// What the segmented controls share: a row of segments without spacing, padded 3 pt on every side,
// in a glass capsule, and the pill beneath the selected segment. A click moves the pill along
// Theme::spring (always, reduce motion or not); a selection set from outside places it at once.
class GlassSegmentRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 3;
    static constexpr int segmentHeight = 24;

    int count() const { return int(m_segments.size()); }
    GlassSegment* segment(int index) const { return m_segments.value(index); }
    std::optional<int> selectedIndex() const { return m_selected; }
    // Where the pill is drawn now, in the row's coordinates; empty when none is.
    QRectF pillRect() const;
    qreal pillOpacity() const;
    // The move of the pill (progress 0 to 1, beyond 1 while the spring overshoots).
    QVariantAnimation* pillMove() const { return m_move; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    explicit GlassSegmentRow(QWidget* parent = nullptr);

    // Replaces the segments (the row owns them); nothing is selected afterwards.
    void setSegments(const QList<GlassSegment*>& segments);
    // Marks `index` selected with the pill placed at once; none: no pill, every segment dimmed.
    void showSelection(std::optional<int> index);
    // A click on a segment, after the pill has started moving there.
    virtual void segmentClicked(int index) = 0;

    void paintEvent(QPaintEvent* event) override;
    // A press in the padding stays here: it must not reach a window-drag area beneath.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void click(int index);
    void markSelected(std::optional<int> index);
    QRectF segmentRect(int index) const;
    bool moving() const;

    QList<GlassSegment*> m_segments;
    ControlBackground* m_glass;
    QVariantAnimation* m_move;
    std::optional<int> m_selected;
    std::optional<QRectF> m_from; // where the moving pill started; none: it appears in place
};

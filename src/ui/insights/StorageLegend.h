#pragma once

#include "ui/insights/StorageSegments.h"

#include <QFont>
#include <QRectF>
#include <QWidget>

#include <optional>
#include <vector>

// The storage bar's legend: a dot and the name of each segment, then "Available". One row when
// it fits the width, else a grid of columns at least 130 wide; so its height depends on its
// width. Names only: the sizes are in the bar's bubbles.
class StorageLegend : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        std::optional<ThemeColor> color;
        QString title;
    };
    struct Placement {
        bool oneRow = true;
        // Each entry's line, swatch and title.
        std::vector<QRectF> cells;
        qreal height = 0;
    };

    static constexpr qreal swatchSize = 8;
    static constexpr qreal swatchSpacing = 5;
    static constexpr qreal rowSpacing = 16;
    static constexpr qreal minimumColumn = 130;
    static constexpr qreal columnSpacing = 8;
    static constexpr qreal lineSpacing = 5;

    explicit StorageLegend(QWidget* parent = nullptr);

    // The entries of these segments and "Available"; repaints only when the names or colours
    // change.
    void setSegments(const std::vector<StorageSegments::Segment>& segments);
    const std::vector<Entry>& entries() const { return m_entries; }
    Placement place(qreal width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal entryWidth(const Entry& entry) const;
    qreal lineHeight() const;

    QFont m_font;
    std::vector<Entry> m_entries;
    // What the entries were made from: the segments' names and colour ranks.
    std::vector<std::pair<QString, std::optional<std::size_t>>> m_key;
};

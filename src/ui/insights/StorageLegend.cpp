/*
 * Lays out and paints the legend's entries, each a swatch followed by a title. setSegments()
 * rebuilds the entries, and place() alone decides where they go for a given width.
 * heightForWidth(), sizeHint() and paintEvent() all go through place(), so the height the layout
 * reserves matches what is painted. Colours are stored as theme colours and resolved only while
 * painting.
 */
#include "ui/insights/StorageLegend.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/StorageSwatch.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

StorageLegend::StorageLegend(QWidget* parent) : QWidget(parent), m_font(Theme::font(11))
{
    setObjectName(QStringLiteral("storageLegend"));
    // The width is left to the surrounding layout, and the height follows from it; layouts ask for
    // heightForWidth() only when the policy carries this flag.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFont(m_font);
    // Gives the legend its "Available" entry from the start, before there are segments.
    setSegments({});
}

void StorageLegend::setSegments(const std::vector<StorageSegments::Segment>& segments)
{
    std::vector<std::pair<QString, std::optional<std::size_t>>> key;
    for (const StorageSegments::Segment& s : segments)
        key.emplace_back(s.title, s.colour);
    // The key leaves out the byte sizes, so a change of size alone ends here. The test for entries
    // lets the constructor's call through: its key is empty, just like the initial m_key.
    if (!m_entries.empty() && key == m_key)
        return;
    m_key = std::move(key);
    m_entries.clear();
    for (const StorageSegments::Segment& s : segments)
        m_entries.push_back({s.color(), s.title});
    m_entries.push_back({ThemeColors::current().track, tr("Available")});
    updateGeometry();
    update();
}

qreal StorageLegend::lineHeight() const
{
    return std::max(QFontMetricsF(m_font).height(), swatchSize);
}

qreal StorageLegend::entryWidth(const Entry& entry) const
{
    // Rounded up so that a fraction of a pixel does not get the title elided in its own cell.
    return swatchSize + swatchSpacing + std::ceil(QFontMetricsF(m_font).horizontalAdvance(entry.title));
}

// Tries one row first: titles making entries 60, 70 and 50 wide need 180 plus two gaps of 16, so
// 212 is enough, with cells at 0, 76 and 162. Otherwise the entries fill a grid row by row.
StorageLegend::Placement StorageLegend::place(qreal width) const
{
    Placement out;
    const qreal line = lineHeight();
    qreal row = 0;
    for (const Entry& e : m_entries)
        row += entryWidth(e);
    row += rowSpacing * qreal(std::max<std::size_t>(m_entries.size(), 1) - 1);
    if (row <= width) {
        qreal x = 0;
        for (const Entry& e : m_entries) {
            const qreal w = entryWidth(e);
            out.cells.emplace_back(x, 0, w, line);
            x += w + rowSpacing;
        }
        out.height = line;
        return out;
    }
    out.oneRow = false;
    // n columns need n - 1 gaps, hence one gap added to the width: 300 gives 308 / 138, so 2
    // columns of 146. Below 130 there is still one column, 130 wide, which then runs past the
    // widget.
    const int columns = std::max(1, int(std::floor((width + columnSpacing) / (minimumColumn + columnSpacing))));
    const qreal cell = std::max(minimumColumn, (width - columnSpacing * (columns - 1)) / columns);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const int column = int(i % std::size_t(columns));
        const int rowIndex = int(i / std::size_t(columns));
        out.cells.emplace_back(column * (cell + columnSpacing), rowIndex * (line + lineSpacing), cell, line);
    }
    // Rounds up, so five entries in two columns take three rows.
    const int rows = int((m_entries.size() + std::size_t(columns) - 1) / std::size_t(columns));
    out.height = rows * line + std::max(rows - 1, 0) * lineSpacing;
    return out;
}

int StorageLegend::heightForWidth(int width) const
{
    return int(std::ceil(place(width).height));
}

QSize StorageLegend::sizeHint() const
{
    // With unlimited width everything lands in one row, and the last cell's right edge is the
    // natural width.
    const Placement row = place(std::numeric_limits<qreal>::max());
    const qreal w = row.cells.empty() ? 0 : row.cells.back().right();
    return {int(std::ceil(w)), int(std::ceil(row.height))};
}

QSize StorageLegend::minimumSizeHint() const
{
    return {0, int(std::ceil(lineHeight()))};
}

void StorageLegend::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_font);
    const Appearance appearance = bestAppearance(palette()).value_or(Appearance::light);
    painter.setPen(ThemeColors::current().dim.resolve(appearance));
    const Placement placement = place(width());
    const QFontMetricsF metrics(m_font);
    for (std::size_t i = 0; i < m_entries.size() && i < placement.cells.size(); ++i) {
        const QRectF cell = placement.cells[i];
        const QRectF swatch(cell.left(), cell.center().y() - swatchSize / 2, swatchSize, swatchSize);
        StorageSwatch::paint(painter, swatch, m_entries[i].color, appearance);
        QRectF text = cell.adjusted(swatchSize + swatchSpacing, 0, 0, 0);
        // A single column can be wider than the widget; cutting the text at the widget's edge
        // makes the title elide instead of being clipped.
        text.setRight(std::min(text.right(), qreal(width())));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(m_entries[i].title, Qt::ElideRight, text.width()));
    }
}

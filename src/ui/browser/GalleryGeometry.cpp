/*
 * Works out a grid of tiles and maps between indices, rectangles and points. The constructor fixes
 * the columns, their width and the left edge, and the other methods build on these; nothing works
 * them out again, so a changed viewport width or side takes a new object.
 */
#include "ui/browser/GalleryGeometry.h"

#include <algorithm>
#include <cmath>

qreal GalleryGeometry::baseSide(ThumbSize size)
{
    switch (size.value()) {
    case ThumbSize::s:
        return 110;
    case ThumbSize::l:
        return 200;
    case ThumbSize::m:
        break;
    }
    return 150;
}

GalleryGeometry::GalleryGeometry(qreal viewportWidth, qreal side_, qreal nameHeight_, std::size_t count_)
        : side(side_), nameHeight(nameHeight_), count(count_)
{
    const qreal inner = viewportWidth - 2 * padding;
    // Each column but the last brings a gap, hence the extra gap above the division. Width 800 and
    // side 150 give 778 / 164 = 4.7, so 4 columns with a share of 180.5 each. A viewport too
    // narrow for one tile still gets one column.
    columns = std::max(1, int(std::floor((inner + columnSpacing) / (side + columnSpacing))));
    const qreal share = (inner - columnSpacing * (columns - 1)) / columns;
    columnWidth = std::clamp(share, side, side + 40);
    const qreal gridWidth = columns * columnWidth + columnSpacing * (columns - 1);
    gridLeft = std::max(padding, (viewportWidth - gridWidth) / 2);
}

std::size_t GalleryGeometry::rows() const
{
    // Rounds up: 9 tiles in 4 columns take 12 / 4 = 3 rows.
    return (count + std::size_t(columns) - 1) / std::size_t(columns);
}

qreal GalleryGeometry::contentHeight() const
{
    const std::size_t n = rows();
    // n is unsigned, so without this return n - 1 would wrap round to a huge number.
    if (n == 0)
        return 2 * padding;
    return 2 * padding + n * tileHeight() + (n - 1) * rowSpacing;
}

QRectF GalleryGeometry::tile(std::size_t index) const
{
    const std::size_t row = index / std::size_t(columns);
    const std::size_t column = index % std::size_t(columns);
    const qreal left = gridLeft + column * (columnWidth + columnSpacing) + (columnWidth - tileWidth()) / 2;
    const qreal top = padding + row * (tileHeight() + rowSpacing);
    return QRectF(left, top, tileWidth(), tileHeight());
}

std::optional<std::size_t> GalleryGeometry::indexAt(QPointF point) const
{
    // Tested before the casts below, since a negative quotient has no valid std::size_t value.
    if (point.y() < padding || point.x() < gridLeft)
        return std::nullopt;
    const auto row = std::size_t((point.y() - padding) / (tileHeight() + rowSpacing));
    const auto column = std::size_t((point.x() - gridLeft) / (columnWidth + columnSpacing));
    if (column >= std::size_t(columns))
        return std::nullopt;
    const std::size_t index = row * std::size_t(columns) + column;
    // Row and column only name a cell; contains() turns down points in the gaps around its tile.
    if (index >= count || !tile(index).contains(point))
        return std::nullopt;
    return index;
}

std::pair<std::size_t, std::size_t> GalleryGeometry::rowsBetween(qreal top, qreal bottom) const
{
    // With a step of 174 and 4 columns, 400 to 900 gives rows 2 up to 6, thus indices 8 to 24, cut
    // at count.
    const qreal step = tileHeight() + rowSpacing;
    const qreal first = std::max<qreal>(0, std::floor((top - padding) / step));
    const qreal last = std::max<qreal>(0, std::ceil((bottom - padding) / step));
    const std::size_t from = std::min(count, std::size_t(first) * std::size_t(columns));
    const std::size_t to = std::min(count, std::size_t(last) * std::size_t(columns));
    return {from, std::max(from, to)};
}

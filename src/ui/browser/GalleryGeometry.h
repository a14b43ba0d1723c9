#pragma once

#include "thumbnails/ThumbSize.h"

#include <QRectF>

#include <cstddef>
#include <optional>
#include <utility>

// Where the gallery's tiles lie, by arithmetic alone: as many columns as fit (each at least the
// tile side and at most 40 points wider, 14 apart), the grid centred, 16 points between rows and
// 18 around everything. Each tile is side + 12 wide, centred in its column.
struct GalleryGeometry {
    // The base side of a thumbnail size: 110, 150 or 200 points.
    static qreal baseSide(ThumbSize size);

    GalleryGeometry(qreal viewportWidth, qreal side, qreal nameHeight, std::size_t count);

    static constexpr qreal padding = 18;
    static constexpr qreal columnSpacing = 14;
    static constexpr qreal rowSpacing = 16;
    static constexpr qreal boxPadding = 6;
    static constexpr qreal nameGap = 6;

    qreal side;
    qreal nameHeight;
    std::size_t count;
    int columns;
    qreal columnWidth;
    qreal gridLeft;

    qreal tileWidth() const { return side + 12; }
    qreal boxHeight() const { return side * 0.8 + 2 * boxPadding; }
    qreal tileHeight() const { return boxHeight() + nameGap + nameHeight; }
    std::size_t rows() const;
    qreal contentHeight() const;
    // The tile of an index, in content coordinates.
    QRectF tile(std::size_t index) const;
    // The picture box and the name area of a tile.
    QRectF box(const QRectF& tile) const { return QRectF(tile.left(), tile.top(), tile.width(), boxHeight()); }
    QRectF name(const QRectF& tile) const
    {
        return QRectF(tile.left(), tile.top() + boxHeight() + nameGap, tile.width(), nameHeight);
    }
    // The index of the tile under a point in content coordinates, if any.
    std::optional<std::size_t> indexAt(QPointF point) const;
    // The indices whose rows meet [top, bottom), as [first, last).
    std::pair<std::size_t, std::size_t> rowsBetween(qreal top, qreal bottom) const;
};

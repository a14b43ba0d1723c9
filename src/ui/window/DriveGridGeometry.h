#pragma once

#include <QRect>

#include <utility>

// Where the cards (or rows) of one block of drives stand, by arithmetic alone, so that the
// overview knows every place without making the cards: the grid's columns share the width
// between the paddings (12 apart, rows 12 apart); the list is one column, rows 6 apart. Every
// item of a block has the same height.
struct DriveGridGeometry {
    bool list = false;
    int columns = 1;
    double cellWidth = 0;
    int itemHeight = 0;
    int count = 0;

    // `width` is the viewport's; `itemHeight` the height of an item `cellWidth` wide.
    static DriveGridGeometry make(bool list, double width, double gridScale, int count);

    int rows() const;
    double spacing() const;
    // The block's height (0 without items).
    int height() const;
    // The item's rectangle, relative to the block's top-left.
    QRect itemRect(int index) const;
    // The items [first, last) whose rows meet the band from `top` to `bottom` (block coordinates).
    std::pair<int, int> itemsBetween(int top, int bottom) const;

    friend bool operator==(const DriveGridGeometry&, const DriveGridGeometry&) = default;
};

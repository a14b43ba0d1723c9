/*
 * Places equal-height items in rows and columns by arithmetic. make() leaves itemHeight at 0, so
 * the caller sets it before asking for heights, rectangles or ranges.
 */
#include "ui/window/DriveGridGeometry.h"

#include "ui/window/OverviewRules.h"

#include <algorithm>
#include <cmath>

DriveGridGeometry DriveGridGeometry::make(bool list, double width, double gridScale, int count)
{
    DriveGridGeometry g;
    g.list = list;
    g.count = count;
    g.columns = OverviewRules::columnCount(list, width, gridScale);
    const double inner = width - 2 * OverviewRules::padding;
    // With 12 between columns, an inner width of 800 and 3 columns give (800 - 24) / 3 = 258.67,
    // floored to 258 so the row never outgrows the width.
    const double share = (inner - OverviewRules::gridSpacing * (g.columns - 1)) / g.columns;
    g.cellWidth = std::max(std::floor(share), 1.0);
    return g;
}

int DriveGridGeometry::rows() const
{
    // Rounds up: 7 items in 3 columns make 9 / 3 = 3 rows, and 0 items make 0.
    return (count + columns - 1) / columns;
}

double DriveGridGeometry::spacing() const
{
    return list ? OverviewRules::listSpacing : OverviewRules::gridSpacing;
}

int DriveGridGeometry::height() const
{
    const int r = rows();
    if (r == 0)
        return 0;
    return int(std::lround(r * itemHeight + (r - 1) * spacing()));
}

QRect DriveGridGeometry::itemRect(int index) const
{
    const int row = index / columns;
    const int column = index % columns;
    const double x = column * (cellWidth + OverviewRules::gridSpacing);
    const double y = row * (itemHeight + spacing());
    return QRect(int(std::lround(x)), int(std::lround(y)), int(cellWidth), itemHeight);
}

std::pair<int, int> DriveGridGeometry::itemsBetween(int top, int bottom) const
{
    if (count == 0 || bottom <= 0 || itemHeight <= 0)
        return {0, 0};
    // A row's pitch includes the gap below it, so a band inside that gap still yields the row
    // above.
    const double pitch = itemHeight + spacing();
    const int firstRow = std::max(0, int(std::floor(top / pitch)));
    const int lastRow = std::min(rows() - 1, int(std::floor(bottom / pitch)));
    if (lastRow < firstRow)
        return {0, 0};
    return {std::min(firstRow * columns, count), std::min((lastRow + 1) * columns, count)};
}

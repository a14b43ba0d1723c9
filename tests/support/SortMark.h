#pragma once

#include <QHeaderView>
#include <QImage>
#include <QSignalBlocker>

#include <optional>

// Which way the sort mark of a header's sorted section points, read from the header as drawn: the
// section is drawn ascending and descending, and the two marks told apart by where each is the
// darker (an upward chevron is wide at the bottom, a downward one at the top). Light palette.
// Gives none when the two drawings do not differ.
inline std::optional<bool> ascendingMarkPointsUp(QHeaderView& header)
{
    // Drawn only: the table's own sort is not asked for.
    const QSignalBlocker quiet(&header);
    const int section = header.sortIndicatorSection();
    const Qt::SortOrder order = header.sortIndicatorOrder();
    const QRect place(header.sectionViewportPosition(section), 0, header.sectionSize(section), header.height());
    const auto drawn = [&](Qt::SortOrder o) {
        header.setSortIndicator(section, o);
        return header.viewport()->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage up = drawn(Qt::AscendingOrder);
    const QImage down = drawn(Qt::DescendingOrder);
    header.setSortIndicator(section, order);
    double upRows = 0, upCount = 0, downRows = 0, downCount = 0;
    for (int y = 0; y < up.height(); ++y) {
        for (int x = 0; x < up.width(); ++x) {
            const int a = qGray(up.pixel(x, y)), d = qGray(down.pixel(x, y));
            if (a + 24 < d) {
                upRows += y;
                ++upCount;
            } else if (d + 24 < a) {
                downRows += y;
                ++downCount;
            }
        }
    }
    if (upCount == 0 || downCount == 0)
        return std::nullopt;
    return upRows / upCount > downRows / downCount;
}

/*
 * Lets the base class fill in a section's style option, then sets the direction of its sort mark.
 */
#include "ui/kit/SortHeader.h"

#include <QStyleOptionHeader>

SortHeader::SortHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
}

QStyleOptionHeader::SortIndicator SortHeader::indicatorFor(Qt::SortOrder order)
{
    return order == Qt::AscendingOrder ? QStyleOptionHeader::SortUp : QStyleOptionHeader::SortDown;
}

void SortHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // A section the base class left unmarked stays so; only a mark already there is turned.
    if (option->sortIndicator != QStyleOptionHeader::None)
        option->sortIndicator = indicatorFor(sortIndicatorOrder());
}

#pragma once

#include <QHeaderView>

// The column header of the tables: the sort mark points up for an ascending sort and down for a
// descending one, as the desktop the tables follow draws it (the widget style's own header turns
// it the other way round). Its sections are clickable, as a table's own header's are.
class SortHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit SortHeader(QWidget* parent = nullptr);

    // The mark an order shows.
    static QStyleOptionHeader::SortIndicator indicatorFor(Qt::SortOrder order);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
};

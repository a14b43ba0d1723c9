#pragma once

#include <QStyledItemDelegate>

// The cells of the search results: names cut in the middle, folders at their head, the secondary
// colour for folder, size and date, equal digits for sizes, and before each drive name a dot,
// green while the drive is connected, else gray at half opacity.
class SearchCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int dotSide = 7;
    static constexpr int dotSpacing = 5;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The dot's colour for a drive's state, as painted on `widget`.
    static QColor dotColour(bool online, const QWidget* widget);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

/*
 * Styles the cells of the search results by column. Elision, fonts and colours are set in
 * initStyleOption, which the base class calls while painting and measuring, so both see the same
 * settings. The drive column is painted in steps: a background over the whole cell, the name moved
 * right, then the connection dot in the gap.
 */
#include "ui/insights/SearchCellDelegate.h"

#include "ui/insights/SearchResultsModel.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>

QColor SearchCellDelegate::dotColour(bool online, const QWidget* widget)
{
    if (online)
        return ThemeColors::current().online.resolve(widget);
    QColor gray(Qt::gray);
    gray.setAlphaF(0.5f);
    return gray;
}

void SearchCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base fills the option from the model first; run later, it could overwrite the changes
    // below.
    QStyledItemDelegate::initStyleOption(option, index);
    switch (index.column()) {
    case SearchResultsModel::name:
        option->textElideMode = Qt::ElideMiddle;
        option->decorationSize = QSize(16, 16);
        break;
    case SearchResultsModel::folder:
        // Cutting the head keeps the end of the path, the innermost folders, readable.
        option->textElideMode = Qt::ElideLeft;
        break;
    default:
        option->textElideMode = Qt::ElideRight;
        break;
    }
    if (index.column() == SearchResultsModel::size)
        option->font = Theme::font(option->font.pixelSize() > 0 ? option->font.pixelSize() : 13, QFont::Normal,
                                   Theme::Digits::equal);
    if (index.column() == SearchResultsModel::folder || index.column() == SearchResultsModel::size ||
        index.column() == SearchResultsModel::modified) {
        const QColor dim = ThemeColors::current().dim.resolve(option->palette);
        option->palette.setColor(QPalette::Text, dim);
    }
}

void SearchCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() != SearchResultsModel::drive) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's background and the name, shifted right past the dot.
    QStyleOptionViewItem shifted = option;
    const int margin = 4;
    // The shift comes to 4 + 7 + 5 - 4 = 12, the same amount that sizeHint adds to the width.
    shifted.rect.setLeft(option.rect.left() + margin + dotSide + dotSpacing - 4);
    QStyleOptionViewItem background = option;
    // Only this copy needs initialising by hand, as the base paint does it for the shifted one.
    // Its text is cleared so the name is not drawn twice, and its full rectangle carries the
    // selection in under the dot.
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    QStyledItemDelegate::paint(painter, shifted, index);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(dotColour(index.data(SearchResultsModel::onlineRole).toBool(), widget));
    // The half pixel makes up for QRect's integer centre. In a cell 25 high starting at 0, the
    // centre is 12, so the dot runs from 12.5 - 3.5 = 9 to 16.
    const QRectF dot(option.rect.left() + margin, option.rect.center().y() + 0.5 - dotSide / 2.0, dotSide, dotSide);
    painter->drawEllipse(dot);
    painter->restore();
}

QSize SearchCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (index.column() == SearchResultsModel::drive)
        size.rwidth() += dotSide + dotSpacing;
    return size;
}

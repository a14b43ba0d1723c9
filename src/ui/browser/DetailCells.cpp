/*
 * Draws each cell directly from the model's Entry: the style paints the row's background first,
 * then a switch on the column draws the picture, bar or text on top. Fonts and their metrics are
 * built in setScale and reused by later paints, so a zoom change has to go through it. The size
 * divisor and the date width are set from outside and only read here.
 */
#include "ui/browser/DetailCells.h"

#include "ui/browser/DetailTableModel.h"
#include "ui/browser/DriveBrowser.h"
#include "ui/browser/FileThumb.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/SizeBar.h"
#include "ui/kit/ThemeColors.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

DetailCells::DetailCells(DriveBrowser& browser, FileThumb& thumbs, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_browser(browser)
    , m_thumbs(thumbs)
{
    // Builds the fonts and metrics at once, so a cell painted before a zoom is set is not measured
    // with default fonts.
    setScale(1.0);
}

void DetailCells::setScale(double scale)
{
    m_scale = scale;
    m_font = Theme::font(13 * scale);
    // Each metrics object must come from the font its text is drawn in, or the text would be
    // elided for the wrong width.
    m_digitsFont = Theme::font(13 * scale, QFont::Normal, Theme::Digits::equal);
    m_metrics = QFontMetricsF(m_font);
    m_digitsMetrics = QFontMetricsF(m_digitsFont);
}

QSize DetailCells::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const BrowserColumn column = DetailTableModel::columnAt(index.column());
    int width = DetailTableModel::widths(column).ideal;
    // The wider of the two wins: an ideal of 140 with a date width of 171 gives 171, while the
    // initial 0 leaves the ideal.
    if (column == BrowserColumn::created || column == BrowserColumn::modified)
        width = std::max(width, m_dateWidth);
    return {width, static_cast<int>(24 * m_scale)};
}

void DetailCells::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const DetailTableModel*>(index.model());
    // entryAt needs a row the model still has, so anything else is left unpainted.
    if (!model || index.row() >= model->rowCount())
        return;
    // The row's background, selection and focus as the style draws them, without its text.
    QStyleOptionViewItem background = option;
    // initStyleOption also fills in the model's text; it is cleared so that the style does not
    // draw it under the text painted below.
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const Entry& entry = model->entryAt(index.row());
    const BrowserColumn column = DetailTableModel::columnAt(index.column());
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette& palette = option.palette;
    const QColor primary = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
    const QColor secondary =
        selected ? palette.color(QPalette::HighlightedText) : ThemeColors::current().dim.resolve(palette);
    const QFont& font = m_font;
    QRectF area = QRectF(option.rect).adjusted(padding, 0, -padding, 0);

    painter->save();
    // The bar keeps its 60 pixels however narrow the column is, so the clip keeps it out of the
    // next cell.
    painter->setClipRect(option.rect);
    painter->setFont(font);
    switch (column) {
    case BrowserColumn::name: {
        const qreal side = 16 * m_scale;
        // Centred on the row: at scale 1 in a 24 pixel row, the 16 pixel square runs from 4 to 20.
        const QRectF square(area.left(), area.center().y() - side / 2, side, side);
        m_thumbs.paint(*painter, square, m_browser.drive(), entry, m_browser.relativePath(entry));
        area.setLeft(square.right() + 6 * m_scale);
        painter->setPen(primary);
        const QString text =
            m_metrics.elidedText(DetailTableModel::nameText(entry), Qt::ElideMiddle, area.width());
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        break;
    }
    case BrowserColumn::size: {
        const QRectF bar(area.left(), area.center().y() - SizeBar::height / 2, barWidth, SizeBar::height);
        // A divisor below 1 counts as 1, which rules out dividing by zero. An entry of 250 against
        // 1000 fills 0.25 of the bar.
        const double fraction = static_cast<double>(entry.size) / static_cast<double>(std::max<int64_t>(m_divisor, 1));
        SizeBar::paint(*painter, bar, fraction, appearanceOf(widget));
        area.setLeft(bar.right() + 8);
        painter->setFont(m_digitsFont);
        painter->setPen(secondary);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          m_digitsMetrics.elidedText(DetailTableModel::sizeText(entry), Qt::ElideRight, area.width()));
        break;
    }
    case BrowserColumn::kind:
    case BrowserColumn::created:
    case BrowserColumn::modified: {
        const QString text =
            column == BrowserColumn::kind ? DetailTableModel::kindText(entry) : model->dateText(entry, column);
        painter->setPen(secondary);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          m_metrics.elidedText(text, Qt::ElideRight, area.width()));
        break;
    }
    }
    painter->restore();
}

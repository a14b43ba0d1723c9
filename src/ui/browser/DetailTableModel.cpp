/*
 * Presents the browser's current listing to a table view, holding no entries itself: data() looks
 * up the row's entry in the browser at each call and turns it into text. A header click passes
 * through sort() to the browser, and the rows change only when the browser announces its new
 * listing, which resets the model. Column numbers are cast straight to BrowserColumn, so the
 * column order is the order of that enum.
 */
#include "ui/browser/DetailTableModel.h"

#include "catalog/CountForm.h"
#include "catalog/IsolatedName.h"
#include "catalog/SizeFormat.h"
#include "ui/browser/DriveBrowser.h"
#include "ui/kit/DateText.h"
#include "ui/kit/ToolTipText.h"

#include <QLocale>

DetailTableModel::DetailTableModel(DriveBrowser& browser, QObject* parent)
    : QAbstractTableModel(parent)
    , m_browser(browser)
{
    // The browser has already swapped its listing when it signals, so the old rows are gone by
    // now; a full reset makes views drop their indexes and read everything again.
    connect(&browser, &DriveBrowser::itemsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int DetailTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_browser.itemCount());
}

int DetailTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

const Entry& DetailTableModel::entryAt(int row) const
{
    // The row must be below rowCount(). The reference points into the browser's listing, so it
    // must not be kept past the next reset.
    return m_browser.item(static_cast<std::size_t>(row));
}

QString DetailTableModel::nameText(const Entry& entry)
{
    return isolatedName(entry.name);
}

QString DetailTableModel::sizeText(const Entry& entry)
{
    return SizeFormat::byteCount(entry.size);
}

QString DetailTableModel::kindText(const Entry& entry)
{
    const QString kind = QString::fromStdString(entry.kindDesc);
    if (!entry.isDir)
        return kind;
    return kind + QStringLiteral(" · ") + countedText("DetailTableModel", entry.itemCount, "%1 file", "%1 files");
}

QString DetailTableModel::dateText(const Entry& entry, BrowserColumn column) const
{
    // Every column but created gives the modified date, so only the two date columns make sense
    // here.
    return DateText::abbreviated(column == BrowserColumn::created ? entry.created : entry.modified, m_locale, m_zone,
                                 m_dateFormat);
}

qreal DetailTableModel::widestDateWidth(const QFontMetricsF& metrics) const
{
    // Measures with the same locale, zone and format as dateText(), so the width fits what the
    // cells show.
    return DateText::widestWidth(metrics, m_locale, m_zone, m_dateFormat);
}

DetailTableModel::ColumnWidths DetailTableModel::widths(BrowserColumn column)
{
    switch (column) {
    case BrowserColumn::name:
        return {180, 320};
    case BrowserColumn::size:
        return {130, 160};
    case BrowserColumn::kind:
        return {100, 170};
    case BrowserColumn::created:
    case BrowserColumn::modified:
        return {110, 150};
    }
    return {100, 150};
}

QVariant DetailTableModel::data(const QModelIndex& index, int role) const
{
    // Without a listing rowCount() is 0, so no index gets as far as entryAt().
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry& entry = entryAt(index.row());
    const BrowserColumn column = columnAt(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (column) {
        case BrowserColumn::name:
            return nameText(entry);
        case BrowserColumn::size:
            return sizeText(entry);
        case BrowserColumn::kind:
            return kindText(entry);
        case BrowserColumn::created:
        case BrowserColumn::modified:
            return dateText(entry, column);
        }
        return {};
    case Qt::ToolTipRole:
        return column == BrowserColumn::name ? QVariant(plainToolTip(nameText(entry))) : QVariant();
    case entryIdRole:
        // The fixed type keeps the stored value the same on platforms where int64_t is long and
        // where it is long long.
        return QVariant::fromValue<qlonglong>(entry.id);
    default:
        return {};
    }
}

QVariant DetailTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= 5)
        return {};
    if (role == Qt::DisplayRole) {
        switch (columnAt(section)) {
        case BrowserColumn::name:
            return tr("Name");
        case BrowserColumn::size:
            return tr("Size");
        case BrowserColumn::kind:
            return tr("Kind");
        case BrowserColumn::created:
            return tr("Created");
        case BrowserColumn::modified:
            return tr("Modified");
        }
    }
    // The header view asks for this when a column is first clicked.
    if (role == Qt::InitialSortOrderRole)
        return browserColumnStartsDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
    return {};
}

void DetailTableModel::sort(int column, Qt::SortOrder order)
{
    // Qt passes -1 for "no sort column"; the browser's order then stays as it is.
    if (column < 0 || column >= 5)
        return;
    m_browser.setSortOrder({BrowserSortKey{columnAt(column), order == Qt::DescendingOrder}});
}

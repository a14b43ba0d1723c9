/*
 * Serves one column's rows straight from a shared listing, whose order turns a row number into an
 * entry; a new sort arrives as another listing and resets the whole model.
 */
#include "ui/browser/ColumnModel.h"

#include "catalog/IsolatedName.h"

void ColumnModel::setListing(std::shared_ptr<const BrowserListing> listing)
{
    // Pointers are compared, not rows: an equal listing in another object still resets.
    if (listing == m_listing)
        return;
    beginResetModel();
    m_listing = std::move(listing);
    endResetModel();
}

QString ColumnModel::nameText(const Entry& entry)
{
    return isolatedName(entry.name);
}

int ColumnModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_listing ? 0 : static_cast<int>(m_listing->size());
}

QVariant ColumnModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // The row's name for assistive technology; the delegate paints the rest.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return nameText(entryAt(index.row()));
    return {};
}

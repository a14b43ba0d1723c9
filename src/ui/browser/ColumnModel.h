#pragma once

#include "ui/browser/BrowserSort.h"

#include <QAbstractListModel>

#include <memory>

// One folder column's rows: the folder's listing in display order, shared with the state that
// sorted it. Without a listing (not arrived yet) it has no rows.
class ColumnModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Another listing, or the same in another order.
    void setListing(std::shared_ptr<const BrowserListing> listing);
    const std::shared_ptr<const BrowserListing>& listing() const { return m_listing; }
    const Entry& entryAt(int row) const { return m_listing->at(static_cast<std::size_t>(row)); }

    // The name as the row shows it.
    static QString nameText(const Entry& entry);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const BrowserListing> m_listing;
};

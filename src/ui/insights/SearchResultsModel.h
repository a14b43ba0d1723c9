#pragma once

#include "catalog/SearchResult.h"

#include <QAbstractTableModel>
#include <QTimeZone>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The hits on show, one row per entry id, in table order. Sorting keeps a list of keys, the
// column clicked last first and the earlier ones behind it as tie-breakers: names, drive names
// and folders compare as bytes (so "Z" comes before "a"), sizes as numbers and modification
// dates with undated entries first. Texts from drives are isolated for display.
class SearchResultsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { name, drive, folder, size, modified, columnCount_ };
    enum Role {
        // Whether the hit's drive is in the archive and connected (the Drive column's dot).
        onlineRole = Qt::UserRole + 1,
        entryIdRole,
    };

    // Tells whether a drive id is archived and connected.
    using Online = std::function<bool(int64_t driveId)>;

    explicit SearchResultsModel(Online online, QObject* parent = nullptr);

    // New hits, sorted by the current order (a reset: the selection goes).
    void setResults(std::vector<SearchResult> results);
    const std::vector<SearchResult>& results() const { return m_results; }
    const SearchResult* resultAt(int row) const;
    // The row of an entry id, if it is among the results.
    std::optional<int> rowOf(int64_t entryId) const;

    // The drives' connections changed: the dots are painted again, nothing else moves.
    void refreshOnline();

    // The sort keys, first deciding.
    const std::vector<std::pair<Column, Qt::SortOrder>>& sortKeys() const { return m_keys; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Puts the column first among the keys and reorders the rows in place (the selection follows).
    void sort(int column, Qt::SortOrder order) override;

    static QString title(Column column);

private:
    bool before(const SearchResult& a, const SearchResult& b) const;
    void applyOrder();

    Online m_online;
    std::vector<SearchResult> m_results;
    // The date texts, made when a row is first drawn (a date costs a time-zone conversion) and kept
    // with their row; the zone is read once per result.
    mutable std::vector<QString> m_dates;
    QTimeZone m_zone;
    std::vector<std::pair<Column, Qt::SortOrder>> m_keys{{name, Qt::AscendingOrder}};
};

#pragma once

#include "ui/window/SidebarRows.h"

#include <QAbstractListModel>
#include <QPointer>

class AppState;

// The sidebar's rows as a list model: "All Drives", "Stats", then either the "Archive" header and
// every drive (no groups) or each section's header and drives. It follows the coordinator by
// inserting, removing and moving single rows and by changing single rows (a scan's progress changes
// one caption), never by a reset, so the scroll position, the hover and the current row survive.
// Rows are dragged within the list and drives dragged from the overview are dropped between them;
// the model carries the drops out through the coordinator and never removes rows of its own
// accord (a drop elsewhere answered with Move leaves the rows to the coordinator).
class SidebarModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Entry {
        enum class Kind { overview, stats, archive, header, drive };
        Kind kind = Kind::overview;
        std::optional<int64_t> id;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    // Where a drop comes from: this list, another view of this program, or another program.
    enum class Origin { self, program, foreign };

    enum Role { CaptionRole = Qt::UserRole + 1, KindRole, FirstHeaderRole };
    static constexpr int fixedRows = 2;
    static const QString rowsMimeType;

    explicit SidebarModel(AppState& state, QObject* parent = nullptr);

    const Entry& entry(int row) const { return m_entries[size_t(row)]; }
    // The row showing `item`, or -1.
    int rowOf(const SidebarItem& item) const;
    std::optional<SidebarItem> itemAt(int row) const;
    bool grouped() const { return m_grouped; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    // Rows go when the coordinator drops them, never because a view asks.
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    // The action a drop of `data` before model row `row` would take; none when refused. A drop
    // from another program is only taken as a copy of drive ids: answering Move would make that
    // program delete its text.
    std::optional<Qt::DropAction> dropAction(const QMimeData& data, int row, Origin origin,
                                             Qt::DropAction proposed) const;
    // Carries out the drop; false when refused.
    bool drop(const QMimeData& data, int row, Origin origin);

    // Brings the rows in line with the coordinator.
    void sync();

private:
    std::vector<Entry> entries() const;
    QString fingerprint(const Entry& entry, int row) const;
    // The row's offset in the list the move handlers count in (the grouped rows, or the drives).
    int listOffset(int row) const;
    std::set<int> draggedRows(const QMimeData& data) const;

    AppState& m_state;
    std::vector<Entry> m_entries;
    std::vector<QString> m_prints;
    bool m_grouped = false;
};

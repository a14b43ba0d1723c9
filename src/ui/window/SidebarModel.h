#pragma once

#include "catalog/DriveKind.h"
#include "catalog/IconStyle.h"
#include "catalog/Manufacturer.h"
#include "ui/kit/TurnUpdate.h"
#include "ui/window/SidebarRows.h"

#include <QAbstractListModel>
#include <QPointer>

#include <unordered_map>

class AppState;

// The sidebar's rows as a list model: "All Drives", "Stats", then either the "Archive" header and
// every drive (no groups) or each section's header and drives. It follows the coordinator by
// inserting, removing and moving single rows and by changing single rows (a scan's progress changes
// one caption), never by a reset, so the scroll position, the hover and the current row survive.
// Rows are dragged within the list and drives dragged from the overview are dropped between them;
// the model carries the drops out through the coordinator and never removes rows of its own
// accord (a drop elsewhere answered with Move leaves the rows to the coordinator). The
// coordinator's signals are gathered into one pass on the next turn; a pass that follows only
// progress, mounts and tasks compares the rows' facts and rebuilds no rows.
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

    // Brings the rows in line with the coordinator now, rows and facts alike.
    void sync();
    // Runs the pass asked for by the coordinator's signals now, if one is waiting.
    void refresh();

    // The coordinator's record of a drive, found through the pass's index; null when none.
    const Drive* drive(int64_t id) const;

private:
    // What a row shows, to tell which rows changed.
    struct Facts {
        QString header;
        std::string name;
        std::optional<int64_t> scanFiles;
        bool connected = false;
        bool active = false;
        int64_t capacity = 0;
        DriveKind kind = DriveKind::ssd;
        IconStyle style = IconStyle::auto_;
        std::optional<Manufacturer> manufacturer;
        std::optional<std::string> color;
        friend bool operator==(const Facts&, const Facts&) = default;
    };
    enum Pending : unsigned { rowsPending = 1, factsPending = 2 };

    void schedule(unsigned pending);
    void update(unsigned pending);
    void syncRows();
    void indexDrives();
    std::vector<Entry> entries() const;
    Facts factsOf(const Entry& entry, int row) const;
    // The row's offset in the list the move handlers count in (the grouped rows, or the drives).
    int listOffset(int row) const;
    std::set<int> draggedRows(const QMimeData& data) const;

    AppState& m_state;
    std::vector<Entry> m_entries;
    std::vector<Facts> m_facts;
    // Drive id to its place in the coordinator's list, as of the last pass.
    std::unordered_map<int64_t, size_t> m_driveIndex;
    bool m_grouped = false;
    unsigned m_pending = 0;
    TurnUpdate m_turn{this, [this] { refresh(); }};
};

/*
 * Keeps a flat list of sidebar rows in step with the coordinator and turns drags on it into moves
 * there. Signals only set pending bits; one later pass rebuilds the drive index, edits the rows
 * one by one, then compares each row's facts and reports those that differ. Entries and facts are
 * parallel lists, so each insert, move or removal must touch both. Names and captions are read
 * from the coordinator when asked for, while the facts serve only to detect changes. A drop
 * changes no row here: it goes to the coordinator, whose signals bring the new order back.
 */
#include "ui/window/SidebarModel.h"

#include "core/AppState.h"
#include "core/DragPayload.h"
#include "ui/kit/Motion.h"

#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QMimeData>

#include <algorithm>
#include <set>
#include <utility>

const QString SidebarModel::rowsMimeType = QStringLiteral("application/x-cairnkeeper-sidebar-rows");

SidebarModel::SidebarModel(AppState& state, QObject* parent) : QAbstractListModel(parent), m_state(state)
{
    // These can add, remove or reorder rows as well as change their content, so they ask for both
    // parts of the pass.
    for (auto signal : {&AppState::drivesChanged, &AppState::groupsChanged, &AppState::mainGroupIndexChanged,
                        &AppState::mainGroupNameChanged})
        connect(&m_state, signal, this, [this] { schedule(rowsPending | factsPending); });
    // These change what rows show, never which rows there are.
    for (auto signal : {&AppState::scansChanged, &AppState::mountedChanged, &AppState::thumbJobsChanged})
        connect(&m_state, signal, this, [this] { schedule(factsPending); });
    // The index comes first because factsOf() looks drives up through it, and the facts follow the
    // entries so that both lists start out with equal length and order.
    indexDrives();
    m_entries = entries();
    m_grouped = !m_state.groups().empty();
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_facts.push_back(factsOf(m_entries[i], int(i)));
}

void SidebarModel::schedule(unsigned pending)
{
    // Bits add up until the pass runs, so a progress signal after a group change does not lose the
    // row work.
    m_pending |= pending;
    m_turn.request(m_state.animation());
}

void SidebarModel::refresh()
{
    m_turn.take();
    // The bits are cleared before the pass starts: a signal raised by a dataChanged handler then
    // counts for the next pass instead of being wiped at the end of this one. With no bits set,
    // update() does nothing.
    update(std::exchange(m_pending, 0u));
}

void SidebarModel::sync()
{
    m_turn.take();
    // The full pass below covers whatever was waiting, so the pending bits are dropped.
    m_pending = 0;
    update(rowsPending | factsPending);
}

void SidebarModel::indexDrives()
{
    m_driveIndex.clear();
    const std::vector<Drive>& drives = m_state.drives();
    m_driveIndex.reserve(drives.size());
    for (size_t i = 0; i < drives.size(); ++i)
        m_driveIndex.emplace(drives[i].id, i);
}

const Drive* SidebarModel::drive(int64_t id) const
{
    const std::vector<Drive>& drives = m_state.drives();
    // The coordinator may have reloaded since the last pass: a place is trusted only while it
    // still holds the drive.
    if (const auto at = m_driveIndex.find(id);
        at != m_driveIndex.end() && at->second < drives.size() && drives[at->second].id == id)
        return &drives[at->second];
    // A stale or missing place falls back to a linear search, so a drive added since the last pass
    // is still found. The pointer returned leads into the coordinator's list and must not be kept
    // across a change of it.
    const auto it = std::find_if(drives.begin(), drives.end(), [&](const Drive& d) { return d.id == id; });
    return it == drives.end() ? nullptr : &*it;
}

std::vector<SidebarModel::Entry> SidebarModel::entries() const
{
    using K = Entry::Kind;
    // These two entries make up fixedRows; adding another one here without raising that constant
    // would shift the first header and all drop offsets.
    std::vector<Entry> result{{K::overview, {}}, {K::stats, {}}};
    if (m_state.groups().empty()) {
        result.push_back({K::archive, {}});
        for (const Drive& d : m_state.drives())
            result.push_back({K::drive, d.id});
    } else {
        for (const SidebarRow& row : SidebarRules::rows(m_state))
            result.push_back({row.isHeader() ? K::header : K::drive, row.id});
    }
    return result;
}

SidebarModel::Facts SidebarModel::factsOf(const Entry& entry, int row) const
{
    Facts f;
    switch (entry.kind) {
    case Entry::Kind::header:
        // The suffix is never shown. It makes the facts differ when a header becomes the first one
        // or stops being it, so that views are told to read FirstHeaderRole again although the
        // name is the same.
        f.header = m_state.sectionName(entry.id) + (row == fixedRows ? QStringLiteral("|first") : QString());
        break;
    case Entry::Kind::drive:
        // A drive already gone from the coordinator leaves the facts at their defaults until a row
        // pass removes its entry.
        if (const Drive* d = drive(*entry.id)) {
            f.name = d->displayName();
            if (const auto scan = m_state.scans().find(d->id); scan != m_state.scans().end())
                f.scanFiles = scan->second.files;
            f.connected = m_state.isConnected(*d);
            f.active = m_state.hasActiveTask(*d);
            // The caption's: the volume's while it stands in for the record's.
            f.capacity = d->usage(m_state.liveSpace(*d)).capacity;
            f.kind = d->kind;
            f.style = d->iconStyle;
            f.manufacturer = d->manufacturer;
            f.color = d->color;
        }
        break;
    default:
        break;
    }
    return f;
}

void SidebarModel::update(unsigned pending)
{
    // Rows go first: the facts below are compared by position and need entries that match the
    // coordinator.
    if (pending & rowsPending) {
        indexDrives();
        syncRows();
    }
    if (!(pending & factsPending))
        return;
    for (int i = 0; i < int(m_entries.size()); ++i) {
        Facts facts = factsOf(m_entries[size_t(i)], i);
        if (facts == m_facts[size_t(i)])
            continue;
        m_facts[size_t(i)] = std::move(facts);
        emit dataChanged(index(i), index(i));
    }
}

void SidebarModel::syncRows()
{
    m_grouped = !m_state.groups().empty();
    const std::vector<Entry> wanted = entries();
    // The kind is part of the key because a header and a drive can have the same number; an entry
    // without id counts as -1.
    const auto key = [](const Entry& e) { return std::pair(int(e.kind), e.id.value_or(-1)); };
    std::set<std::pair<int, int64_t>> wantedKeys;
    for (const Entry& e : wanted)
        wantedKeys.insert(key(e));
    // Goes from the back, so a removal does not shift the rows still to be checked.
    for (int i = int(m_entries.size()) - 1; i >= 0; --i) {
        if (wantedKeys.contains(key(m_entries[size_t(i)])))
            continue;
        beginRemoveRows({}, i, i);
        m_entries.erase(m_entries.begin() + i);
        m_facts.erase(m_facts.begin() + i);
        endRemoveRows();
    }
    // Before each step, rows 0 to i - 1 already match the wanted list. Going from A, B, C to C, A,
    // B, step 0 finds C at row 2 and moves it to the front; A and B then match, so a single move
    // is reported.
    for (int i = 0; i < int(wanted.size()); ++i) {
        if (i < int(m_entries.size()) && m_entries[size_t(i)] == wanted[size_t(i)])
            continue;
        const auto found = std::find(m_entries.begin() + i, m_entries.end(), wanted[size_t(i)]);
        if (found != m_entries.end()) {
            const int from = int(found - m_entries.begin());
            // The source always lies below row i, as an equal entry at i was skipped above. Moving
            // upwards, Qt's destination is simply the final row, without the one-row correction a
            // downward move needs.
            beginMoveRows({}, from, from, {}, i);
            std::rotate(m_entries.begin() + i, found, found + 1);
            // The facts travel with their row; otherwise the comparison after this would report
            // rows that only changed place.
            std::rotate(m_facts.begin() + i, m_facts.begin() + from, m_facts.begin() + from + 1);
            endMoveRows();
        } else {
            beginInsertRows({}, i, i);
            m_entries.insert(m_entries.begin() + i, wanted[size_t(i)]);
            // Filled with current facts at once, so the new row is not reported as changed
            // straight after its insertion.
            m_facts.insert(m_facts.begin() + i, factsOf(wanted[size_t(i)], i));
            endInsertRows();
        }
    }
}

int SidebarModel::rowOf(const SidebarItem& item) const
{
    for (int i = 0; i < int(m_entries.size()); ++i) {
        // Headers have no item and give an empty optional, which never equals `item`.
        if (itemAt(i) == item)
            return i;
    }
    return -1;
}

std::optional<SidebarItem> SidebarModel::itemAt(int row) const
{
    if (row < 0 || row >= int(m_entries.size()))
        return std::nullopt;
    const Entry& e = m_entries[size_t(row)];
    switch (e.kind) {
    case Entry::Kind::overview:
        return SidebarItem::overview();
    case Entry::Kind::stats:
        return SidebarItem::stats();
    case Entry::Kind::drive:
        return SidebarItem::drive(*e.id);
    default:
        return std::nullopt;
    }
}

int SidebarModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a row has no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    const Entry& e = m_entries[size_t(index.row())];
    if (role == KindRole)
        return int(e.kind);
    if (role == FirstHeaderRole)
        return index.row() == fixedRows;
    const bool display = role == Qt::DisplayRole || role == Qt::AccessibleTextRole;
    switch (e.kind) {
    case Entry::Kind::overview:
        return display ? QVariant(tr("All Drives")) : QVariant();
    case Entry::Kind::stats:
        return display ? QVariant(tr("Stats")) : QVariant();
    case Entry::Kind::archive:
        return display ? QVariant(tr("Archive")) : QVariant();
    case Entry::Kind::header:
        return display ? QVariant(m_state.sectionName(e.id)) : QVariant();
    case Entry::Kind::drive: {
        const Drive* d = drive(*e.id);
        // The drive can be gone before the next pass has removed its row; such a row shows nothing
        // for that short time.
        if (!d)
            return {};
        if (display)
            return QString::fromStdString(d->displayName());
        // The caption is what a screen reader hears beneath the name.
        if (role == CaptionRole || role == Qt::AccessibleDescriptionRole)
            return SidebarRules::driveCaption(m_state, *d);
        return {};
    }
    }
    return {};
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const
{
    // Only the root accepts drops. No row has the drop flag, so views offer the places between
    // rows and not the rows themselves.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    switch (m_entries[size_t(index.row())].kind) {
    case Entry::Kind::overview:
    case Entry::Kind::stats:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case Entry::Kind::archive:
        return Qt::ItemIsEnabled;
    case Entry::Kind::header:
        return Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    case Entry::Kind::drive:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    }
    return Qt::NoItemFlags;
}

Qt::DropActions SidebarModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions SidebarModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

QStringList SidebarModel::mimeTypes() const
{
    return {rowsMimeType, QStringLiteral("text/plain")};
}

QMimeData* SidebarModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    std::vector<int64_t> driveIds;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid() || !(flags(index) & Qt::ItemIsDragEnabled))
            continue;
        rows.append(index.row());
    }
    // Indexes come in selection order; sorting puts the drive ids in the text into list order.
    std::sort(rows.begin(), rows.end());
    for (const int row : rows) {
        if (m_entries[size_t(row)].kind == Entry::Kind::drive)
            driveIds.push_back(*m_entries[size_t(row)].id);
    }
    auto* data = new QMimeData;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Row numbers hold only for this list as it stands now, which is why only drops from the
        // list itself read them.
        out << rows;
    }
    data->setData(rowsMimeType, bytes);
    // A drag of headers alone carries no text, so targets that look for drive ids refuse it.
    if (!driveIds.empty())
        data->setText(encodeDriveDragPayload(driveIds));
    return data;
}

std::set<int> SidebarModel::draggedRows(const QMimeData& data) const
{
    QList<int> rows;
    // Data without this format yields an empty list, which drop() answers with false.
    QDataStream in(data.data(rowsMimeType));
    in >> rows;
    std::set<int> offsets;
    for (const int row : rows) {
        // Rows may have gone since the drag began, so numbers outside the present list are
        // skipped.
        if (row >= fixedRows && row < int(m_entries.size()))
            offsets.insert(listOffset(row));
    }
    return offsets;
}

int SidebarModel::listOffset(int row) const
{
    // Without groups the "Archive" header at row 2 is not counted and drives start at row 3; with
    // groups the first section header at row 2 is offset 0. For eight ungrouped rows, row 5 gives
    // 2, row 2 is raised to 0, and row 8, the end, gives 5, one past the last drive.
    const int first = m_grouped ? fixedRows : fixedRows + 1;
    return std::clamp(row - first, 0, int(m_entries.size()) - first);
}

std::optional<Qt::DropAction> SidebarModel::dropAction(const QMimeData& data, int row, Origin origin,
                                                       Qt::DropAction proposed) const
{
    // The fixed entries take no drops: nothing lands above the first header.
    if (row < fixedRows)
        return std::nullopt;
    if (origin == Origin::self)
        return data.hasFormat(rowsMimeType) ? std::optional(Qt::MoveAction) : std::nullopt;
    // Drives from elsewhere land only in the grouped list.
    if (!m_grouped || !data.hasText() || decodeDriveDragPayload(data.text()).empty())
        return std::nullopt;
    if (origin == Origin::foreign)
        return Qt::CopyAction;
    // A proposed action other than copy, a link for instance, is answered with a move.
    return proposed == Qt::CopyAction ? Qt::CopyAction : Qt::MoveAction;
}

bool SidebarModel::drop(const QMimeData& data, int row, Origin origin)
{
    // Applies the same refusals as during the hover, so the code below can rely on a valid row and
    // payload. The move passed in does not affect whether the drop is refused.
    if (!dropAction(data, row, origin, Qt::MoveAction))
        return false;
    const int destination = listOffset(row);
    if (origin == Origin::self) {
        const std::set<int> offsets = draggedRows(data);
        if (offsets.empty())
            return false;
        // Without groups the offsets count drives alone and go straight to the coordinator; with
        // groups they count headers too and need the rules to turn them into moves.
        if (!m_grouped) {
            const AnimatedChange scope(Theme::ease());
            m_state.moveDrives(offsets, destination);
            return true;
        }
        SidebarRules::apply(
            m_state, SidebarRules::moveRows(offsets, destination, SidebarRules::rows(m_state), m_state.sections()));
        return true;
    }
    const std::vector<int64_t> ids = decodeDriveDragPayload(data.text());
    // The target is worked out from the current rows, headers included, the same list that
    // `destination` counts in.
    const std::vector<SidebarRow> rows = SidebarRules::rows(m_state);
    std::set<SidebarRow> excluded;
    for (const int64_t id : ids)
        excluded.insert(SidebarRow::drive(id));
    SidebarRules::apply(
        m_state,
        SidebarRules::DriveMove{ids, SidebarRules::dropTarget(destination, rows, excluded, m_state.sections())});
    return true;
}

bool SidebarModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex&) const
{
    // Qt passes row -1 when the drop is not between two rows; it is taken as the end of the list.
    // The drag's source is not among the arguments, so it counts as another view of this program,
    // which also means that an ungrouped list refuses it.
    return data && dropAction(*data, row < 0 ? int(m_entries.size()) : row, Origin::program, action).has_value();
}

bool SidebarModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex&)
{
    return data && drop(*data, row < 0 ? int(m_entries.size()) : row, Origin::program);
}

bool SidebarModel::removeRows(int, int, const QModelIndex&)
{
    // Qt's item views may call this after a drag that ended as a move; removing rows here would
    // leave the model out of step with the coordinator.
    return false;
}

/*
 * Keeps the hits as a flat table sorted by a list of keys and answers the view role by role. New
 * results and a click on a column both go through the same stable sort, which asks before() and,
 * through it, compareBy() until one key decides. m_results and m_dates run in parallel by row, so
 * code that reorders the first has to clear the second. New results reset the model, while sorting
 * carries the persistent indexes over by entry id.
 */
#include "ui/insights/SearchResultsModel.h"

#include "catalog/IsolatedName.h"
#include "catalog/SizeFormat.h"
#include "ui/kit/DateText.h"
#include "ui/kit/FileIcon.h"

#include <algorithm>
#include <unordered_map>

namespace {

// -1, 0 or 1 for one key, ascending.
int compareBy(SearchResultsModel::Column column, const SearchResult& a, const SearchResult& b)
{
    // Only operator< is used, so one lambda serves text and numbers, and large sizes can't
    // overflow as a subtraction might. Two values of which neither is less give 0, which passes
    // the decision to the next key.
    const auto sign = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
    switch (column) {
    case SearchResultsModel::name:
        return sign(a.entry.name, b.entry.name);
    case SearchResultsModel::drive:
        return sign(a.driveName, b.driveName);
    case SearchResultsModel::folder:
        return sign(a.folderPath, b.folderPath);
    case SearchResultsModel::size:
        return sign(a.entry.size, b.entry.size);
    case SearchResultsModel::modified:
        return sign(a.entry.modifiedSortKey(), b.entry.modifiedSortKey());
    case SearchResultsModel::columnCount_:
        break;
    }
    return 0;
}

} // namespace

SearchResultsModel::SearchResultsModel(Online online, QObject* parent)
    : QAbstractTableModel(parent)
    , m_online(std::move(online))
{
}

QString SearchResultsModel::title(Column column)
{
    switch (column) {
    case name:
        return tr("Name");
    case drive:
        return tr("Drive");
    case folder:
        return tr("Folder");
    case size:
        return tr("Size");
    case modified:
        return tr("Modified");
    case columnCount_:
        break;
    }
    return {};
}

void SearchResultsModel::setResults(std::vector<SearchResult> results)
{
    beginResetModel();
    m_results = std::move(results);
    std::stable_sort(m_results.begin(), m_results.end(),
                     [this](const SearchResult& a, const SearchResult& b) { return before(a, b); });
    // Has to match m_results in length before the reset ends, because data() indexes it by row
    // without a check of its own.
    m_dates.assign(m_results.size(), QString());
    // Sorting clears the texts but keeps this zone, so dates made again later still agree with
    // each other.
    m_zone = QTimeZone::systemTimeZone();
    endResetModel();
}

// An invalid index has row -1 and gives null here, which data() relies on. The pointer leads into
// m_results: setResults() makes it dangle, and after a sort it may show another hit.
const SearchResult* SearchResultsModel::resultAt(int row) const
{
    return row >= 0 && std::size_t(row) < m_results.size() ? &m_results[std::size_t(row)] : nullptr;
}

std::optional<int> SearchResultsModel::rowOf(int64_t entryId) const
{
    const auto it = std::find_if(m_results.begin(), m_results.end(),
                                 [&](const SearchResult& r) { return r.entry.id == entryId; });
    if (it == m_results.end())
        return std::nullopt;
    return int(it - m_results.begin());
}

void SearchResultsModel::refreshOnline()
{
    // Without rows the last row would be -1, which makes no valid index.
    if (m_results.empty())
        return;
    emit dataChanged(index(0, drive), index(rowCount() - 1, drive), {onlineRole});
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent has neither rows nor columns.
    return parent.isValid() ? 0 : int(m_results.size());
}

int SearchResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const
{
    const SearchResult* hit = resultAt(index.row());
    if (!hit)
        return {};
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case name:
            return isolatedName(hit->entry.name);
        case drive:
            return isolatedName(hit->driveName);
        case folder:
            return isolatedName(hit->folderPath);
        case size:
            return SizeFormat::byteCount(hit->entry.size);
        case modified: {
            // A null string marks a text not made yet. The reference writes into the mutable
            // cache, so later paints of the row reuse the text.
            QString& text = m_dates[std::size_t(index.row())];
            if (text.isNull())
                text = DateText::abbreviated(hit->entry.modified, QLocale(), m_zone);
            return text;
        }
        case columnCount_:
            break;
        }
        break;
    case Qt::DecorationRole:
        if (column == name)
            return fileIcon(hit->entry);
        break;
    case Qt::AccessibleTextRole:
        // The dot is only painted: its meaning goes with the drive's name.
        if (column == drive && m_online && m_online(hit->entry.driveId))
            return tr("%1, connected").arg(isolatedName(hit->driveName));
        break;
    case onlineRole:
        // Without a callback this is false for every drive.
        return m_online && m_online(hit->entry.driveId);
    case entryIdRole:
        return QVariant::fromValue<qint64>(hit->entry.id);
    default:
        break;
    }
    return {};
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount_)
        return title(Column(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool SearchResultsModel::before(const SearchResult& a, const SearchResult& b) const
{
    // With keys size descending, then name ascending, two 10-byte files "a" and "b" tie on size,
    // and the name puts "a" first. Descending flips the test, not the result, so full ties give
    // false both ways, as std::stable_sort requires.
    for (const auto& [column, order] : m_keys) {
        const int c = compareBy(column, a, b);
        if (c != 0)
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    return false;
}

void SearchResultsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount_)
        return;
    const auto key = Column(column);
    // A column stands in the list at most once. From name ascending, sorting by size descending
    // gives size, name; sorting by name descending then gives name, size, with size still
    // descending.
    std::erase_if(m_keys, [&](const auto& k) { return k.first == key; });
    m_keys.insert(m_keys.begin(), {key, order});
    applyOrder();
}

void SearchResultsModel::applyOrder()
{
    // This comes before the persistent indexes are read, because selection models may add their
    // own in answer to it.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    // The ids are taken before the sort, while the old row numbers still point at the right hits.
    std::vector<int64_t> persistentIds;
    persistentIds.reserve(std::size_t(persistent.size()));
    for (const QModelIndex& i : persistent)
        persistentIds.push_back(m_results[std::size_t(i.row())].entry.id);

    std::stable_sort(m_results.begin(), m_results.end(),
                     [this](const SearchResult& a, const SearchResult& b) { return before(a, b); });
    // The date texts are made again as the rows are drawn in their new places.
    m_dates.assign(m_results.size(), QString());

    // Each id's new row, for the selection and the current cell to follow their rows.
    std::unordered_map<int64_t, int> rows;
    rows.reserve(m_results.size());
    for (std::size_t r = 0; r < m_results.size(); ++r)
        rows.emplace(m_results[r].entry.id, int(r));
    QModelIndexList moved;
    moved.reserve(persistent.size());
    // at() finds each id because sorting only moves hits about. The new list keeps the order of
    // the old one, since the two are matched by position.
    for (qsizetype i = 0; i < persistent.size(); ++i)
        moved.push_back(index(rows.at(persistentIds[std::size_t(i)]), persistent[i].column()));
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

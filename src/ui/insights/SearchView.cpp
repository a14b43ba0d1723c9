/*
 * Shows a search from typed text to opened hit. A key goes to m_runs, which answers at once with
 * searching and later with found; showSearching() and showHits() turn these into header text,
 * model rows and the choice between table and empty view. Double click, Return and the context
 * menu all end in openTopmost(), which hands a copy of the hit to AppState. As that may end this
 * view, it has to be the last step on each of these paths.
 */
#include "ui/insights/SearchView.h"

#include "core/AppState.h"
#include "ui/insights/SearchCellDelegate.h"
#include "ui/insights/SearchEmptyView.h"
#include "ui/insights/SearchHeader.h"
#include "ui/insights/SearchResultsModel.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/SortHeader.h"
#include "ui/kit/ThemeColors.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int searchRowHeight = 24;

// A hairline in the separator colour across the view.
class SearchDivider final : public QWidget {
public:
    SearchDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), ThemeColors::current().line.resolve(this));
    }
};

// Each run copies this function and calls it off the main thread, so it holds just the database
// pointer, which has to stay valid while a run goes on. The stop token is passed along so that a
// newer key can end the search early.
SearchRuns::Query catalogSearch(AppState& state)
{
    Database* db = &state.db();
    return [db](const std::string& query, std::optional<int64_t> driveId, int64_t limit, std::stop_token stop) {
        return db->search(query, driveId, limit, std::move(stop));
    };
}

} // namespace

SearchView::SearchView(AppState& state, const QString& query, std::optional<int64_t> driveId, SearchRuns::Query run,
                       QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_query(query)
    , m_header(new SearchHeader)
    , m_model(new SearchResultsModel(
          [&state](int64_t driveId) {
              // A hit whose drive id is unknown to the state counts as not connected.
              const std::optional<Drive> drive = state.drive(driveId);
              return drive && state.isConnected(*drive);
          },
          this))
    , m_table(new QTableView)
    , m_empty(new SearchEmptyView)
    , m_body(new QStackedWidget)
    , m_runs(new SearchRuns(state.scheduler(), state.tasks(), run ? std::move(run) : catalogSearch(state), this))
{
    setObjectName(QStringLiteral("searchView"));

    m_table->setObjectName(QStringLiteral("searchResults"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new SearchCellDelegate(m_table));
    m_table->setFont(Theme::font(13));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setIconSize(QSize(16, 16));
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* rowsHeader = m_table->verticalHeader();
    rowsHeader->hide();
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
    rowsHeader->setMinimumSectionSize(searchRowHeight);
    rowsHeader->setDefaultSectionSize(searchRowHeight);
    // A new header brings its own settings, so everything about columns is set after this line.
    // The model is already in place, which gives the header the sections that are resized below.
    m_table->setHorizontalHeader(new SortHeader(m_table));
    QHeaderView* columns = m_table->horizontalHeader();
    columns->setHighlightSections(false);
    columns->setSectionsMovable(false);
    columns->setStretchLastSection(true);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The header's common minimum is the smallest of the list, 70, so that it doesn't hold the
    // narrowest column wider than its own limit.
    columns->setMinimumSectionSize(*std::min_element(std::begin(minimumWidths), std::end(minimumWidths)));
    for (int c = 0; c < SearchResultsModel::columnCount_; ++c)
        columns->resizeSection(c, idealWidths[c]);
    // The header knows one minimum for every column; each keeps its own here.
    connect(columns, &QHeaderView::sectionResized, this, [columns](int section, int, int size) {
        // Name dragged to 120 passes the header's limit of 70 and is put back to 180 here. That
        // emits sectionResized again, but with 180, which is not below the minimum, so the
        // recursion stops.
        if (section >= 0 && section < SearchResultsModel::columnCount_ && size < minimumWidths[section])
            columns->resizeSection(section, minimumWidths[section]);
    });
    // Set before sorting is enabled, because enabling it sorts at once by the indicator. Name
    // ascending is also the model's first key, so the two start in agreement.
    columns->setSortIndicator(SearchResultsModel::name, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    m_table->installEventFilter(this);

    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { openTopmost(rowsFor(index.row())); });
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu* menu = menuAt(pos);
        if (!menu)
            return;
        // popup() returns at once, so the menu outlives this handler and has to delete itself when
        // it closes. The position is in viewport coordinates, hence the mapping through the
        // viewport.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_table->viewport()->mapToGlobal(pos));
    });

    m_body->addWidget(m_table);
    m_body->addWidget(m_empty);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(new SearchDivider);
    column->addWidget(m_body, 1);

    // The connection dot depends on both the drive's record and its mount, so either signal
    // repaints it.
    connect(&state, &AppState::mountedChanged, m_model, &SearchResultsModel::refreshOnline);
    connect(&state, &AppState::drivesChanged, m_model, &SearchResultsModel::refreshOnline);
    connect(m_runs, &SearchRuns::searching, this, &SearchView::showSearching);
    connect(m_runs, &SearchRuns::found, this, &SearchView::showHits);
    // Comes after the connections, because setKey() emits searching before it returns.
    m_runs->setKey(query, driveId);
}

void SearchView::setKey(const QString& query, std::optional<int64_t> driveId)
{
    // Kept for showHits(), which names the query in the header and the empty view. Hits arrive
    // only for the current key, so this text belongs to them.
    m_query = query;
    m_runs->setKey(query, driveId);
}

bool SearchView::showsEmptyView() const
{
    return m_body->currentWidget() == m_empty;
}

void SearchView::showSearching()
{
    // The model is left alone, so the earlier hits stay on show until new ones arrive.
    m_searching = true;
    m_header->showSearching();
    updateBody();
}

void SearchView::showHits(const Database::SearchHits& hits)
{
    std::vector<SearchResult> results = hits.hits;
    // A drive stored without a name reads as it does everywhere else.
    for (SearchResult& hit : results) {
        // Filled in before the model gets the hits, because sorting by drive compares this text.
        // If the drive is unknown, the name stays empty.
        if (hit.driveName.empty())
            if (const std::optional<Drive> drive = m_state.drive(hit.entry.driveId))
                hit.driveName = drive->displayName();
    }
    m_model->setResults(std::move(results));
    m_truncated = hits.hasMore;
    m_table->clearSelection();
    // Has to be cleared before updateBody(), which keeps the table up while a search is under way.
    m_searching = false;
    m_header->showCount(int64_t(m_model->rowCount()), m_truncated, m_query);
    m_empty->setQuery(m_query);
    updateBody();
}

void SearchView::updateBody()
{
    // An empty table stays during a search, so the empty view doesn't flash up before the answer
    // is known. The cast gives both arms one pointer type.
    m_body->setCurrentWidget(!m_searching && m_model->rowCount() == 0 ? static_cast<QWidget*>(m_empty) : m_table);
}

QList<int> SearchView::selectedRows() const
{
    // The selection model promises no row order, so callers that want the topmost take the
    // minimum.
    QList<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows.push_back(index.row());
    return rows;
}

QList<int> SearchView::rowsFor(int row) const
{
    // With rows 2, 5 and 7 selected, row 5 gives all three and row 3 gives just itself. The list
    // is never empty, so menuAt() can take its minimum unchecked.
    const QList<int> selected = selectedRows();
    if (selected.contains(row))
        return selected;
    return {row};
}

void SearchView::openTopmost(const QList<int>& rows)
{
    if (rows.isEmpty())
        return;
    const SearchResult* hit = m_model->resultAt(*std::min_element(rows.begin(), rows.end()));
    if (!hit)
        return;
    // Opening ends search mode, and this view with it: the hit is copied first and nothing here is
    // touched afterwards.
    const SearchResult chosen = *hit;
    m_state.revealResult(chosen);
}

QMenu* SearchView::menuAt(const QPoint& viewportPos)
{
    const QModelIndex index = m_table->indexAt(viewportPos);
    if (!index.isValid())
        return nullptr;
    const QList<int> rows = rowsFor(index.row());
    const SearchResult* hit = m_model->resultAt(*std::min_element(rows.begin(), rows.end()));
    if (!hit)
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("searchResultMenu"));
    // The id is captured because a row number or a pointer would go stale with the next results or
    // sort. With rows 2 and 5 selected, a click on 5 yields the id of row 2.
    const int64_t id = hit->entry.id;
    // The menu may outlive a new result: it opens the hit only while it is still on show.
    menu->addAction(tr("Show in Archive"), this, [this, id] {
        if (const std::optional<int> row = m_model->rowOf(id))
            openTopmost({*row});
    });
    return menu;
}

bool SearchView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            QList<int> rows = selectedRows();
            // With nothing selected, the row that has the keyboard's place is opened instead.
            if (rows.isEmpty() && m_table->currentIndex().isValid())
                rows.push_back(m_table->currentIndex().row());
            openTopmost(rows);
            // The key counts as handled even when there was no row to open, and no member is
            // touched after openTopmost().
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

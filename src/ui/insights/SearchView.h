#pragma once

#include "ui/insights/SearchRuns.h"

#include <QWidget>

#include <optional>

class AppState;
class QMenu;
class QStackedWidget;
class QTableView;
class SearchEmptyView;
class SearchHeader;
class SearchResultsModel;

// The search results in the detail column while the search field holds text: the header, a
// divider and the table of hits (or, when a search found nothing, the empty view). It keeps its
// rows, order and selection while the text changes; a hit opens in its drive's browser.
class SearchView final : public QWidget {
    Q_OBJECT
public:
    // `query` exactly as typed; `driveId` none for all drives. The query runs the catalog's search
    // unless another is given.
    SearchView(AppState& state, const QString& query, std::optional<int64_t> driveId,
               SearchRuns::Query run = {}, QWidget* parent = nullptr);

    // A new text or scope; the same key again changes nothing.
    void setKey(const QString& query, std::optional<int64_t> driveId);

    bool searching() const { return m_searching; }
    bool truncated() const { return m_truncated; }
    bool showsEmptyView() const;

    // Opens the hit of the topmost of `rows` (model rows); nothing for none. The view may be on
    // its way out afterwards.
    void openTopmost(const QList<int>& rows);
    // The context menu for a row at a point of the table's viewport; none where it would be empty.
    // The caller owns it.
    QMenu* menuAt(const QPoint& viewportPos);

    SearchHeader* header() const { return m_header; }
    QTableView* table() const { return m_table; }
    SearchResultsModel* model() const { return m_model; }
    SearchEmptyView* emptyView() const { return m_empty; }
    SearchRuns& runs() { return *m_runs; }

    // Widths of the columns, in order: at first and at least.
    static constexpr int idealWidths[] = {280, 150, 300, 90, 150};
    static constexpr int minimumWidths[] = {180, 100, 150, 70, 110};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSearching();
    void showHits(const Database::SearchHits& hits);
    void updateBody();
    // The rows a click on `row` acts on: the selection when it holds the row, else the row alone.
    QList<int> rowsFor(int row) const;
    QList<int> selectedRows() const;

    AppState& m_state;
    QString m_query;
    bool m_searching = true;
    bool m_truncated = false;
    SearchHeader* m_header;
    SearchResultsModel* m_model;
    QTableView* m_table;
    SearchEmptyView* m_empty;
    QStackedWidget* m_body;
    SearchRuns* m_runs;
};

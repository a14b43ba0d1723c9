#pragma once

#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class AppState;
class DetailCells;
class DetailTableModel;
class DriveBrowser;
class FileThumb;


// The "detail" layout of the drive browser: the open folder as a table of five sortable columns,
// several rows selectable, a menu for a single entry and opening on a double click or Return. It
// keeps no state of its own: rows, selection and order are the browser's. Row heights and fonts
// follow the zoom, the columns' widths do not, but for the dates': those are made wide enough for
// the locale's widest date at the zoom, never narrower than their usual width, so that no time
// loses its end.
class DetailTable : public QTableView {
    Q_OBJECT
public:
    DetailTable(AppState& state, DriveBrowser& browser, QWidget* parent = nullptr);
    ~DetailTable() override;

    DetailTableModel* tableModel() const { return m_model; }
    FileThumb& thumbs() const { return *m_thumbs; }
    DetailCells& cells() const { return *m_cells; }

    void setScale(double scale);
    double scale() const { return m_scale; }
    // The width the date columns take at the zoom.
    int dateColumnWidth() const { return m_dateWidth; }

    // The menu for entries: one entry only ("Open" for a folder, "Show in File Manager" while
    // the drive is connected, "Copy Path"); none for a multiple selection or an unknown id.
    std::unique_ptr<QMenu> entryMenu(const std::vector<int64_t>& ids);
    // The menu shown last, while it is open.
    QMenu* shownMenu() const { return m_shownMenu; }

    // The ids of the rows on screen.
    std::set<int64_t> idsOnScreen() const;
    // What the pause after scrolling does: asks for the pictures of the rows on screen.
    void requestThumbnails();
    static constexpr int scrollPauseMs = 120;

    // Puts the text of "Copy Path" for the entry on the clipboard.
    void copyPath(int64_t id);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void showBrowserSelection(bool scroll);
    void itemsChanged();
    void updateSizeDivisor();
    void repaintEntry(int64_t id);

    AppState& m_state;
    DriveBrowser& m_browser;
    DetailTableModel* m_model;
    FileThumb* m_thumbs;
    DetailCells* m_cells;
    QTimer m_pause;
    double m_scale = 1.0;
    int m_dateWidth = 0;
    bool m_syncing = false;
    QPointer<QMenu> m_shownMenu;
};

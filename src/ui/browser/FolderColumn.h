#pragma once

#include "catalog/Drive.h"
#include "ui/browser/BrowserSort.h"

#include <QListView>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class AppState;
class ColumnModel;
class FileThumb;
class FinderRow;
class QLabel;

// The list of one folder column. It takes no focus and selects nothing: what is selected is the
// column browser's path, painted by the rows. A press reports the row; nothing opens on a double
// click and no menu comes up.
class ColumnList : public QListView {
    Q_OBJECT
public:
    explicit ColumnList(QWidget* parent = nullptr);

signals:
    void rowPressed(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// One folder's column of the column browser, 240 × scale wide, with a line along its trailing
// edge: its entries, or "Empty folder" once an empty listing arrived (nothing before it arrives).
// The pictures of the rows on screen are asked for when its scrolling pauses.
class FolderColumn : public QWidget {
    Q_OBJECT
public:
    FolderColumn(AppState& state, QWidget* parent = nullptr);
    ~FolderColumn() override;

    // What the column shows: the folder, its listing (none until it arrives), the selected entry
    // and whether the column is the active one, the names of the folders before it.
    struct Shown {
        int64_t folderId = 0;
        std::shared_ptr<const BrowserListing> listing;
        std::optional<int64_t> selected;
        bool active = false;
        std::vector<std::string> folderNames;
    };
    void display(const Drive& drive, const Shown& shown, double scale);
    int64_t folderId() const { return m_folderId; }

    ColumnList* list() const { return m_list; }
    ColumnModel* model() const { return m_model; }
    FileThumb& thumbs() const { return *m_thumbs; }
    QLabel* emptyLabel() const { return m_empty; }

    // The ids of the rows on screen, and asking for their pictures.
    std::set<int64_t> idsOnScreen() const;
    void requestThumbnails();
    static constexpr int scrollPauseMs = 120;
    static int widthFor(double scale);

signals:
    void entryPressed(const Entry& entry);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void recolour();

    ColumnList* m_list;
    ColumnModel* m_model;
    FileThumb* m_thumbs;
    FinderRow* m_rows;
    QLabel* m_empty;
    QTimer m_pause;
    int64_t m_folderId = 0;
    double m_scale = 0;
};

#pragma once

#include <QScrollArea>
#include <QWidget>

#include <memory>
#include <vector>

class AnimatedReal;
class AppState;
class ArrowKeys;
class ColumnsState;
class DriveBrowser;
class FileInfoColumn;
class FolderColumn;

// The "columns" layout of the drive browser: a horizontal strip of folder columns, the root's
// first, each folder of the selection path adding its own, and the file information column last
// while the path ends on a file. A click selects; the arrows, Space and Return come through the
// view's inner key hook. After every change of the path the strip scrolls the target column's
// trailing edge to the visible area's. The browsing state is `ColumnsState`'s.
class DriveColumnsView : public QWidget {
    Q_OBJECT
public:
    DriveColumnsView(AppState& state, DriveBrowser& browser, QWidget* parent = nullptr);
    ~DriveColumnsView() override;

    ColumnsState& columnsState() const { return *m_columns; }
    QScrollArea* strip() const { return m_strip; }
    // The folder columns shown, left to right.
    std::vector<FolderColumn*> folderColumns() const;
    // The information column while it is shown, else none.
    FileInfoColumn* infoColumn() const;
    ArrowKeys* keyHook() const { return m_keys; }

    void setScale(double scale);
    double scale() const { return m_scale; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showColumns();
    void place();
    void scrollToTarget();

    AppState& m_state;
    DriveBrowser& m_browser;
    ColumnsState* m_columns;
    QScrollArea* m_strip;
    QWidget* m_row;
    std::vector<FolderColumn*> m_folders;
    FileInfoColumn* m_info;
    ArrowKeys* m_keys;
    AnimatedReal* m_scroll;
    double m_scale = 1.0;
    bool m_restored = false;
};

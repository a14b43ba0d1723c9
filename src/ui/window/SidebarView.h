#pragma once

#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

class AppState;
class ArrowKeys;
class QToolButton;
class SidebarModel;

// Paints the sidebar's rows: the fixed entries with their symbol, the section headers, and the
// drives with their lamps, image, name and caption. No widget per row: a long archive is a long
// list of painted rows.
class SidebarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SidebarDelegate(AppState& state, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The hover background reaches this far past the row's content; the row keeps it as margin.
    static constexpr int hoverX = 7;
    static constexpr int hoverY = 3;
    static constexpr int driveRowHeight = 32;
    static constexpr int entryRowHeight = 22;
    static constexpr qreal headerPixels = 13.5;
    static constexpr qreal captionPixels = 10;

private:
    AppState& m_state;
};

// The list of the sidebar: a drop's origin (this list, another view of ours, another program)
// decides what the model may do with it.
class SidebarList : public QListView {
    Q_OBJECT
public:
    SidebarList(SidebarModel& model, QWidget* parent = nullptr);

    // The model row a drop at `pos` goes before.
    int insertionRow(const QPoint& pos) const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool offer(QDropEvent* event);
    SidebarModel& m_model;
};

// The left column of the main window: "All Drives", "Stats" and the archive's drives in their
// sections, with the settings button below. Its selection is the coordinator's; it changes the
// coordinator only through the selection and the move operations.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarView(AppState& state, QWidget* parent = nullptr);
    ~SidebarView() override;

    SidebarList* list() const { return m_list; }
    SidebarModel* model() const { return m_model; }
    QToolButton* settingsButton() const { return m_settings; }
    ArrowKeys* keys() const { return m_keys; }

signals:
    // The settings button was clicked: the application's settings window should open.
    void settingsRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showSelection();
    void takeSelection();
    void tintSettingsButton();

    AppState& m_state;
    SidebarModel* m_model;
    SidebarList* m_list;
    QToolButton* m_settings;
    ArrowKeys* m_keys;
};

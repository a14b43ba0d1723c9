#pragma once

#include <QColor>
#include <QListWidget>
#include <QStyledItemDelegate>

// The settings window's list of panes: a 220 wide sidebar over the window's background, one row
// per pane with its symbol on a tinted tile, the chosen row on a rounded highlight.
class SettingsSidebar : public QListWidget {
    Q_OBJECT
public:
    static constexpr int listWidth = 220;
    static constexpr int tileSize = 26;
    static constexpr int rowPadding = 3;
    // Room between the list's edges and a row's highlight.
    static constexpr int sideMargin = 10;

    explicit SettingsSidebar(QWidget* parent = nullptr);

    // Appends a pane's row: its title, its symbol's name and the tint of its tile.
    void addPane(const QString& title, const QString& symbol, const QColor& tint);
};

// Paints one row of the settings sidebar.
class SettingsSidebarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role { SymbolRole = Qt::UserRole + 1, TintRole };

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The chosen row's highlight: the quiet grey of the appearance the palette stands for.
    static QColor selectionFill(const QPalette& palette);
    // The tile's gradient: the tint about 10 % lighter at the top, the tint itself at the bottom.
    static QColor gradientTop(const QColor& tint);
};

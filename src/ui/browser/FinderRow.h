#pragma once

#include "catalog/Drive.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStyledItemDelegate>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class FileThumb;

// A row of the column browser: the entry's picture and its name cut in the middle, a chevron for
// a folder, on a rounded highlight when the entry is its column's selection. The highlight is
// drawn from the selection path, never from the list's own selection: in the active column (the
// last one selected in) it is the window's accent, elsewhere the appearance's quiet grey.
class FinderRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FinderRow(FileThumb& thumbs, QObject* parent = nullptr);

    void setScale(double scale);
    void setDrive(const Drive& drive) { m_drive = drive; }
    // The column's selected entry, and whether its column is the active one.
    void setMarks(std::optional<int64_t> selected, bool active);
    // The names of the folders before the column's entries, for their thumbnails' keys.
    void setFolderNames(std::vector<std::string> names) { m_folderNames = std::move(names); }

    static int rowHeight(double scale);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr qreal outerPadding = 5;
    static constexpr qreal innerPadding = 6;
    static constexpr qreal radius = 5;

private:
    FileThumb& m_thumbs;
    Drive m_drive;
    double m_scale = 1.0;
    QFont m_font;
    QFontMetricsF m_metrics{QFont()};
    std::optional<int64_t> m_selected;
    bool m_active = false;
    std::vector<std::string> m_folderNames;
};

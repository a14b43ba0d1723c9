#pragma once

#include "ui/browser/BrowserSort.h"
#include "ui/kit/DateText.h"

#include <QAbstractTableModel>
#include <QFontMetricsF>
#include <QLocale>
#include <QTimeZone>

#include <cstdint>

class DriveBrowser;
struct Entry;

// The open folder's entries as the detail table's flat rows, one per entry, in the browser's
// order; the columns Name, Size, Kind, Created and Modified. A header click sorts through the
// browser, a new column first ascending. Texts from the catalog are plain: names decoded as names
// are shown everywhere.
class DetailTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int entryIdRole = Qt::UserRole + 1;

    explicit DetailTableModel(DriveBrowser& browser, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    const Entry& entryAt(int row) const;
    static BrowserColumn columnAt(int column) { return static_cast<BrowserColumn>(column); }

    // The cells' texts.
    static QString nameText(const Entry& entry);
    static QString sizeText(const Entry& entry);
    static QString kindText(const Entry& entry);
    QString dateText(const Entry& entry, BrowserColumn column) const;
    // The width of the widest date text the cells may show, in the font measured.
    qreal widestDateWidth(const QFontMetricsF& metrics) const;

    // The columns' widths as set when the table is made; a date column is made wider where the
    // locale's widest date at the zoom needs it (see DetailTable).
    struct ColumnWidths {
        int minimum;
        int ideal;
    };
    static ColumnWidths widths(BrowserColumn column);

private:
    DriveBrowser& m_browser;
    // Made once: every visible date cell is formatted at each paint.
    QLocale m_locale;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    QString m_dateFormat = DateText::abbreviatedFormat(m_locale);
};

#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QStyledItemDelegate>

#include <cstdint>

class DetailTableModel;
class DriveBrowser;
class FileThumb;

// Paints the detail table's cells: the name after the entry's picture, elided in the middle; the
// size as a bar against the drive and a figure; the kind and the dates as secondary text. Every
// size follows the zoom but the columns' widths.
class DetailCells : public QStyledItemDelegate {
    Q_OBJECT
public:
    DetailCells(DriveBrowser& browser, FileThumb& thumbs, QObject* parent = nullptr);

    void setScale(double scale);
    // The bar's whole length: the drive's capacity or its indexed bytes, whichever is larger.
    void setSizeDivisor(int64_t divisor) { m_divisor = divisor; }
    int64_t sizeDivisor() const { return m_divisor; }
    // The date columns' width at the zoom, which the table chose for the locale's widest date.
    void setDateWidth(int width) { m_dateWidth = width; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int padding = 6;
    static constexpr int barWidth = 60;

private:
    DriveBrowser& m_browser;
    FileThumb& m_thumbs;
    double m_scale = 1.0;
    // Made once per zoom: every visible cell is painted with them.
    QFont m_font, m_digitsFont;
    QFontMetricsF m_metrics{QFont()}, m_digitsMetrics{QFont()};
    int64_t m_divisor = 1;
    int m_dateWidth = 0;
};

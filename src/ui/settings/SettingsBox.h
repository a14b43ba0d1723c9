#pragma once

#include <QList>
#include <QRectF>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

// The rows of one settings box on a card: hairline dividers between rows, indented by `inset` from
// both sides; each row padded by `inset` left and right and 10 above and below, at least 44 high.
class DividedRows : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowPadding = 10;
    static constexpr int rowMinimumHeight = 44;
    static constexpr qreal cornerRadius = 14;

    explicit DividedRows(int inset = 16, QWidget* parent = nullptr);

    // Appends a row (the box owns it); it spans the width, its content vertically centred.
    void addRow(QWidget* row);
    int rowCount() const { return int(m_frames.size()); }
    // The frame a row is placed in (padding included).
    QWidget* rowFrame(int index) const { return m_frames.value(index); }
    // Where the dividers are drawn, one above each row but the first.
    QList<QRectF> dividerRects() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_inset;
    QVBoxLayout* m_column;
    QList<QWidget*> m_frames;
};

// A box of a settings pane: an optional title above the card of rows and an optional footer
// beneath it. A missing title or footer takes no space.
class SettingsBox : public QWidget {
    Q_OBJECT
public:
    SettingsBox(const std::optional<QString>& title, const std::optional<QString>& footer,
                const QList<QWidget*>& rows, QWidget* parent = nullptr);

    QLabel* title() const { return m_title; }
    QLabel* footer() const { return m_footer; }
    DividedRows* rows() const { return m_rows; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void tintTexts();

    QLabel* m_title = nullptr;
    QLabel* m_footer = nullptr;
    DividedRows* m_rows;
};

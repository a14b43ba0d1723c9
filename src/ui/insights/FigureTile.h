#pragma once

#include <QFont>
#include <QVBoxLayout>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

// A card of the statistics page: a symbol and caption, one large figure, a detail line and, when
// a fraction is given, a size bar. It shows the texts it is given, verbatim. A blank tile draws
// nothing but keeps a tile's room, so a short row of tiles keeps its columns.
class FigureTile : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString symbol;
        QString title;
        QString value;
        QString detail;
        std::optional<double> fraction;
    };

    explicit FigureTile(Content content, QWidget* parent = nullptr);
    // The blank tile.
    static FigureTile* blank(QWidget* parent = nullptr);

    const Content& content() const { return m_content; }
    bool isBlank() const { return m_blank; }
    void setContent(Content content);

    static constexpr qreal padding = 16;
    static constexpr qreal minimumWidth = 150;
    static constexpr qreal radius = 14;
    static constexpr qreal valueSize = 24;
    static constexpr qreal smallestValueScale = 0.7;

    // The value as drawn in a line `width` wide: at 24 px when it fits, else shrunk as far as
    // needed but not below 70 % of that, and cut with "…" when it still does not fit.
    struct FittedValue {
        QFont font;
        // The font's size in pixels.
        qreal pixels = valueSize;
        QString text;
    };
    static FittedValue fitValue(const QString& value, qreal width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FigureTile(Content content, bool blank, QWidget* parent);
    void updateLabel();

    Content m_content;
    bool m_blank;
};

// Rows of figure tiles, 12 apart each way, tiles of a row sharing its width evenly. Room is kept
// around them for the cards' shadows, which it paints beneath them.
class FigureTileGrid : public QWidget {
    Q_OBJECT
public:
    explicit FigureTileGrid(QWidget* parent = nullptr);

    // Adds a row below the others; the grid takes ownership of the tiles.
    void addRow(const std::vector<FigureTile*>& tiles);
    // Removes and deletes every row.
    void clear();
    std::vector<FigureTile*> tiles() const;

    static constexpr int spacing = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_rows;
};

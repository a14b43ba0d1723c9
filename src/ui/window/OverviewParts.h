#pragma once

#include "volumes/MountedVolume.h"

#include <QString>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

class AppState;
class QVBoxLayout;
class SectionHeader;
class UnarchivedRow;

// A block of the overview that holds drive cards or rows, placed by the overview. A tile's shadow
// reaches past its view into the gaps, so the block paints the shadows of its tiles beneath
// them, and repaints that area when a tile's shadow changes (hover).
class TileBlock : public QWidget {
    Q_OBJECT
public:
    explicit TileBlock(QWidget* parent = nullptr);

    // Follows the tile's shadow; the tile is (or becomes) a child of this block.
    void adopt(QWidget* tile);
    // The room kept around the block's contents for the shadows, and where its contents begin.
    static QMargins reach();
    static QPoint origin() { return {reach().left(), reach().top()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// What takes the drives' place while the archive is empty: the drive symbol, "No drives in your
// archive yet" and what to do, centred, 40 below the top.
class OverviewEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit OverviewEmptyState(QWidget* parent = nullptr);

    static QString title();
    static QString description();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Parts {
        QRectF symbol;
        QRectF title;
        QRectF description;
        int height = 0;
    };
    Parts partsFor(int width) const;
};

// The one line under the overview: its figures on the bar background, 12.5 medium with equal
// digits in the dim colour, centred, shrinking to 80 % before it is cut.
class SummaryLine : public QWidget {
    Q_OBJECT
public:
    explicit SummaryLine(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    // The share of its size the text is drawn at (1, down to 0.8).
    qreal textScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// The volumes connected but not in the archive: "Connected, not in your archive" over one row per
// volume, 10 apart, kept by volume UUID.
class UnarchivedBlock : public QWidget {
    Q_OBJECT
public:
    UnarchivedBlock(AppState& state, QWidget* parent = nullptr);

    // Shows these volumes in this order; rows of volumes that stay are kept.
    void setVolumes(const std::vector<MountedVolume>& volumes);
    std::vector<UnarchivedRow*> rows() const;
    SectionHeader* header() const { return m_header; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    AppState& m_state;
    QVBoxLayout* m_column;
    SectionHeader* m_header;
    std::vector<UnarchivedRow*> m_rows;
};

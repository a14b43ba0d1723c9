#pragma once

#include "ui/insights/FigureTile.h"
#include "ui/insights/StorageFigures.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class AppState;
class ChartHover;
class ShortenedLabel;
class QLabel;
class QScrollArea;
class SharedCopiesSection;
class SlicePopover;
class SpaceChart;
class StatsPopoverFrame;

// The statistics page: for the whole archive four figures, the space chart with its legend, one
// tile per file category and the items found on more than one drive; only a note while the archive
// has no drives. It starts the coordinator's analyses when their results are absent, at each
// showing and whenever they are reset while it is shown, and follows their results in place.
class StatsView final : public QWidget {
    Q_OBJECT
public:
    using Slice = StorageFigures::Slice;

    explicit StatsView(AppState& state, QWidget* parent = nullptr);
    ~StatsView() override;

    ChartHover& hover() const { return *m_hover; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* emptyState() const { return m_empty; }
    FigureTileGrid* figureGrid() const { return m_figureGrid; }
    FigureTileGrid* fileTypeGrid() const { return m_typeGrid; }
    QWidget* countingRow() const { return m_counting; }
    SpaceChart* chart() const { return m_chart; }
    QWidget* chartBox() const { return m_chartBox; }
    QWidget* legend() const { return m_legend; }
    // A legend row's title and its figure (the slice's bytes), in slice order.
    ShortenedLabel* legendTitle(std::size_t row) const { return m_legendRows.at(row).title; }
    ShortenedLabel* legendFigure(std::size_t row) const { return m_legendRows.at(row).bytes; }
    SharedCopiesSection* sharedCopies() const { return m_shared; }
    // The open popover and the frame it stands in; null while none is open.
    SlicePopover* popover() const;
    QWidget* popoverFrame() const;
    // Whether the popover stands on the chart's leading side (no room on its trailing side).
    bool popoverOnLeadingSide() const;

    // Tiles per row of the arrangement shown.
    int figureColumns() const { return m_figureColumns; }
    int fileTypeColumns() const { return m_typeColumns; }
    // The width the rows of tiles may take: the scroll area's, less the page's padding and the
    // vertical scroll bar whether or not it is shown.
    int availableWidth() const;

    // Tiles per row for `count` tiles of `tileWidth` in `width`: k = count, ⌈count/2⌉, ⌈count/3⌉,
    // 2 (below 1 counts 1), the first whose row fits, else the last. `extra` is the room the grid
    // keeps beside its rows.
    static int columnsFor(int count, int width, int tileWidth = int(FigureTile::minimumWidth), int extra = 0);

    // Puts the tiles into the grid in rows of `columns` (below 1 counts 1), the last row padded
    // with blank tiles.
    static void fillRows(FigureTileGrid* grid, const std::vector<FigureTile::Content>& contents, int columns);

    static constexpr int padding = 24;
    static constexpr int spacing = 30;
    static constexpr int emptyTop = 40;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPage();
    void refresh();
    void refreshFigures();
    void refreshLegend();
    void refreshFileTypes();
    void arrange();
    // columnsFor() at the page's width now.
    int columnsHere(int count) const;
    void loadIfNeeded();
    void duplicatesMayHaveGone();
    void fileTypesMayHaveGone();
    void showPopover();
    void placePopover();
    void dropFrame();

    AppState& m_state;
    ChartHover* m_hover;
    QScrollArea* m_scroll;
    QWidget* m_empty = nullptr;
    QWidget* m_content = nullptr;
    FigureTileGrid* m_figureGrid = nullptr;
    QWidget* m_chartBox = nullptr;
    SpaceChart* m_chart = nullptr;
    QWidget* m_legend = nullptr;
    struct LegendRow {
        QWidget* swatch;
        ShortenedLabel* title;
        ShortenedLabel* bytes;
        QLabel* share;
    };
    std::vector<LegendRow> m_legendRows;
    QWidget* m_fileTypes = nullptr;
    QWidget* m_counting = nullptr;
    FigureTileGrid* m_typeGrid = nullptr;
    SharedCopiesSection* m_shared = nullptr;

    std::vector<FigureTile::Content> m_figures;
    std::vector<FigureTile::Content> m_types;
    int m_figureColumns = 0;
    int m_typeColumns = 0;
    // The column's padding at its sides; the rows of tiles' shadow room makes up the rest.
    int m_sidePadding = padding;

    // The coordinator's analysis generation at which the page last asked for each analysis. A
    // reset raises the generation: an analysis absent under a newer one was emptied (maybe
    // while its load ran, which the emptying drops) and is asked for again, once.
    std::optional<uint64_t> m_duplicatesAsked;
    std::optional<uint64_t> m_fileTypesAsked;

    QPointer<StatsPopoverFrame> m_frame;
};

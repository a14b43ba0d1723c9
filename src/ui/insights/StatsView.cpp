/*
 * Builds the statistics page and keeps it in step with the application state: figure tiles, the
 * space chart with its legend, file type tiles and a section on shared copies. Signals from the
 * state lead to the refresh methods, which rewrite existing widgets where they can and rebuild
 * tile rows where the number of tiles or columns changed. Analyses are asked for when the page is
 * shown, and again after a reset while it is visible. The hover controller says which slice has a
 * popover; showPopover creates or drops its frame, and the event filter reports back the pointer,
 * Escape and presses elsewhere.
 */
#include "ui/insights/StatsView.h"

#include "catalog/CountForm.h"
#include "catalog/Drive.h"
#include "catalog/Saturating.h"
#include "catalog/SizeFormat.h"
#include "core/AppState.h"
#include "ui/insights/ChartHover.h"
#include "ui/insights/SharedCopiesSection.h"
#include "ui/insights/SlicePopover.h"
#include "ui/insights/SpaceChart.h"
#include "ui/insights/StatsPopoverFrame.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/ShortenedLabel.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/ScrollIndicators.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/Tile.h"
#include "ui/kit/WheelRubberBand.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int statsTileSpacing = FigureTileGrid::spacing;
constexpr int statsChartGap = 40;
constexpr int statsLegendSpacing = 12;
constexpr int statsLegendRowSpacing = 10;
constexpr int statsSwatchSide = 12;
constexpr int statsShareWidth = 52;
constexpr int statsEmptyGlyph = 44;
constexpr qreal statsSmallestFigure = 0.7;

// The palette is changed on a copy and set back, so the label's other colours stay as they are.
void statsTint(QLabel* label, const ThemeColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour.resolve(label));
    label->setPalette(palette);
}

// Made without a parent; the layout it is added to gives it one. Plain text keeps a value from
// being read as markup.
QLabel* statsLabel(qreal pixels, QFont::Weight weight, const ThemeColor& colour,
                   Theme::Digits digits = Theme::Digits::proportional)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(pixels, weight, digits));
    statsTint(label, colour);
    return label;
}

// A glyph in the secondary colour, drawn for the screen it is on.
class StatsGlyph final : public QWidget {
public:
    StatsGlyph(QString name, int side) : m_name(std::move(name)) { setFixedSize(side, side); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Glyphs::paint(painter, QRectF(rect()), m_name, ThemeColors::current().dim.resolve(this), QFont::Medium);
    }

private:
    QString m_name;
};

// A legend swatch: a small rounded square in the slice's display colour.
class StatsSwatch final : public QWidget {
public:
    StatsSwatch() { setFixedSize(statsSwatchSide, statsSwatchSide); }
    void setColour(const QColor& colour)
    {
        m_colour = colour;
        // paintEvent reads the colour only when it runs, so a new one needs a repaint to be seen.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    QColor m_colour;
};

// The chart's box: the faint panel behind the chart and its legend.
class StatsChartBox final : public QWidget {
public:
    StatsChartBox() { setObjectName(QStringLiteral("chartBox")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintPanelBackground(painter, QRectF(rect()), false, appearanceOf(this));
    }
};

// A hairline in the separator colour.
class StatsRule final : public QWidget {
public:
    StatsRule() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ThemeColors::current().line.resolve(this));
    }
};

QString statsCategorySymbol(FileCategory category)
{
    switch (category.value()) {
    case FileCategory::images:
        return QStringLiteral("photo");
    case FileCategory::videos:
        return QStringLiteral("film");
    case FileCategory::audio:
        return QStringLiteral("waveform");
    case FileCategory::documents:
        return QStringLiteral("doc.text");
    case FileCategory::archives:
        return QStringLiteral("archivebox");
    // Leaves the switch for the return below, which also serves as the answer for a value with no
    // case of its own.
    case FileCategory::other:
        break;
    }
    return QStringLiteral("questionmark.folder");
}

} // namespace

StatsView::StatsView(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_hover(new ChartHover(state.scheduler(), this))
    , m_scroll(new QScrollArea)
{
    setObjectName(QStringLiteral("statsView"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    m_scroll->setObjectName(QStringLiteral("statsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollIndicators::keep(m_scroll);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_scroll);

    // Has to come before the connections and the first refresh, which write into the widgets made
    // here. The controller already exists by then, as the chart takes a reference to it.
    buildPage();
    new WheelRubberBand(m_scroll);

    connect(&m_state, &AppState::drivesChanged, this, &StatsView::refresh);
    // A connected drive's volume may stand in for figures its record lacks.
    connect(&m_state, &AppState::mountedChanged, this, [this] {
        refreshFigures();
        refreshLegend();
    });
    // The duplicates feed a figure tile as well as the slices, so the page is brought up to date
    // first; only then is it checked whether the value has gone and must be asked for again.
    connect(&m_state, &AppState::duplicatesChanged, this, [this] {
        refresh();
        duplicatesMayHaveGone();
    });
    // duplicatesMayHaveGone gives up while a load is still flagged as running; the change of that
    // flag is its second chance.
    connect(&m_state, &AppState::duplicatesLoadingChanged, this, &StatsView::duplicatesMayHaveGone);
    connect(&m_state, &AppState::fileTypesChanged, this, [this] {
        refreshFileTypes();
        fileTypesMayHaveGone();
    });
    connect(m_hover, &ChartHover::shownChanged, this, &StatsView::showPopover);
    // The popover is a child of this view and not of the scrolled page, so it doesn't move along
    // by itself.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &StatsView::placePopover);
    refresh();
}

StatsView::~StatsView()
{
    // The popover goes first, unwatched: its rows may still be reporting to the controller.
    qApp->removeEventFilter(this);
    dropFrame();
}

void StatsView::buildPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("statsPage"));
    page->setAutoFillBackground(false);
    // The rows of tiles keep room around them for the cards' shadows: the page's padding and the
    // spacing of the parts are measured to the cards, so that room comes out of them.
    const QMargins shadow = FigureTileGrid().layout()->contentsMargins();
    // Were the padding 24 and the shadow room 10, the column would keep 14 at its sides: the cards
    // then start at 14 + 10 = 24, and parts without shadows get the missing 10 back as `inset`. A
    // shadow wider than the padding leaves 0.
    const int sides = std::max(0, padding - std::max(shadow.left(), shadow.right()));
    const int inset = padding - sides;
    const int top = std::max(0, padding - shadow.top());
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(sides, top, sides, padding);
    column->setSpacing(0);
    m_sidePadding = sides;
    // `part` standing `inset` in from the column's sides.
    const auto insetPart = [inset](QWidget* part) {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(inset, 0, inset, 0);
        row->addWidget(part);
        return holder;
    };

    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("statsEmpty"));
    auto* emptyColumn = new QVBoxLayout(m_empty);
    // `padding - top` gives back the shadow room that was taken out of the column's top margin, as
    // there are no cards here.
    emptyColumn->setContentsMargins(inset, padding - top + emptyTop, inset, 0);
    emptyColumn->setSpacing(12);
    emptyColumn->addWidget(new StatsGlyph(QStringLiteral("chart.pie"), statsEmptyGlyph), 0, Qt::AlignHCenter);
    QLabel* emptyTitle = statsLabel(17, QFont::Bold, ThemeColors::current().text);
    emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle->setText(tr("No drives in your archive yet"));
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyTitle->setWordWrap(true);
    emptyColumn->addWidget(emptyTitle);
    column->addWidget(m_empty);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("statsContent"));
    auto* parts = new QVBoxLayout(m_content);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(0);

    m_figureGrid = new FigureTileGrid;
    m_figureGrid->setObjectName(QStringLiteral("figureRow"));
    parts->addWidget(m_figureGrid);

    m_chartBox = new StatsChartBox;
    auto* box = new QHBoxLayout(m_chartBox);
    box->setContentsMargins(padding, padding, padding, padding);
    box->setSpacing(statsChartGap);
    m_chart = new SpaceChart(*m_hover);
    box->addWidget(m_chart, 0, Qt::AlignVCenter);
    m_legend = new QWidget;
    m_legend->setObjectName(QStringLiteral("legend"));
    // The legend only tells; pointing at it does nothing.
    m_legend->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* legend = new QVBoxLayout(m_legend);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(statsLegendSpacing);
    // The rows are made once, and refreshLegend only fills them, matching row to slice by
    // position.
    for (int i = 0; i < 4; ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(statsLegendRowSpacing);
        // In a narrow window the title gives way first, down to its first word and "…"; only then
        // the figure shrinks, and is cut last.
        auto* title = new ShortenedLabel;
        title->setFont(Theme::font(13, QFont::Medium));
        title->setKeepsFirstWord(true);
        statsTint(title, ThemeColors::current().text);
        auto* bytes = new ShortenedLabel;
        bytes->setFont(Theme::font(13, QFont::DemiBold, Theme::Digits::equal));
        bytes->setSmallestScale(statsSmallestFigure);
        bytes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        statsTint(bytes, ThemeColors::current().text);
        // Within the loop this name hides the column layout `parts`, which gets its widgets again
        // after it.
        LegendRow parts{new StatsSwatch, title, bytes,
                        statsLabel(11, QFont::Normal, ThemeColors::current().dim, Theme::Digits::equal)};
        parts.share->setFixedWidth(statsShareWidth);
        parts.share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(parts.swatch);
        row->addWidget(parts.title, 1);
        // The row's own spacing still applies between title and figure, so only the 6 missing to
        // 16 are added.
        row->addSpacing(16 - statsLegendRowSpacing);
        row->addWidget(parts.bytes);
        row->addWidget(parts.share);
        legend->addLayout(row);
        m_legendRows.push_back(parts);
    }
    legend->addWidget(new StatsRule);
    QLabel* note = statsLabel(10.5, QFont::Normal, ThemeColors::current().dim);
    note->setObjectName(QStringLiteral("legendNote"));
    note->setWordWrap(true);
    note->setText(tr("Duplicates: files with the same name and size, found more than once. Trash, hidden & system: "
                     "space the drives report as used that isn't taken by indexed files. Point at a part of the chart "
                     "for details."));
    legend->addWidget(note);
    box->addWidget(m_legend, 1, Qt::AlignVCenter);
    // The tiles above already end with room for their shadow, so that much is taken off the gap;
    // the one below the box does the same for the next tiles' upper shadow.
    parts->addSpacing(std::max(0, spacing - shadow.bottom()));
    parts->addWidget(insetPart(m_chartBox));
    parts->addSpacing(std::max(0, spacing - shadow.top()));

    m_fileTypes = new QWidget;
    m_fileTypes->setObjectName(QStringLiteral("fileTypes"));
    auto* types = new QVBoxLayout(m_fileTypes);
    types->setContentsMargins(0, 0, 0, 0);
    types->setSpacing(14);
    m_counting = new QWidget;
    m_counting->setObjectName(QStringLiteral("countingRow"));
    auto* counting = new QHBoxLayout(m_counting);
    // The same room as the tiles keep for their shadows, so the text starts where the first card
    // will stand once the counting is done.
    counting->setContentsMargins(inset, shadow.top(), inset, shadow.bottom());
    counting->setSpacing(6);
    counting->addWidget(new Spinner(12));
    QLabel* countingText = statsLabel(11, QFont::Normal, ThemeColors::current().dim);
    countingText->setText(tr("Counting files…"));
    counting->addWidget(countingText);
    counting->addStretch(1);
    types->addWidget(m_counting);
    m_typeGrid = new FigureTileGrid;
    m_typeGrid->setObjectName(QStringLiteral("fileTypeTiles"));
    types->addWidget(m_typeGrid);
    parts->addWidget(m_fileTypes);

    parts->addSpacing(std::max(0, spacing - shadow.bottom()));
    m_shared = new SharedCopiesSection(m_state);
    parts->addWidget(insetPart(m_shared));

    column->addWidget(m_content);
    column->addStretch(1);
    // Handed over last, with its layout complete; from here the scroll area owns the page and,
    // being resizable, fits it to the viewport.
    m_scroll->setWidget(page);
}

// Null while no frame is up. The pointer is good only until the next popover replaces this one, so
// it shouldn't be kept.
SlicePopover* StatsView::popover() const
{
    return m_frame ? m_frame->popover() : nullptr;
}

QWidget* StatsView::popoverFrame() const
{
    return m_frame;
}

bool StatsView::popoverOnLeadingSide() const
{
    return m_frame && m_frame->onLeadingSide();
}

// Switches between the empty page and the content, then refreshes all three parts even when there
// are no drives, so that nothing old is left for when the content comes back.
void StatsView::refresh()
{
    const bool empty = m_state.drives().empty();
    m_empty->setVisible(empty);
    m_content->setVisible(!empty);
    refreshFigures();
    refreshLegend();
    refreshFileTypes();
}

// Sums up the drives and rewrites the four figures. They are kept in m_figures, so arrange can lay
// them out in another number of columns without working them out again. While the duplicates are
// unknown their tile shows "…" and a waiting text.
void StatsView::refreshFigures()
{
    const std::vector<Drive>& drives = m_state.drives();
    int64_t connected = 0;
    int64_t scanned = 0;
    int64_t files = 0;
    int64_t folders = 0;
    for (const Drive& drive : drives) {
        connected += m_state.mounted().contains(drive.volumeUUID) ? 1 : 0;
        scanned += drive.lastScanAt ? 1 : 0;
        files = Saturating::add(files, drive.fileCount);
        folders = Saturating::add(folders, drive.folderCount);
    }
    const QLocale locale;
    const StorageFigures::LiveSpace live = StorageFigures::liveSpaceOf(m_state);
    const int64_t capacity = StorageFigures::totalCapacity(drives, live);
    const std::optional<DuplicateSummary>& duplicates = m_state.duplicates();
    m_figures = {
        {QStringLiteral("externaldrive"), tr("Drives"), locale.toString(qint64(drives.size())),
         tr("%1 connected · %2 scanned").arg(connected).arg(scanned), std::nullopt},
        {QStringLiteral("internaldrive"), tr("Total capacity"), SizeFormat::short_(capacity, 2),
         Drive::usageText(StorageFigures::indexedBytes(drives, live), capacity, 2), std::nullopt},
        {QStringLiteral("doc.on.doc"), tr("Files indexed"), countNumber(files),
         tr("%1 folders").arg(countNumber(folders)), std::nullopt},
        {QStringLiteral("square.on.square"), tr("Duplicates"),
         duplicates ? SizeFormat::short_(duplicates->bytes, 2) : QStringLiteral("…"),
         duplicates ? tr("%1 extra copies").arg(countNumber(duplicates->copies)) : tr("Looking for duplicates…"),
         std::nullopt},
    };
    const std::vector<FigureTile*> tiles = m_figureGrid->tiles();
    // Rewriting the tiles in place spares a rebuild of the rows. Comparing the plain number works
    // because four figures stand in rows of 4 or 2, which need no blank tiles.
    if (m_figureColumns > 0 && tiles.size() == m_figures.size()) {
        for (size_t i = 0; i < tiles.size(); ++i)
            tiles[i]->setContent(m_figures[i]);
    } else {
        // The number of columns is stored as it is used; arrange compares with it to see whether
        // the rows still suit the width.
        fillRows(m_figureGrid, m_figures, m_figureColumns = columnsHere(int(m_figures.size())));
    }
}

// Chart and legend are filled from the same slices, so colours, titles and order agree between
// them. The loop stops at the shorter of rows and slices.
void StatsView::refreshLegend()
{
    const StorageFigures::LiveSpace live = StorageFigures::liveSpaceOf(m_state);
    const std::vector<Slice> slices = StorageFigures::slices(m_state.drives(), live, m_state.duplicates());
    const int64_t capacity = StorageFigures::totalCapacity(m_state.drives(), live);
    m_chart->setFigures(slices, capacity);
    for (size_t i = 0; i < m_legendRows.size() && i < slices.size(); ++i) {
        const LegendRow& row = m_legendRows[i];
        // The cast holds because buildPage puts nothing but a StatsSwatch into this field.
        static_cast<StatsSwatch*>(row.swatch)->setColour(StorageFigures::displayColour(slices[i], palette()));
        row.title->setText(slices[i].title);
        row.bytes->setText(SizeFormat::short_(slices[i].bytes, 2));
        // The share is worked out from the total capacity, whereas the ring divides its turn by
        // the sum of the slices.
        row.share->setText(StorageFigures::shareText(slices[i].bytes, capacity));
    }
}

// No value means still counting, which is not the same as an empty list: only the first shows the
// spinner row, and it leaves the old tiles hidden and unchanged.
void StatsView::refreshFileTypes()
{
    const std::optional<std::vector<FileTypeTotal>>& totals = m_state.fileTypes();
    m_counting->setVisible(!totals);
    m_typeGrid->setVisible(bool(totals));
    if (!totals) {
        return;
    }
    int64_t sum = 0;
    for (const FileTypeTotal& total : *totals)
        sum = Saturating::add(sum, total.bytes);
    // At least 1, so that types which are all empty get a share of 0 instead of a division by
    // zero. 25 bytes out of 100 give 0.25.
    const double denominator = double(std::max<int64_t>(sum, 1));
    m_types.clear();
    for (const FileTypeTotal& total : *totals)
        m_types.push_back({statsCategorySymbol(total.category), total.category.displayName(),
                           countNumber(total.count), SizeFormat::short_(total.bytes, 2),
                           double(total.bytes) / denominator});
    const std::vector<FigureTile*> tiles = m_typeGrid->tiles();
    // The last row may be padded with blank tiles, so only the others are counted and compared
    // with the new types.
    size_t filled = 0;
    for (const FigureTile* tile : tiles)
        filled += tile->isBlank() ? 0 : 1;
    if (m_typeColumns > 0 && filled == m_types.size()) {
        // A separate index, since a blank tile is passed over without using up a type.
        size_t i = 0;
        for (FigureTile* tile : tiles) {
            if (!tile->isBlank())
                tile->setContent(m_types[i++]);
        }
    } else {
        fillRows(m_typeGrid, m_types, m_typeColumns = columnsHere(int(m_types.size())));
    }
}

// Takes the first arrangement that fits: one row, then two, then three, then two columns. With
// tiles of 150 and a spacing of 10, six tiles need 950 in one row and 470 in two, so a width of
// 700 gives 3 columns. If none fits, the last one tried comes back although it is too wide.
int StatsView::columnsFor(int count, int width, int tileWidth, int extra)
{
    const int arrangements[] = {count, (count + 1) / 2, (count + 2) / 3, 2};
    int columns = 1;
    for (const int k : arrangements) {
        columns = std::max(k, 1);
        if (columns * tileWidth + (columns - 1) * statsTileSpacing + extra <= width)
            return columns;
    }
    return columns;
}

int StatsView::availableWidth() const
{
    // Measured as if the bar were there: else its arrival would narrow the page and its leaving
    // widen it, back and forth.
    const int bar = m_scroll->verticalScrollBar()->isVisible()
        ? 0
        : m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll->verticalScrollBar());
    return m_scroll->viewport()->width() - bar - 2 * padding;
}

// Replaces all rows of the grid with new tiles. The last row is filled up with blanks so that
// every row has the same number and the columns line up: five contents in 3 columns make a row of
// three and one of two plus a blank.
void StatsView::fillRows(FigureTileGrid* grid, const std::vector<FigureTile::Content>& contents, int columns)
{
    grid->clear();
    const size_t k = size_t(std::max(columns, 1));
    for (size_t at = 0; at < contents.size(); at += k) {
        std::vector<FigureTile*> row;
        for (size_t i = at; i < at + k; ++i)
            row.push_back(i < contents.size() ? new FigureTile(contents[i]) : FigureTile::blank());
        grid->addRow(row);
    }
}

int StatsView::columnsHere(int count) const
{
    // The grids keep room for the cards' shadows beside their rows.
    const QMargins margins = m_figureGrid->layout()->contentsMargins();
    // availableWidth takes off the full padding, but the column keeps only m_sidePadding at its
    // sides; the difference is added back here and spent on the grid's shadow margins, which are
    // passed as extra. Both grids are of the same class, so the first one's margins serve for
    // either.
    const int width = availableWidth() + 2 * (padding - m_sidePadding);
    return columnsFor(count, width, int(FigureTile::minimumWidth), margins.left() + margins.right());
}

// Rebuilds rows only when the number of columns really changes. This runs at each step of a
// resize, where new tiles every time would be wasted work.
void StatsView::arrange()
{
    const int figures = columnsHere(int(m_figures.size()));
    if (figures != m_figureColumns)
        fillRows(m_figureGrid, m_figures, m_figureColumns = figures);
    // Without totals there are no type tiles to lay out; refreshFileTypes picks the columns when
    // the totals arrive.
    if (m_state.fileTypes()) {
        const int types = columnsHere(int(m_types.size()));
        if (types != m_typeColumns)
            fillRows(m_typeGrid, m_types, m_typeColumns = types);
    }
}

void StatsView::loadIfNeeded()
{
    if (!m_state.duplicates()) {
        // Noted before the load starts, so a signal raised from within it finds this generation
        // already asked for and doesn't ask twice.
        m_duplicatesAsked = m_state.analysisGeneration();
        m_state.loadDuplicates();
    }
    if (!m_state.fileTypes()) {
        m_fileTypesAsked = m_state.analysisGeneration();
        m_state.loadFileTypes();
    }
}

void StatsView::duplicatesMayHaveGone()
{
    // The signal also comes for an unchanged value: only a reset asks again.
    const uint64_t generation = m_state.analysisGeneration();
    // Nothing to do when the value is there, when this generation has been asked for already, or
    // when the page is hidden: in that case the next showEvent asks.
    if (m_state.duplicates() || !isVisible() || m_duplicatesAsked == generation)
        return;
    // The emptying clears the running load's flag after the value: asked once that is done.
    if (m_state.duplicatesLoading())
        return;
    m_duplicatesAsked = generation;
    m_state.loadDuplicates();
}

void StatsView::fileTypesMayHaveGone()
{
    const uint64_t generation = m_state.analysisGeneration();
    // The same conditions as for the duplicates: one request for each generation, and none while
    // the page can't be seen.
    if (m_state.fileTypes() || !isVisible() || m_fileTypesAsked == generation)
        return;
    m_fileTypesAsked = generation;
    m_state.loadFileTypes();
}

void StatsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window returns; only a
    // show made by the application starts the analyses. The columns are checked either way.
    if (!event->spontaneous())
        loadIfNeeded();
    arrange();
}

void StatsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Closed through the controller and not by dropping the frame here, so its idea of the shown
    // slice and the frame on screen stay together.
    m_hover->closePopover();
}

void StatsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
    placePopover();
}

// Brings the frame in line with the controller's shown slice: none removes it, the same one leaves
// it alone, another one replaces it. The application-wide event filter is there just as long as a
// frame is, so it is removed with the last frame and installed with the first.
void StatsView::showPopover()
{
    const std::optional<QString>& shown = m_hover->shownSlice();
    if (!shown) {
        if (m_frame) {
            qApp->removeEventFilter(this);
            dropFrame();
        }
        return;
    }
    // A signal for the slice already on show must not rebuild its popover under the pointer.
    if (m_frame && m_frame->popover()->sliceId() == *shown)
        return;
    const StorageFigures::LiveSpace live = StorageFigures::liveSpaceOf(m_state);
    const std::vector<Slice> slices = StorageFigures::slices(m_state.drives(), live, m_state.duplicates());
    const auto slice = std::find_if(slices.begin(), slices.end(), [&](const Slice& s) { return s.id == *shown; });
    if (slice == slices.end())
        return;
    // Stays empty while the duplicates are unknown, so the popover can tell that from a count of
    // 0.
    std::optional<int64_t> copies;
    if (m_state.duplicates())
        copies = m_state.duplicates()->copies;
    auto* popover = new SlicePopover(m_state, *slice, StorageFigures::totalCapacity(m_state.drives(), live),
                                     StorageFigures::displayColour(*slice, palette()), copies);
    // When one popover replaces another the filter is already installed and stays.
    if (m_frame)
        dropFrame();
    else
        qApp->installEventFilter(this);
    m_frame = new StatsPopoverFrame(popover, this);
    m_frame->installEventFilter(this);
    // Placed before it is shown, so it doesn't appear in the corner first and then jump.
    placePopover();
    m_frame->show();
    m_frame->raise();
}

void StatsView::dropFrame()
{
    // Unwatched before it hides: a Leave of the old frame is not the pointer leaving the new one.
    StatsPopoverFrame* frame = m_frame;
    // Cleared before the frame hides, so that events raised by the hiding find no popover in
    // eventFilter.
    m_frame = nullptr;
    if (!frame)
        return;
    frame->removeEventFilter(this);
    frame->hide();
    // Deleted later, because this can run while an event of one of the popover's own widgets is
    // still being handled, such as the Escape key caught in eventFilter.
    frame->deleteLater();
}

void StatsView::placePopover()
{
    if (!m_frame)
        return;
    // Mapped into this view's coordinates, the ones the frame is placed in, so the scroll position
    // is already part of it. The target is the whole chart, not the single slice.
    const QRect chart(m_chart->mapTo(this, QPoint(0, 0)), m_chart->size());
    m_frame->place(chart);
}

// Watches the frame for the pointer entering and leaving, and the whole application for Escape and
// mouse presses while a popover is up. Only Escape is swallowed; all other events go on to where
// they were headed.
bool StatsView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_frame && watched == m_frame.data()) {
        if (event->type() == QEvent::Enter)
            m_hover->popoverHover(true);
        else if (event->type() == QEvent::Leave)
            m_hover->popoverHover(false);
        return false;
    }
    if (!m_frame)
        return false;
    // The filter sees objects that aren't widgets too, so the type is checked before the cast.
    // Keys pressed in another window, such as a dialog, are left to it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window()) {
        m_hover->closePopover();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // Judged by where the press lands, not by which widget gets it: an ignored press travels
        // on to the parents. Presses on the chart are the chart's: a tap on another slice moves
        // the pin.
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const bool onPopover = m_frame->rect().contains(m_frame->mapFromGlobal(at));
        const bool onChart = m_chart->rect().contains(m_chart->mapFromGlobal(at));
        if (!onPopover && !onChart)
            m_hover->closePopover();
    }
    // The press itself goes on, so a click on a control elsewhere closes the popover and still
    // reaches that control.
    return false;
}

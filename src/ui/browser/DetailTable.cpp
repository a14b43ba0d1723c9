/*
 * Shows the browser's current folder as a table and keeps the selection in step both ways: the
 * user's changes go to the browser through selectionChanged, and the browser's come back through
 * showBrowserSelection, with m_syncing stopping the echo. Thumbnails are asked for only for the
 * rows on screen, once a single-shot timer has run out after scrolling, resizing or a new listing.
 * Zoom passes through setScale, which keeps the row height, the cells' fonts and the date columns
 * in agreement. Opening, the entry menu and copying a path work on entries taken from the model or
 * the browser.
 */
#include "ui/browser/DetailTable.h"

#include "catalog/Saturating.h"
#include "core/AppState.h"
#include "ui/browser/DetailCells.h"
#include "ui/browser/DetailTableModel.h"
#include "ui/browser/DriveBrowser.h"
#include "ui/browser/FileThumb.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ScrollIndicators.h"
#include "ui/kit/SortHeader.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

// The delegate is built from *m_thumbs, so m_thumbs has to be declared before m_cells: members are
// initialised in order of declaration, not in the order of this list.
DetailTable::DetailTable(AppState& state, DriveBrowser& browser, QWidget* parent)
    : QTableView(parent)
    , m_state(state)
    , m_browser(browser)
    , m_model(new DetailTableModel(browser, this))
    , m_thumbs(new FileThumb(state, this))
    , m_cells(new DetailCells(browser, *m_thumbs, this))
{
    setObjectName(QStringLiteral("detailTable"));
    setModel(m_model);
    setItemDelegate(m_cells);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    ScrollIndicators::keep(this);

    verticalHeader()->hide();
    // One height for every row: the view never measures a row, however many there are.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lifts the style's own minimum, so the row height setScale works out can also be a small one.
    verticalHeader()->setMinimumSectionSize(1);

    // The header is replaced before anything is set on it or connected to it; settings made on the
    // earlier one would be lost.
    setHorizontalHeader(new SortHeader(this));
    QHeaderView* header = horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setMinimumSectionSize(20);
    for (int column = 0; column < 5; ++column)
        header->resizeSection(column, DetailTableModel::widths(DetailTableModel::columnAt(column)).ideal);
    // Resizing from inside the handler emits the signal again, but then with the minimum itself,
    // which is not below it, so it ends there. With a minimum of 80, a drag to 50 comes back to
    // 80.
    connect(header, &QHeaderView::sectionResized, this, [header](int column, int, int width) {
        const int minimum = DetailTableModel::widths(DetailTableModel::columnAt(column)).minimum;
        if (width < minimum)
            header->resizeSection(column, minimum);
    });
    // The initial order shows its mark; enabling sorting then asks for the order already held.
    const BrowserSortKey first = browser.sortOrder().front();
    header->setSortIndicator(static_cast<int>(first.column), first.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    setSortingEnabled(true);

    // Every start begins the interval anew, so during steady scrolling no request goes out until
    // the bar has rested for scrollPauseMs.
    m_pause.setSingleShot(true);
    m_pause.setInterval(scrollPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &DetailTable::requestThumbnails);
    // The overload without arguments is picked on purpose: start(int) would take the scroll
    // position as the interval.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, &m_pause, qOverload<>(&QTimer::start));
    connect(m_thumbs, &FileThumb::arrived, this, &DetailTable::repaintEntry);
    connect(m_thumbs, &FileThumb::thumbnailsChanged, this, [this] {
        viewport()->update();
        m_pause.start();
    });

    connect(&browser, &DriveBrowser::itemsChanged, this, &DetailTable::itemsChanged);
    connect(&browser, &DriveBrowser::selectionSet, this, [this] { showBrowserSelection(true); });
    connect(&browser, &DriveBrowser::driveChanged, this, &DetailTable::updateSizeDivisor);
    connect(&state, &AppState::mountedChanged, this, &DetailTable::updateSizeDivisor);
    connect(&browser, &DriveBrowser::sortOrderChanged, this, [this] {
        const BrowserSortKey key = m_browser.sortOrder().front();
        // With sorting enabled, a changed indicator makes the view ask for a sort. Blocking the
        // header keeps an order that came from the browser from being sent back as a new request.
        const QSignalBlocker quiet(horizontalHeader());
        horizontalHeader()->setSortIndicator(static_cast<int>(key.column),
                                             key.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    // The connections above report later changes only, so the first state is filled in by hand.
    updateSizeDivisor();
    setScale(1.0);
    itemsChanged();
}

DetailTable::~DetailTable() = default;

void DetailTable::setScale(double scale)
{
    m_scale = scale;
    m_cells->setScale(scale);
    setFont(Theme::font(13 * scale));
    // The titles stay as they are, as the widths do.
    horizontalHeader()->setFont(Theme::font(13));
    // The row height is rounded to whole pixels: at a scale of 1.1, 26.4 becomes 26.
    verticalHeader()->setDefaultSectionSize(static_cast<int>(std::lround(24 * scale)));
    // The widest date of the locale in the cells' font, with the cell's padding on both sides and
    // a pixel to spare for rounding: a time never loses its end, at any zoom.
    const qreal widest = m_model->widestDateWidth(QFontMetricsF(Theme::font(13 * scale)));
    // A widest date of 130.2 gives 131 + 12 + 1 = 144 pixels, unless the column's ideal width is
    // larger.
    m_dateWidth = std::max(DetailTableModel::widths(BrowserColumn::created).ideal,
                           static_cast<int>(std::ceil(widest)) + 2 * DetailCells::padding + 1);
    m_cells->setDateWidth(m_dateWidth);
    // This also replaces a width the user dragged a date column to, on each change of zoom.
    for (const BrowserColumn column : {BrowserColumn::created, BrowserColumn::modified})
        horizontalHeader()->resizeSection(static_cast<int>(column), m_dateWidth);
    viewport()->update();
}

void DetailTable::updateSizeDivisor()
{
    // The bars measure against the capacity the drive's header shows, or the index's total where
    // that is larger (a catalog edited by hand). A figure that is no figure takes no part; with
    // neither known there is no scale, and the bars stay empty.
    const Drive& drive = m_browser.drive();
    const Drive::Usage usage = drive.usage(m_state.liveSpace(drive));
    int64_t divisor = 1;
    // The larger known figure wins: a capacity of 500 and a total of 620 give 620. Starting from 1
    // keeps a known scale from being zero.
    for (const int64_t figure : {usage.capacity, drive.totalSize}) {
        if (Saturating::isFigure(figure))
            divisor = std::max(divisor, figure);
    }
    const bool scaled = Saturating::isFigure(usage.capacity) || Saturating::isFigure(drive.totalSize);
    m_cells->setSizeDivisor(scaled ? divisor : Saturating::unknown);
    viewport()->update();
}

void DetailTable::itemsChanged()
{
    // The model has been reset: another folder or another order.
    m_thumbs->clear();
    // A model reset drops the view's selection, so it is built again from the ids the browser
    // holds.
    showBrowserSelection(false);
    m_pause.start();
}

void DetailTable::showBrowserSelection(bool scroll)
{
    const QSignalBlocker quiet(this);
    // The blocker silences only the table's own signals; the selection model still calls
    // selectionChanged. This flag makes that return early, so a half-applied selection is not
    // written back to the browser.
    m_syncing = true;
    QItemSelection rows;
    std::vector<int> listed;
    // Ids without a row in the present listing are skipped.
    for (const int64_t id : m_browser.selection()) {
        if (const std::optional<int> row = m_browser.row(id))
            listed.push_back(*row);
    }
    // The browser's order is kept in `listed`, because its first row becomes the current one; the
    // sorted copy only serves to find runs.
    std::vector<int> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    // Runs of neighbouring rows as one range each: a large selection stays cheap.
    for (std::size_t i = 0; i < sorted.size();) {
        // Rows 3, 4, 5 and 9 become two ranges, 3 to 5 and 9 alone.
        std::size_t j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1)
            ++j;
        // The range spans all columns, since a row counts as selected only when its whole width
        // is.
        rows.select(m_model->index(sorted[i], 0), m_model->index(sorted[j], m_model->columnCount() - 1));
        i = j + 1;
    }
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    if (!listed.empty()) {
        const QModelIndex current = m_model->index(listed.front(), 0);
        // NoUpdate moves the current index alone; the selection just made stays as it is.
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        if (scroll)
            scrollTo(current);
    } else if (scroll) {
        // Nothing of the selection is listed here, so the old current row is dropped too and the
        // table returns to its top.
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        scrollToTop();
    }
    m_syncing = false;
}

void DetailTable::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (m_syncing)
        return;
    // The browser gets the current row first, then the rest from top to bottom: rows 2, 5 and 7
    // with 5 current are sent as 5, 2, 7. A current row that is not selected, as after a
    // Ctrl-click that deselects it, is not sent.
    std::vector<int64_t> ids;
    const QModelIndex current = currentIndex();
    const QModelIndexList chosen = selectionModel()->selectedRows();
    // The current row first: single actions apply to it.
    if (current.isValid() && selectionModel()->isRowSelected(current.row()))
        ids.push_back(m_model->entryAt(current.row()).id);
    std::vector<int> others;
    for (const QModelIndex& index : chosen) {
        if (!current.isValid() || index.row() != current.row())
            others.push_back(index.row());
    }
    // selectedRows promises no order, so the rows are sorted to follow the display.
    std::sort(others.begin(), others.end());
    for (const int row : others)
        ids.push_back(m_model->entryAt(row).id);
    m_browser.setSelection(std::move(ids));
}

std::set<int64_t> DetailTable::idsOnScreen() const
{
    std::set<int64_t> ids;
    const int rows = m_model->rowCount();
    if (rows == 0)
        return ids;
    // rowAt gives -1 where no row lies. At the top that means there is nothing to report; at the
    // bottom it means the rows end before the viewport does, so the last row is taken: 8 rows in a
    // space for 20 give 0 to 7.
    int first = rowAt(0);
    int last = rowAt(viewport()->height() - 1);
    if (first < 0)
        return ids;
    if (last < 0)
        last = rows - 1;
    for (int row = first; row <= last; ++row)
        ids.insert(m_model->entryAt(row).id);
    return ids;
}

void DetailTable::requestThumbnails()
{
    m_thumbs->request(idsOnScreen());
}

void DetailTable::repaintEntry(int64_t id)
{
    // A picture can arrive after its entry has left the listing; then there is no row and nothing
    // to repaint. Otherwise only the first column's cell is redrawn.
    if (const std::optional<int> row = m_browser.row(id))
        viewport()->update(visualRect(m_model->index(*row, 0)));
}

void DetailTable::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // A taller viewport can uncover rows whose thumbnails were not requested yet.
    m_pause.start();
}

void DetailTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Opening is ours alone: never through `activated`, which a style may fire on a single click.
    const QModelIndex index = indexAt(event->position().toPoint());
    // The base class is not called on any path, so a double click with another button or on empty
    // space ends here.
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        event->accept();
        return;
    }
    event->accept();
    m_browser.open(m_model->entryAt(index.row()));
}

void DetailTable::keyPressEvent(QKeyEvent* event)
{
    // The Enter key of the number pad carries KeypadModifier, which is masked out so that both
    // keys open the entry. With Ctrl, Shift or Alt held the key goes on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        const QModelIndex current = currentIndex();
        if (current.isValid())
            m_browser.open(m_model->entryAt(current.row()));
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DetailTable::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    // The row under the pointer only decides whether there is a menu; what it acts on is the
    // browser's selection, which the right button's press has already updated through
    // selectionChanged.
    std::unique_ptr<QMenu> menu = entryMenu(m_browser.selection());
    if (!menu)
        return;
    // popup returns at once, so a menu still held by the unique_ptr would be destroyed while
    // opening. Ownership passes to WA_DeleteOnClose instead.
    QMenu* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    m_shownMenu = shown;
    shown->popup(event->globalPos());
}

std::unique_ptr<QMenu> DetailTable::entryMenu(const std::vector<int64_t>& ids)
{
    // The menu is for exactly one entry: an empty or multiple selection gives null, as does an id
    // the browser no longer finds.
    if (ids.size() != 1)
        return nullptr;
    const std::optional<Entry> entry = m_browser.entry(ids.front());
    if (!entry)
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("entryMenu"));
    // The actions run later, when the browser may be gone, so they hold a guarded pointer and
    // their own copies of the entry and the URL.
    QPointer<DriveBrowser> browser(&m_browser);
    if (entry->isDir) {
        menu->addAction(tr("Open"), this, [browser, e = *entry] {
            if (browser)
                browser->open(e);
        });
    }
    // Taken when the menu is built: only a connected drive offers it.
    if (const std::optional<std::string> url = m_browser.liveURL(*entry)) {
        menu->addAction(tr("Show in File Manager"), this, [browser, url = *url] {
            if (browser)
                browser->showInFileManager(url);
        });
    }
    // Only the id is kept, and copyPath looks the entry up again when triggered; if it has gone by
    // then, the clipboard stays untouched.
    QAction* copy = menu->addAction(tr("Copy Path"), this, [this, id = entry->id] { copyPath(id); });
    copy->setEnabled(m_browser.copyPathText(*entry).has_value());
    return menu;
}

void DetailTable::copyPath(int64_t id)
{
    const std::optional<Entry> entry = m_browser.entry(id);
    if (!entry)
        return;
    const std::optional<std::string> path = m_browser.copyPathBytes(*entry);
    if (!path)
        return;
    // The text for where text is pasted; a file URI made from the path's bytes for file
    // managers and terminals, so a name that is not UTF-8 still names the file.
    auto* data = new QMimeData;
    data->setText(QString::fromUtf8(*path));
    const QByteArray bytes = QByteArray::fromStdString(*path);
    data->setData(QStringLiteral("text/uri-list"), "file://" + bytes.toPercentEncoding("/") + "\r\n");
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

/*
 * Shows one folder's listing and fetches its pictures after a pause. display() passes the
 * browser's state to the model and the row delegate, while a press goes the other way: ColumnList
 * reports a row number, and the column emits the entry found there. Scrolling, a new listing and
 * changed thumbnails all start the same m_pause timer, whose timeout hands the ids on screen to
 * FileThumb. A picture that arrives repaints the viewport.
 */
#include "ui/browser/FolderColumn.h"

#include "ui/browser/ColumnModel.h"
#include "ui/browser/FileThumb.h"
#include "ui/browser/FinderRow.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ScrollIndicators.h"
#include "ui/kit/ThemeColors.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

ColumnList::ColumnList(QWidget* parent)
    : QListView(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
    setDragEnabled(false);
    // The rows' own menu is none, and no menu of a view around the columns comes up over them.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The rows' padding above and below.
    setViewportMargins(0, 4, 0, 4);
    ScrollIndicators::keep(this);
}

// QListView's own handler is not called, so a press changes neither selection nor current item,
// and accepting it keeps it from going on to the parent. Other buttons and presses below the last
// row are swallowed without a signal.
void ColumnList::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        emit rowPressed(index.row());
}

void ColumnList::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void ColumnList::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

// The first press of a double click has already emitted rowPressed; the second comes here instead
// of to mousePressEvent and adds nothing.
void ColumnList::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void ColumnList::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}

FolderColumn::FolderColumn(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_list(new ColumnList(this))
    , m_model(new ColumnModel(this))
    , m_thumbs(new FileThumb(state, this))
    , m_rows(new FinderRow(*m_thumbs, this))
    , m_empty(new QLabel(tr("Empty folder"), this))
{
    setObjectName(QStringLiteral("folderColumn"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_rows);
    m_empty->setObjectName(QStringLiteral("emptyFolder"));
    m_empty->setFont(Theme::font(12));
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The label lies over the list, outside the layout, so it has to let the mouse through.
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    // On the strip's base colour a label would take the text role; the caption is secondary.
    m_empty->setForegroundRole(QPalette::WindowText);
    m_empty->hide();

    // The line along the trailing edge is painted by the column itself.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 1, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list);

    m_pause.setSingleShot(true);
    m_pause.setInterval(scrollPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &FolderColumn::requestThumbnails);
    // Starting a running timer begins its interval again: scroll steps at 0, 50 and 100 ms lead to
    // one request, about 120 ms after the last.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, &m_pause, qOverload<>(&QTimer::start));
    connect(m_thumbs, &FileThumb::arrived, this, [this](int64_t) { m_list->viewport()->update(); });
    connect(m_thumbs, &FileThumb::thumbnailsChanged, this, [this] {
        // The repaint lets the rows on screen note what they miss at the new version; the request
        // after the pause works only from such notes.
        m_list->viewport()->update();
        m_pause.start();
    });
    connect(m_list, &ColumnList::rowPressed, this, [this](int row) {
        if (row < m_model->rowCount())
            emit entryPressed(m_model->entryAt(row));
    });
    recolour();
}

FolderColumn::~FolderColumn() = default;

int FolderColumn::widthFor(double scale)
{
    return static_cast<int>(std::lround(240 * scale));
}

void FolderColumn::display(const Drive& drive, const Shown& shown, double scale)
{
    // m_scale begins at 0, so the first call with a real scale also sets the width and the rows'
    // font.
    if (scale != m_scale) {
        m_scale = scale;
        setFixedWidth(widthFor(scale));
        m_rows->setScale(scale);
        // Uniform rows: a new height only comes through a new layout of the items.
        m_list->doItemsLayout();
    }
    if (shown.folderId != m_folderId) {
        m_folderId = shown.folderId;
        m_thumbs->clear();
    }
    m_rows->setDrive(drive);
    m_rows->setMarks(shown.selected, shown.active);
    m_rows->setFolderNames(shown.folderNames);
    // Has to be compared before setListing() replaces the model's listing.
    const bool newListing = shown.listing != m_model->listing();
    m_model->setListing(shown.listing);
    m_empty->setVisible(shown.listing && shown.listing->size() == 0);
    // At scale 1 the label is 239 wide, leaving the last pixel to the line, and starts 16 down:
    // the list's upper margin of 4 and 12 more.
    m_empty->setGeometry(0, 4 + 12, widthFor(scale) - 1, m_empty->sizeHint().height());
    if (newListing) {
        // This drops the noted misses too; the repaint below makes new ones for the request after
        // the pause.
        m_thumbs->clear();
        m_pause.start();
    }
    // The delegate's setters tell the view nothing, so a change of selection or active column
    // shows only through this repaint.
    m_list->viewport()->update();
}

std::set<int64_t> FolderColumn::idsOnScreen() const
{
    std::set<int64_t> ids;
    const int rows = m_model->rowCount();
    if (rows == 0)
        return ids;
    // Probes the top and bottom pixel of the viewport, so rows cut by an edge count. With rows of
    // 22 and a height of 400, unscrolled, that is rows 0 to 18; if the listing ends higher up, the
    // bottom probe finds nothing and the last row closes the range.
    const QModelIndex first = m_list->indexAt(QPoint(4, 0));
    const QModelIndex last = m_list->indexAt(QPoint(4, m_list->viewport()->height() - 1));
    if (!first.isValid())
        return ids;
    const int end = last.isValid() ? last.row() : rows - 1;
    for (int row = first.row(); row <= end; ++row)
        ids.insert(m_model->entryAt(row).id);
    return ids;
}

void FolderColumn::requestThumbnails()
{
    m_thumbs->request(idsOnScreen());
}

void FolderColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), ThemeColors::current().line.resolve(this));
}

void FolderColumn::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        recolour();
}

// The label's colour is set by hand, so it must be set again when the palette or style changes.
// Only the label's palette is touched, so this does not bring changeEvent() back on the column.
void FolderColumn::recolour()
{
    QPalette colours = m_empty->palette();
    colours.setColor(QPalette::WindowText, ThemeColors::current().dim.resolve(this));
    m_empty->setPalette(colours);
}

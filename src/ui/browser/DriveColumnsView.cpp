/*
 * Keeps a row of folder columns and a trailing information column in step with the browsing state
 * held by ColumnsState. Changes of path, listing, drive, mount state or scale end in showColumns,
 * which adds or deletes columns to match the state, refills them and has place set their geometry
 * by hand, since the row has no layout. Only a path change also scrolls, after showColumns,
 * because the scroll sums count the columns just made. Clicks and keys go the other way: they call
 * into ColumnsState, whose signals bring the view up to date.
 */
#include "ui/browser/DriveColumnsView.h"

#include "core/AppState.h"
#include "ui/browser/ColumnsState.h"
#include "ui/browser/DriveBrowser.h"
#include "ui/browser/FileInfoColumn.h"
#include "ui/browser/FolderColumn.h"
#include "ui/browser/QuickLook.h"
#include "ui/kit/ArrowKeys.h"
#include "ui/kit/Motion.h"
#include "ui/kit/ScrollIndicators.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

DriveColumnsView::DriveColumnsView(AppState& state, DriveBrowser& browser, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_browser(browser)
    , m_columns(new ColumnsState(state, browser.drive(), this))
    , m_strip(new QScrollArea(this))
    , m_row(new QWidget)
    , m_info(new FileInfoColumn(state, m_row))
    , m_keys(new ArrowKeys(this, ArrowKeys::Role::inner, false))
    , m_scroll(new AnimatedReal(0, this))
    , m_scale(browser.scale())
{
    setObjectName(QStringLiteral("driveColumns"));
    // The folders are read as the browser reads its own.
    m_columns->setLister(browser.lister());
    m_strip->setObjectName(QStringLiteral("columnStrip"));
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setWidgetResizable(false);
    m_strip->setWidget(m_row);
    m_strip->setBackgroundRole(QPalette::Base);
    m_strip->viewport()->setBackgroundRole(QPalette::Base);
    m_row->setBackgroundRole(QPalette::Base);
    m_row->setAutoFillBackground(true);
    ScrollIndicators::keep(m_strip);
    // The columns take their height from the viewport, so a resize of it has to reach eventFilter
    // and lay them out again.
    m_strip->viewport()->installEventFilter(this);
    m_info->setObjectName(QStringLiteral("col-info"));
    m_info->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_strip);

    m_keys->setHandler([this](ArrowKeys::Key key, ArrowKeys&) { return m_columns->handleKey(key); });
    m_columns->setQuickLook(browser.quickLook());
    connect(m_columns, &ColumnsState::leftEdge, this, [this] {
        if (QuickLook* quickLook = m_browser.quickLook())
            quickLook->closePanel();
        if (ArrowKeys* sidebar = ArrowKeys::sidebarHook())
            sidebar->focus(true);
    });
    connect(m_columns, &ColumnsState::pathChanged, this, [this] {
        showColumns();
        scrollToTarget();
    });
    connect(m_columns, &ColumnsState::listingChanged, this, &DriveColumnsView::showColumns);
    connect(&browser, &DriveBrowser::driveChanged, this, [this] {
        // ColumnsState holds the drive that showColumns reads back, so it must have the new one
        // first.
        m_columns->setDrive(m_browser.drive());
        showColumns();
    });
    connect(&state, &AppState::mountedChanged, this, &DriveColumnsView::showColumns);
    connect(m_scroll, &AnimatedReal::changed, this,
            [this] { m_strip->horizontalScrollBar()->setValue(static_cast<int>(std::lround(m_scroll->value()))); });
    showColumns();
}

DriveColumnsView::~DriveColumnsView() = default;

std::vector<FolderColumn*> DriveColumnsView::folderColumns() const
{
    return m_folders;
}

FileInfoColumn* DriveColumnsView::infoColumn() const
{
    // Visibility is asked relative to the row, so the answer is right even while the view itself
    // is not on screen, when isVisible would be false.
    return m_info->isVisibleTo(m_row) ? m_info : nullptr;
}

void DriveColumnsView::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    showColumns();
}

void DriveColumnsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_restored)
        return;
    // The browse spot is restored at the first show only; hiding and showing again keeps the
    // current state. The flag is set before the call, so a show arriving meanwhile cannot start a
    // second restore.
    m_restored = true;
    (void)m_columns->restoreBrowseSpot();
}

void DriveColumnsView::showColumns()
{
    const std::optional<Drive>& drive = m_columns->drive();
    const std::vector<int64_t> folders = m_columns->columnFolders();
    const std::vector<Entry>& path = m_columns->path();
    // Columns are added and removed only at the right-hand end, so a column keeps its index for
    // life. The click handler below captures that index and relies on this.
    while (m_folders.size() > folders.size()) {
        delete m_folders.back();
        m_folders.pop_back();
    }
    while (m_folders.size() < folders.size()) {
        auto* column = new FolderColumn(m_state, m_row);
        const std::size_t index = m_folders.size();
        column->setObjectName(QStringLiteral("col-%1").arg(index + 1));
        connect(column, &FolderColumn::entryPressed, this, [this, index](const Entry& entry) {
            m_columns->select(entry, index);
        });
        column->show();
        m_folders.push_back(column);
    }
    for (std::size_t i = 0; i < folders.size(); ++i) {
        FolderColumn::Shown shown;
        shown.folderId = folders[i];
        shown.listing = m_columns->listing(folders[i]);
        if (i < path.size())
            shown.selected = path[i].id;
        // The active column is the one holding the path's last entry. With columns root, A, B and
        // the path A, B, column 1 is active with B selected, while column 2 has no selection; an
        // empty path leaves no column active.
        shown.active = !path.empty() && i + 1 == path.size();
        // Column i gets the names of the i path entries leading to it: none for the root, A and B
        // for column 2.
        for (std::size_t k = 0; k < i && k < path.size(); ++k)
            shown.folderNames.push_back(path[k].name);
        m_folders[i]->display(*drive, shown, m_scale);
    }
    if (drive && m_columns->showsInfo()) {
        m_info->display(*drive, path);
        m_info->setVisible(true);
    } else {
        m_info->hide();
    }
    place();
}

void DriveColumnsView::place()
{
    const int columnWidth = FolderColumn::widthFor(m_scale);
    const int height = m_strip->viewport()->height();
    int x = 0;
    for (FolderColumn* column : m_folders) {
        column->setGeometry(x, 0, columnWidth, height);
        x += columnWidth;
    }
    if (m_info->isVisibleTo(m_row)) {
        m_info->setGeometry(x, 0, FileInfoColumn::widthFor(m_scale), height);
        x += FileInfoColumn::widthFor(m_scale);
    }
    // The row is never narrower than the viewport, so its background also fills the space right of
    // the last column.
    m_row->resize(std::max(x, m_strip->viewport()->width()), height);
}

void DriveColumnsView::scrollToTarget()
{
    const int target = m_columns->scrollTarget();
    const int columnWidth = FolderColumn::widthFor(m_scale);
    const int trailing = target == ColumnsState::infoColumn
        ? int(m_folders.size()) * columnWidth + FileInfoColumn::widthFor(m_scale)
        : (target + 1) * columnWidth;
    QScrollBar* bar = m_strip->horizontalScrollBar();
    // With columns 200 wide and a viewport of 500, target 2 has its trailing edge at 600 and
    // scrolls to 100; target 0 would give -300 and is held at 0.
    const int value = std::clamp(trailing - m_strip->viewport()->width(), 0, bar->maximum());
    // From where the strip stands now, which a person may have scrolled meanwhile.
    m_scroll->moveTo(bar->value(), std::nullopt);
    m_scroll->moveTo(value, Motion::reduceMotion() ? std::nullopt : std::optional(Theme::easeOut(0.15)));
}

bool DriveColumnsView::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is only observed: the base filter returns false, so the viewport still gets the
    // event.
    if (watched == m_strip->viewport() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

/*
 * Lays out one drive's page and keeps it in step with the DriveBrowser that it creates and owns.
 * The body stacks three pages: the placeholder, the column browser's slot and the browse pane,
 * which stacks the table and the gallery in turn. User actions go to the browser object or the
 * settings, and the widgets follow the signals those send back. Page choice, drive facts, counts
 * and zoom each have a refresh method that reads the current state anew, so it can be called
 * repeatedly.
 */
#include "ui/browser/DriveBrowserView.h"

#include "catalog/CountForm.h"
#include "catalog/IsolatedName.h"
#include "catalog/SizeFormat.h"
#include "core/AppState.h"
#include "platform/Settings.h"
#include "ui/browser/BrowserKeys.h"
#include "ui/browser/DetailTable.h"
#include "ui/browser/DriveBackButton.h"
#include "ui/browser/DriveBrowser.h"
#include "ui/browser/DriveColumnsView.h"
#include "ui/browser/DriveHeader.h"
#include "ui/browser/GalleryView.h"
#include "ui/browser/PathBar.h"
#include "ui/browser/QuickLook.h"
#include "ui/insights/DriveStorageBar.h"
#include "ui/kit/CommandScrollZoom.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/ThemeColors.h"
#include "ui/window/DriveControlsBinder.h"
#include "ui/window/ScanControls.h"
#include "ui/window/ScanStatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// A strip filled with one of the theme's colours.
class BrowserStrip : public QWidget {
public:
    BrowserStrip(ThemeColor colour, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_colour(colour)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Resolved at each paint rather than once at construction, so a strip follows a switch
        // between light and dark without being listed for recolour().
        painter.fillRect(rect(), m_colour.resolve(this));
    }

private:
    ThemeColor m_colour;
};

QWidget* hairline(QWidget* parent)
{
    auto* line = new BrowserStrip(ThemeColors::current().line, parent);
    line->setFixedHeight(1);
    return line;
}


} // namespace

// Builds the widgets, then connects the signals, then fills in the first state. The initializers
// run in the order of the declarations in the class, which matters here: m_header needs
// m_headerSlot as its parent. m_body starts without a parent and gets one when it is added to the
// outer layout.
DriveBrowserView::DriveBrowserView(AppState& state, const Drive& drive, QuickLook* quickLook, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_browser(new DriveBrowser(state, drive, this))
    , m_headerSlot(new QWidget(this))
    , m_header(new DriveHeader(state, drive, m_headerSlot))
    , m_storageSlot(new QWidget(this))
    , m_body(new QStackedLayout)
{
    m_browser->setQuickLook(quickLook);
    setObjectName(QStringLiteral("driveBrowser"));

    m_headerSlot->setObjectName(QStringLiteral("driveHeaderSlot"));
    auto* headerLayout = new QVBoxLayout(m_headerSlot);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(m_header);
    m_storageSlot->setObjectName(QStringLiteral("storageBarSlot"));
    m_storageBar = new DriveStorageBar(state, drive, m_storageSlot);
    auto* storageLayout = new QVBoxLayout(m_storageSlot);
    storageLayout->setContentsMargins(0, 0, 0, 0);
    storageLayout->addWidget(m_storageBar);
    // Before the slot is shown for a first scan, so the bar's first load sees that scan.
    connect(m_browser, &DriveBrowser::driveChanged, m_storageBar,
            [this] { m_storageBar->setDrive(m_browser->drive()); });
    // The header's back button reaches 20 px into the margin in front of the drive's icon, so
    // the icon lines up with what lies below.
    auto* headerRow = new QHBoxLayout;
    // With a reach of 20 the row starts at 24 - 20 = 4, the button covers 4 to 24, and the
    // header's content begins at 24 like the storage row below.
    headerRow->setContentsMargins(24 - int(DriveBackButton::leadingReach), 0, 0, 0);
    headerRow->addWidget(m_headerSlot);
    auto* storageRow = new QHBoxLayout;
    storageRow->setContentsMargins(24, 0, 0, 0);
    storageRow->addWidget(m_storageSlot);
    auto* headerBlock = new QVBoxLayout;
    headerBlock->setContentsMargins(0, 14, 24, 14);
    headerBlock->setSpacing(14);
    headerBlock->addLayout(headerRow);
    headerBlock->addLayout(storageRow);

    m_body->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(headerBlock);
    layout->addLayout(m_body, 1);

    m_placeholder = makePlaceholder();
    // Stays empty until showLayout() puts a column browser into the slot's layout.
    m_columnsSlot = new QWidget(this);
    m_columnsSlot->setObjectName(QStringLiteral("columnsSlot"));
    auto* columnsLayout = new QVBoxLayout(m_columnsSlot);
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    m_browsePane = makeBrowsePane();
    m_body->addWidget(m_placeholder);
    m_body->addWidget(m_columnsSlot);
    m_body->addWidget(m_browsePane);

    // The step only moves the setting; the widgets take the new scale when valueChanged comes back
    // with scaleKey, the same way as for a zoom changed elsewhere.
    m_zoom = new CommandScrollZoom(this, [this](double step) { m_browser->zoom(step); });
    m_keyHandler = new BrowserKeys(*m_browser, this);
    m_keys = new ArrowKeys(this, ArrowKeys::Role::content, true);
    m_keys->setHandler([this](ArrowKeys::Key key, ArrowKeys& hook) { return m_keyHandler->handleKey(key, hook); });
    auto* back = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), this);
    // The shortcut works only while the focus is in this view or one of its children, so it takes
    // no keys from the rest of the window.
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, m_browser, &DriveBrowser::goUp);

    connect(&state.settings(), &Settings::valueChanged, this, [this](const QString& key) {
        if (key == DriveBrowser::layoutKey)
            showLayout();
        else if (key == DriveBrowser::scaleKey)
            followZoom();
    });
    // Mounting or unmounting changes only the facts, such as the offline label and the
    // placeholder's text; the page shown depends on the drive's record and the layout setting.
    connect(&state, &AppState::mountedChanged, this, &DriveBrowserView::showFacts);
    // A new record can bring the first root entry, which moves the body from the placeholder to a
    // layout, so the page is chosen again as well.
    connect(m_browser, &DriveBrowser::driveChanged, this, [this] {
        showFacts();
        showLayout();
    });
    // The status line mixes the open folder's own figures with the number of listed rows, so it
    // has to follow both signals.
    connect(m_browser, &DriveBrowser::pathChanged, this, &DriveBrowserView::showCounts);
    connect(m_browser, &DriveBrowser::itemsChanged, this, &DriveBrowserView::showCounts);

    // Needs both panes built, since they register the texts and symbols to be coloured; until this
    // call the symbol labels have no picture.
    recolour();
    showFacts();
    showLayout();
    // Comes last, so that the signals of the first load find every page and connection in place.
    m_browser->appearLoad();
}

// Returns a label without a picture; recolour() draws it. The label is kept as a plain pointer, so
// it must live as long as the view.
QLabel* DriveBrowserView::glyphLabel(const QString& glyph, qreal size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    m_glyphs.push_back({label, glyph, size});
    return label;
}

// Text takes the colour through its palette, but a symbol is a finished image and has to be drawn
// again from its stored name and size.
void DriveBrowserView::recolour()
{
    const QColor dim = ThemeColors::current().dim.resolve(this);
    for (QLabel* text : m_dimTexts) {
        QPalette colours = text->palette();
        colours.setColor(QPalette::WindowText, dim);
        text->setPalette(colours);
    }
    for (const GlyphLabel& g : m_glyphs)
        g.label->setPixmap(QPixmap::fromImage(Glyphs::image(g.glyph, g.size, devicePixelRatioF(), dim)));
}

void DriveBrowserView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Light and dark switch at run time: the colours set by hand follow.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        recolour();
}

DriveBrowserView::~DriveBrowserView() = default;

// Builds the page for a drive without a root entry. The description stays empty here, because
// showFacts() words it by whether the drive is connected.
QWidget* DriveBrowserView::makePlaceholder()
{
    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("notScannedPlaceholder"));
    auto* glyph = glyphLabel(QStringLiteral("doc.text.magnifyingglass"), 40, pane);
    glyph->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(tr("Not scanned yet"), pane);
    title->setObjectName(QStringLiteral("placeholderTitle"));
    title->setFont(Theme::font(17, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    m_description = new QLabel(pane);
    m_description->setObjectName(QStringLiteral("placeholderDescription"));
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setFont(Theme::font(13));
    m_description->setFixedWidth(420);
    m_dimTexts.push_back(m_description);
    m_scanControls = new ScanControls(pane);
    // The id is read once, which is enough because setDrive() only ever takes a new record of the
    // same drive.
    new ScanControlsBinder(m_state, m_scanControls, m_browser->drive().id);

    auto* column = new QVBoxLayout(pane);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(m_description, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    column->addWidget(m_scanControls, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return pane;
}

// Builds the table and the gallery together and keeps both for the view's lifetime, unlike the
// column browser, so switching between them only changes the current widget of m_content.
QWidget* DriveBrowserView::makeBrowsePane()
{
    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("browsePane"));
    m_pathBar = new PathBar(*m_browser, pane);
    m_table = new DetailTable(m_state, *m_browser, pane);
    // Starts the table at the stored zoom, so the first followZoom() has nothing to change.
    m_table->setScale(m_browser->scale());
    m_gallerySlot = new QWidget(pane);
    m_gallerySlot->setObjectName(QStringLiteral("gallerySlot"));
    m_gallery = new GalleryView(m_state, *m_browser, m_gallerySlot);
    auto* galleryLayout = new QVBoxLayout(m_gallerySlot);
    galleryLayout->setContentsMargins(0, 0, 0, 0);
    galleryLayout->addWidget(m_gallery);
    m_content = new QStackedLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->addWidget(m_table);
    m_content->addWidget(m_gallerySlot);
    m_tasks = new ScanStatusBar(m_state, 4, pane);

    auto* status = new BrowserStrip(ThemeColors::current().panel, pane);
    status->setObjectName(QStringLiteral("statusLine"));
    const QFont small = Theme::font(10, QFont::Normal, Theme::Digits::equal);
    m_counts = new QLabel(status);
    m_counts->setObjectName(QStringLiteral("counts"));
    m_counts->setFont(small);
    m_dimTexts.push_back(m_counts);
    // One widget holds the symbol and the text, so showFacts() shows or hides both at once.
    m_offline = new QWidget(status);
    m_offline->setObjectName(QStringLiteral("offlineLabel"));
    auto* offlineText = new QLabel(tr("Offline — showing the archived index"), m_offline);
    offlineText->setFont(small);
    m_dimTexts.push_back(offlineText);
    auto* offlineRow = new QHBoxLayout(m_offline);
    offlineRow->setContentsMargins(0, 0, 0, 0);
    offlineRow->setSpacing(4);
    offlineRow->addWidget(glyphLabel(QStringLiteral("archivebox"), 10, m_offline));
    offlineRow->addWidget(offlineText);
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(14, 6, 14, 6);
    statusRow->addWidget(m_counts);
    statusRow->addStretch(1);
    statusRow->addWidget(m_offline);

    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_pathBar);
    column->addWidget(hairline(pane));
    column->addLayout(m_content, 1);
    column->addWidget(m_tasks);
    column->addWidget(hairline(pane));
    column->addWidget(status);
    return pane;
}

// Only passes the record on; the widgets are refreshed through driveChanged, so an equal record
// causes no work.
void DriveBrowserView::setDrive(const Drive& drive)
{
    m_browser->setDrive(drive);
}

// Chooses the page from the root entry first and the setting second. Without a root entry,
// "columns" still gives the placeholder and no column browser is made. Any value other than
// "columns" or "gallery" ends at the table.
void DriveBrowserView::showLayout()
{
    const QString layout = m_state.settings().text(DriveBrowser::layoutKey, QStringLiteral("detail"));
    const bool columns = m_browser->drive().rootId && layout == QLatin1String("columns");
    if (columns && !m_columnsView) {
        m_columnsView = new DriveColumnsView(m_state, *m_browser, m_columnsSlot);
        m_columnsSlot->layout()->addWidget(m_columnsView);
    } else if (!columns && m_columnsView) {
        // The column browser's state ends with the layout: showing it again starts afresh.
        delete m_columnsView;
        // followZoom() and columnsView() rely on this being null while no column browser exists.
        // Deleting the widget has already taken it out of the slot's layout.
        m_columnsView = nullptr;
    }
    if (!m_browser->drive().rootId)
        m_body->setCurrentWidget(m_placeholder);
    else if (columns)
        m_body->setCurrentWidget(m_columnsSlot);
    else
        m_body->setCurrentWidget(m_browsePane);
    // Set even while another page covers the browse pane; with "columns" the table becomes current
    // behind it.
    m_content->setCurrentWidget(layout == QLatin1String("gallery") ? m_gallerySlot : static_cast<QWidget*>(m_table));
    // Must follow the page changes, because it tests which widgets are current. If the zoom went
    // from 1.0 to 1.2 behind the gallery, the table is still at 1.0 and takes 1.2 here when it
    // returns.
    followZoom();
}

void DriveBrowserView::followZoom()
{
    const double scale = m_browser->scale();
    // The table takes a new zoom only while it is shown: behind the gallery, its new fonts and
    // row height for a big folder would only make the gallery's zoom frame late. It catches up
    // when it comes back.
    if (m_body->currentWidget() == m_browsePane && m_content->currentWidget() == m_table && m_table->scale() != scale)
        m_table->setScale(scale);
    if (m_columnsView)
        m_columnsView->setScale(scale);
}

// Refreshes what depends on the drive's record and its connection. The storage bar goes by the
// last scan's date, whereas showLayout() goes by the root entry, so the two are decided
// separately.
void DriveBrowserView::showFacts()
{
    const Drive& drive = m_browser->drive();
    m_header->setDrive(drive);
    m_storageSlot->setVisible(drive.lastScanAt.has_value());
    const bool connected = m_browser->isConnected();
    m_description->setText(connected ? tr("Scan this drive to build its offline index. Only names, sizes, dates and "
                                          "types are read — nothing on the drive is changed.")
                                     : tr("Connect this drive, then scan it to build its offline index."));
    m_offline->setVisible(!connected);
    showCounts();
}

// Writes the status line for the open folder, which is the last entry of the path. An empty path
// has no last entry, so the text is cleared and the method returns before back() is called.
void DriveBrowserView::showCounts()
{
    const std::vector<Entry>& path = m_browser->path();
    if (path.empty()) {
        m_counts->clear();
        return;
    }
    // The two counts have different sources: the first is the number of listed rows, the second is
    // stored in the folder's entry. Three rows in a folder whose entry counts 120 files read "3
    // items", the size, then "120 files in this folder".
    const Entry& folder = path.back();
    // Each count takes its own word's form.
    m_counts->setText(countedText("DriveBrowserView", m_browser->itemCount(), "%1 item", "%1 items")
                      + QStringLiteral(" · ") + SizeFormat::byteCount(folder.size) + QStringLiteral(" · ")
                      + countedText("DriveBrowserView", folder.itemCount, "%1 file in this folder",
                                    "%1 files in this folder"));
}

// Qt also sends this event when the window system hides the window, for example on minimizing, and
// the preview closes then too. Without a preview set, nothing more happens.
void DriveBrowserView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (QuickLook* quickLook = m_browser->quickLook())
        quickLook->closePanel();
}

// Fills the whole area behind the children, so margins and widgets that paint no background of
// their own show the theme's colour, resolved anew at each paint.
void DriveBrowserView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeColors::current().bg.resolve(this));
}

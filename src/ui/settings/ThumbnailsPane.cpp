/*
 * Lets a person choose how thumbnails are made and stored, and shows the space they take. A change
 * goes from a control through its handler into Settings or AppState, and the show… methods bring
 * stored values and figures back into the controls. Figures arrive by a loop of their own: refresh
 * asks, startMeasure runs a worker on the task board, and applyFigures stores the result and
 * redraws what depends on it. Drive rows are built by followDrives when the set or order of
 * scanned drives changes, and merely filled in by showDriveRows otherwise. Text, rows and delete
 * buttons all draw on the same m_figures, so they change together once a measure is applied.
 */
#include "ui/settings/ThumbnailsPane.h"

#include "catalog/IsolatedName.h"
#include "core/AppState.h"
#include "core/TaskBoard.h"
#include "platform/Settings.h"
#include "platform/ShowInFileManager.h"
#include "thumbnails/ThumbnailLibrary.h"
#include "thumbnails/ThumbnailSettings.h"
#include "ui/kit/AlertDialog.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GlassTextPicker.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/RefusedFolderNote.h"
#include "ui/settings/SettingsBox.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsText.h"
#include "ui/kit/ShortenedLabel.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <set>

namespace {

const QString enabledKey = QStringLiteral("thumbsEnabled");
const QString sizeKey = QStringLiteral("thumbsSize");
const QString photosKey = QStringLiteral("thumbsPhotos");
const QString rawKey = QStringLiteral("thumbsRaw");
const QString videosKey = QStringLiteral("thumbsVideos");
const QString limitKey = QStringLiteral("thumbsLimitGB");
const QString locationKey = QStringLiteral("thumbsLocation");

// Raised before it is read, so the first pane gets key 1 and the second 2.
std::atomic<int64_t> lastPaneKey{0};

// The trash glyph in the dim colour, and paler while the button is disabled.
QIcon trashIcon(const QPalette& palette)
{
    QIcon icon;
    const QColor dim = ThemeColors::current().dim.resolve(palette);
    QColor faint = dim;
    faint.setAlphaF(0.4);
    // One pixmap for each of two pixel ratios, so the icon has a fitting one on ordinary and on
    // double-density screens.
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(QPixmap::fromImage(Glyphs::image(QStringLiteral("trash"), 14, ratio, dim)), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(Glyphs::image(QStringLiteral("trash"), 14, ratio, faint)), QIcon::Disabled);
    }
    return icon;
}

// A drive's store name: its file name without ".thumbs", as the store files are keyed.
std::string storeName(const std::string& volumeUUID)
{
    const std::string file = ThumbnailLibrary::storeFileName(volumeUUID);
    // Cuts by length, so the name must end in the suffix. The result has to equal the key measure
    // gives the same store, or showDriveRows finds no size for the drive.
    return file.substr(0, file.size() - std::string_view(".thumbs").size());
}

// Switch rows whose writes go straight to their key and restart the jobs.
struct Switch {
    SettingsToggle* toggle;
    const QString* key;
};

} // namespace

// Members are initialised in the order the header declares them: m_sizeRow takes m_size and
// m_locationRow takes m_change, so those two must stay declared before the rows. The body first
// shows the stored values, then connects the handlers, then lays out the boxes, and builds the
// drive rows last.
ThumbnailsPane::ThumbnailsPane(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_measure(&ThumbnailUsage::measure)
    , m_taskKey(++lastPaneKey)
    , m_enabled(new SettingsToggle(tr("Create Thumbnails")))
    , m_size(new GlassTextPicker({{QStringLiteral("s"), QStringLiteral("S")},
                                  {QStringLiteral("m"), QStringLiteral("M")},
                                  {QStringLiteral("l"), QStringLiteral("L")}}))
    , m_sizeRow(new SettingsRow(tr("Size"), QString(), m_size))
    , m_photos(new SettingsToggle(tr("Photos (JPEG, PNG, TIFF, HEIC, PSD …)")))
    , m_raw(new SettingsToggle(tr("Camera RAW")))
    , m_videos(new SettingsToggle(tr("Videos (first frame, also ProRes)")))
    , m_change(new QPushButton(tr("Change")))
    , m_chooseFolder(nullptr)
    , m_showFolder(nullptr)
    , m_useDefault(nullptr)
    , m_locationRow(new SettingsRow(tr("Location"), QString(), m_change))
    , m_limit(new QComboBox)
    , m_bar(new ThumbnailUsageBar)
    , m_usageText(SettingsText::label(QString(), Theme::font(11, QFont::Normal, Theme::Digits::equal)))
    , m_refusedNote(nullptr)
    , m_column(new QVBoxLayout(this))
    , m_deleteAll(new QPushButton(tr("Delete All Thumbnails…")))
{
    setObjectName(QStringLiteral("thumbnailsPane"));
    Settings& settings = m_state.settings();
    const ThumbnailSettings thumbs(settings);

    // The values as stored, shown without reporting anything back.
    m_enabled->setOn(thumbs.enabled());
    m_photos->setOn(settings.boolean(photosKey, true));
    m_raw->setOn(settings.boolean(rawKey, true));
    m_videos->setOn(settings.boolean(videosKey, true));
    m_size->setObjectName(QStringLiteral("thumbnailSize"));
    m_size->setAccessibleName(tr("Size"));
    showSize();

    auto* menu = new QMenu(m_change);
    m_chooseFolder = menu->addAction(tr("Choose Folder…"));
    m_showFolder = menu->addAction(tr("Show in File Manager"));
    menu->addSeparator();
    m_useDefault = menu->addAction(tr("Use Default Location"));
    m_change->setObjectName(QStringLiteral("changeLocation"));
    // A push button opens its menu on a press and keeps the menu's arrow beside its title.
    m_change->setMenu(menu);
    // A path keeps its start and its last folders when it must shorten.
    m_locationRow->detail()->setElideMode(Qt::ElideMiddle);
    // No measure has come back yet, so this shows the folder as chosen; applyFigures calls it
    // again with the folder found in use.
    showLocation();

    m_limit->setObjectName(QStringLiteral("thumbnailLimit"));
    m_limit->setAccessibleName(tr("Maximum Size"));
    m_limit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const double gigabytes : limitChoices)
        m_limit->addItem(QString::number(gigabytes) + QStringLiteral(" GB"), gigabytes);
    showLimit();

    m_usageText->setObjectName(QStringLiteral("thumbnailUsage"));
    showUsage();

    // A person's change only: the controls report nothing when set from here, and each handler
    // compares with what is stored, since the settings also announce values written unchanged.
    for (const Switch& s : {Switch{m_enabled, &enabledKey}, Switch{m_photos, &photosKey}, Switch{m_raw, &rawKey},
                            Switch{m_videos, &videosKey}}) {
        // The key is copied into the handler, because the Switch objects of this loop are gone by
        // the time a person clicks.
        connect(s.toggle, &SettingsToggle::toggled, this, [this, key = *s.key](bool on) {
            Settings& stored = m_state.settings();
            if (stored.boolean(key, true) == on)
                return;
            stored.setValue(key, on);
            restartThumbnails();
        });
    }
    connect(m_size, &GlassTextPicker::chosen, this, [this](const QString& id) {
        Settings& stored = m_state.settings();
        if (stored.text(sizeKey, QStringLiteral("m")) == id)
            return;
        // Taken before the write, to compare what the text means and not how it is spelt. If the
        // stored text names no size it already counts as "m", so choosing M stores "m" but leaves
        // the size as it was and restarts nothing.
        const ThumbSize before = ThumbnailSettings(stored).size();
        stored.setValue(sizeKey, id);
        showSize();
        if (ThumbnailSettings(stored).size() != before)
            restartThumbnails();
    });
    // activated comes from a person's choice and not from setCurrentIndex, so showLimit cannot set
    // it off. It also comes when the current entry is picked again, which the comparison below
    // catches.
    connect(m_limit, &QComboBox::activated, this, [this](int index) {
        Settings& stored = m_state.settings();
        const double gigabytes = m_limit->itemData(index).toDouble();
        if (ThumbnailSettings(stored).limitGB() == gigabytes)
            return;
        stored.setValue(limitKey, gigabytes);
        showUsage();
        // Unlike a change of size or file kinds, a new limit stops no running job; the start is
        // asked for directly.
        m_state.startThumbnailsForConnectedDrives();
    });
    connect(m_chooseFolder, &QAction::triggered, this, &ThumbnailsPane::chooseFolder);
    connect(m_showFolder, &QAction::triggered, this, &ThumbnailsPane::showFolder);
    // The row is not touched here. It follows when the settings announce the location key, whoever
    // wrote it.
    connect(m_useDefault, &QAction::triggered, this,
            [this] { m_state.moveThumbnails(m_state.defaultThumbnailsFolder()); });
    connect(&settings, &Settings::valueChanged, this, [this](const QString& key) {
        if (key == locationKey) {
            // Whether the disk takes the new folder is found out by the next measure.
            m_placement.reset();
            // Must come after the reset: shownFolder prefers a known placement, so the row would
            // otherwise go on showing the old folder until the next measure was applied.
            showLocation();
            refresh();
        } else if (key == limitKey)
            showLimit();
    });

    m_deleteAll->setObjectName(QStringLiteral("deleteAllThumbnails"));
    tint();
    m_deleteAll->setEnabled(false);
    connect(m_deleteAll, &QPushButton::clicked, this, &ThumbnailsPane::confirmDeleteAll);

    // A new thumbnail version may mean other sizes on disk, so it asks for a measure; changes of
    // drives or jobs below only redraw from the figures already held.
    connect(&m_state, &AppState::thumbsVersionChanged, this, &ThumbnailsPane::refresh);
    connect(&m_state, &AppState::drivesChanged, this, &ThumbnailsPane::followDrives);
    connect(&m_state, &AppState::thumbJobsChanged, this, &ThumbnailsPane::showDriveRows);
    // The per-drive switches follow the stored list, written by the coordinator.
    connect(&m_state, &AppState::changed, this, &ThumbnailsPane::showDriveRows);

    auto* usage = new QWidget;
    usage->setObjectName(QStringLiteral("usageRow"));
    auto* usageColumn = new QVBoxLayout(usage);
    usageColumn->setContentsMargins(0, 0, 0, 0);
    usageColumn->setSpacing(6);
    usageColumn->addWidget(m_bar);
    usageColumn->addWidget(m_usageText);

    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(26);
    m_column->addWidget(new SettingsBox(
        std::nullopt,
        tr("Created in the background after a scan and whenever a scanned drive is connected. Only new or changed "
           "files are processed."),
        {m_enabled, m_sizeRow, m_photos, m_raw, m_videos}));
    m_column->addWidget(new SettingsBox(tr("Storage on This Computer"), std::nullopt,
                                        {m_locationRow, new SettingsRow(tr("Maximum Size"), std::nullopt, m_limit),
                                         usage}));
    // Lands at index 2 of the column. A drives box is later inserted at that same index and moves
    // the note below itself.
    m_refusedNote = new RefusedFolderNote(settings, locationKey);
    m_column->addWidget(m_refusedNote);
    auto* deleteRow = new QHBoxLayout;
    deleteRow->setContentsMargins(0, 0, 0, 0);
    deleteRow->addStretch();
    deleteRow->addWidget(m_deleteAll);
    m_column->addLayout(deleteRow);
    // Last, because it inserts at index 2 and so needs the two boxes above to be in the column
    // already.
    followDrives();
}

// Colours are resolved here into a palette and pixmaps, which do not follow the theme by
// themselves, so changeEvent calls this again at each palette change. The constructor's call comes
// before there are drive rows; followDrives gives new rows their icon itself.
void ThumbnailsPane::tint()
{
    // The system red of destructive buttons (lighter in dark, where the alert red sinks into the
    // grey button) while the button can be pressed; disabled, the style's own grey.
    QPalette red = m_deleteAll->palette();
    const QColor colour = Theme::systemRed().resolve(palette());
    red.setColor(QPalette::Active, QPalette::ButtonText, colour);
    red.setColor(QPalette::Inactive, QPalette::ButtonText, colour);
    // Taken from the pane's palette, since the copy being edited holds whatever an earlier call
    // put into the button.
    red.setColor(QPalette::Disabled, QPalette::ButtonText, palette().color(QPalette::Disabled, QPalette::ButtonText));
    m_deleteAll->setPalette(red);
    for (const auto& [id, row] : m_driveRows)
        row.trash->setIcon(trashIcon(palette()));
}

void ThumbnailsPane::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        tint();
}

// One chooser shared by all panes, set up on first use. It is returned by reference, so assigning
// to it replaces the chooser for the whole process until it is assigned again.
ThumbnailsPane::FolderChooser& ThumbnailsPane::folderChooser()
{
    static FolderChooser chooser = &ThumbnailsPane::openFolderDialog;
    return chooser;
}

// Returns at once, while the dialog stays open and deletes itself on closing. The answer is
// therefore copied into the handler. Cancelling emits no fileSelected, so the answer is then not
// called.
void ThumbnailsPane::openFolderDialog(QWidget* parent, const QString& current, FolderAnswer answer)
{
    // A dialog of our own rather than the prompts' folder chooser, which opens read-only: this one
    // may create the folder it is to use.
    auto* dialog = new QFileDialog(parent, tr("Existing thumbnails are moved to the new folder."), current);
    dialog->setObjectName(QStringLiteral("thumbnailFolderDialog"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, tr("Use This Folder"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& folder) {
        if (!folder.isEmpty())
            answer(folder);
    });
    dialog->open();
}

// The path is kept as file name bytes in the library and as QString in the dialog; decodeName and
// encodeName convert each way. The answer may come long after this returns, so the pane is held by
// a QPointer and a choice made after it has gone is dropped.
void ThumbnailsPane::chooseFolder()
{
    const QString current = QFile::decodeName(QByteArray::fromStdString(shownFolder()));
    QPointer<ThumbnailsPane> self(this);
    folderChooser()(this, current, [self](const QString& folder) {
        if (self)
            self->m_state.moveThumbnails(QFile::encodeName(folder).toStdString());
    });
}

// Creates the folder first, with any missing parents, so that the file manager has something to
// show even before a thumbnail was stored.
void ThumbnailsPane::showFolder()
{
    const std::string folder = shownFolder();
    // Shown also when it cannot be made.
    QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(folder)));
    ShowInFileManager::showPath(folder);
}

void ThumbnailsPane::confirmDeleteAll()
{
    // One confirmation at a time: a further click while it is open does nothing.
    if (m_confirmation)
        return;
    auto* alert = new AlertDialog(window());
    alert->setObjectName(QStringLiteral("confirmDeleteAll"));
    alert->setMessage(tr("Delete all thumbnails?"));
    alert->setInformativeText(tr("They are created again the next time each drive is connected."));
    // Return cancels: deleting takes a click.
    alert->addButton(tr("Cancel"), AlertDialog::cancel | AlertDialog::defaultAction);
    const int remove = alert->addButton(tr("Delete All Thumbnails"), AlertDialog::destructive);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // The handler holds the state and not the pane, because the alert is given the window as its
    // parent and may still be open when the pane is gone.
    AppState* state = &m_state;
    connect(alert, &AlertDialog::closed, alert, [state, remove](int pressed) {
        if (pressed == remove)
            state->deleteAllThumbnails();
    });
    // A QPointer, which turns null once the closed alert has deleted itself, so the next click can
    // open a new one.
    m_confirmation = alert;
    alert->open();
}

// Makes running jobs give way to ones that use the settings just written, so callers must store
// their value first. The callback holds the state and not the pane, and so still works if the pane
// closes meanwhile.
void ThumbnailsPane::restartThumbnails()
{
    m_state.stopAllThumbnails();
    // Started once the stopped bodies ended: a stopped job's last batch, made with the old
    // settings, would otherwise land after the new job planned.
    AppState& state = m_state;
    state.afterThumbnailJobs(std::nullopt, [&state] {
        // Read when the jobs have ended and not when the restart was asked for. Switching
        // thumbnails off therefore stops the jobs and starts none, and a switch flipped back
        // meanwhile counts as it stands then.
        if (ThumbnailSettings(state.settings()).enabled())
            state.startThumbnailsForConnectedDrives();
    });
}

void ThumbnailsPane::showSize()
{
    const QString stored = m_state.settings().text(sizeKey, QStringLiteral("m"));
    // A text that names no size selects no segment and counts as "m".
    m_size->setSelection(stored);
    // Uses the stored text and not the picker's selection, so the estimate is there even when no
    // segment is selected.
    m_sizeRow->detail()->setText(ThumbnailUsage::sizeEstimate(stored));
}

std::string ThumbnailsPane::shownFolder() const
{
    return m_placement ? m_placement->folder : m_state.thumbnailLibrary().chosenDirectory();
}

void ThumbnailsPane::showLocation()
{
    m_locationRow->detail()->setText(QFile::decodeName(QByteArray::fromStdString(shownFolder())));
    // Going back to the default is offered only while a location is stored in the settings.
    m_useDefault->setEnabled(!m_state.settings().text(locationKey).isEmpty());
}

void ThumbnailsPane::showLimit()
{
    const QSignalBlocker quiet(m_limit);
    const double stored = ThumbnailSettings(m_state.settings()).limitGB();
    // Compares with the number behind each entry, not its text. The choices are whole numbers,
    // which a double holds exactly, so == is enough: a stored 50 gives index 3, a stored 30 gives
    // -1.
    int index = -1;
    for (int i = 0; i < m_limit->count(); ++i) {
        if (m_limit->itemData(i).toDouble() == stored)
            index = i;
    }
    // A value the choices lack (set elsewhere) selects none and stays in force.
    m_limit->setCurrentIndex(index);
    // The usage text and the bar's fill depend on the limit as well, so they are redrawn from the
    // figures at hand, without a new measure.
    showUsage();
}

// Draws from the last applied figures and the stored limit. Before the first measure the figures
// are 0, which leaves the bar empty and the delete button disabled.
void ThumbnailsPane::showUsage()
{
    const double limit = ThumbnailSettings(m_state.settings()).limitGB();
    m_bar->setUsage(m_figures.used, limit);
    m_usageText->setText(ThumbnailUsage::usageText(m_figures.used, limit));
    SettingsText::tint(m_usageText, ThemeColors::current().dim, this);
    m_deleteAll->setEnabled(m_figures.used > 0);
}

void ThumbnailsPane::followDrives()
{
    // Only drives with a rootId get a row. Their ids are collected in the order the state lists
    // them, because that is also the order of the rows.
    std::vector<int64_t> scanned;
    for (const Drive& drive : m_state.drives()) {
        if (drive.rootId)
            scanned.push_back(drive.id);
    }
    // The widgets are kept when the same drives come in the same order, and only their contents
    // are redrawn. Ids 3, 5 turning into 5, 3 rebuild the box, as does a drive added or gone.
    if (scanned == m_driveOrder && (m_drivesBox != nullptr) == !scanned.empty()) {
        showDriveRows();
        return;
    }
    m_driveOrder = scanned;
    // The map holds plain pointers to widgets that belong to the box about to be deleted, so it is
    // emptied first. m_drivesBox must be nulled too, since with no scanned drives the method
    // returns before a new one is made.
    m_driveRows.clear();
    delete m_drivesBox;
    m_drivesBox = nullptr;
    if (scanned.empty())
        return;
    QList<QWidget*> rows;
    for (const Drive& drive : m_state.drives()) {
        if (!drive.rootId)
            continue;
        DriveRow row;
        auto* control = new QWidget;
        auto* line = new QHBoxLayout(control);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        row.trash = new QToolButton;
        row.trash->setObjectName(QStringLiteral("deleteDriveThumbnails"));
        row.trash->setAutoRaise(true);
        row.trash->setIcon(trashIcon(palette()));
        row.trash->setIconSize(QSize(14, 14));
        row.trash->setToolTip(tr("Delete this drive's thumbnails"));
        row.trash->setAccessibleName(tr("Delete this drive's thumbnails"));
        row.toggle = new SettingsSwitch;
        line->addWidget(row.trash, 0, Qt::AlignVCenter);
        line->addWidget(row.toggle, 0, Qt::AlignVCenter);
        // The label is the drive's own name, shown as it is.
        row.row = new SettingsRow(isolatedName(drive.displayName()), QString(), control);
        row.row->setObjectName(QStringLiteral("driveThumbnails"));
        row.toggle->setAccessibleName(row.row->label()->text());
        // The handlers keep the id and look the drive up at the click. They act on its present
        // data, and do nothing if it is no longer known.
        const int64_t id = drive.id;
        connect(row.trash, &QToolButton::clicked, this, [this, id] {
            if (const std::optional<Drive> current = m_state.drive(id))
                m_state.deleteThumbnails(*current);
        });
        connect(row.toggle, &SettingsSwitch::clicked, this, [this, id](bool on) {
            if (const std::optional<Drive> current = m_state.drive(id))
                m_state.setThumbnailsEnabled(on, *current);
        });
        m_driveRows[id] = row;
        rows.append(row.row);
    }
    m_drivesBox = new SettingsBox(
        tr("Drives"), tr("Switched-off drives keep no thumbnails from then on; existing ones stay until you delete them."),
        rows);
    m_drivesBox->setObjectName(QStringLiteral("drivesBox"));
    // Between the storage box and the delete button.
    m_column->insertWidget(2, m_drivesBox);
    // New rows have no detail text, switch state or enabled trash button of their own yet; this
    // fills them in.
    showDriveRows();
}

// Brings existing rows in line with three sources: the stored list of switched-off drives, the
// running jobs and the last figures. It makes and removes no widgets, which suits the frequent job
// signals that call it.
void ThumbnailsPane::showDriveRows()
{
    const std::set<std::string> off = ThumbnailSettings(m_state.settings()).offDrives();
    for (const Drive& drive : m_state.drives()) {
        const auto it = m_driveRows.find(drive.id);
        // An unscanned drive is in the state's list but has no row.
        if (it == m_driveRows.end())
            continue;
        const DriveRow& row = it->second;
        const auto job = m_state.thumbJobs().find(drive.id);
        const auto bytes = m_figures.perDrive.find(storeName(drive.volumeUUID));
        // No entry means the measure found no store for the drive, or none has been applied yet.
        // An entry of 0 is kept apart here, but both end as "No thumbnails yet" and a disabled
        // trash button.
        const std::optional<int64_t> size =
            bytes == m_figures.perDrive.end() ? std::nullopt : std::optional<int64_t>(bytes->second);
        row.row->label()->setText(isolatedName(drive.displayName()));
        row.row->detail()->setText(ThumbnailUsage::driveText(
            job == m_state.thumbJobs().end() ? std::nullopt : std::optional<ThumbnailJobProgress>(job->second), size));
        // Goes by the size alone, so a drive whose row shows a job's counts can still have its
        // measured thumbnails deleted.
        row.trash->setEnabled(size.value_or(0) > 0);
        // Signals are held back so that following the stored list cannot pass for a person's click
        // and be written again.
        const QSignalBlocker quiet(row.toggle);
        row.toggle->setChecked(!off.contains(drive.volumeUUID));
    }
}

// Hands out a copy of the pointers. They hold until followDrives next rebuilds the box, so callers
// should not keep them across a change of drives.
ThumbnailsPane::DriveRow ThumbnailsPane::driveRow(int64_t driveId) const
{
    const auto it = m_driveRows.find(driveId);
    return it == m_driveRows.end() ? DriveRow{} : it->second;
}

void ThumbnailsPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored; only a show from within the application measures again.
    if (!event->spontaneous())
        refresh();
}

void ThumbnailsPane::refresh()
{
    // Job batches raise the version often: one measure runs, one more may wait, the rest fold in.
    ++m_generation;
    // Three calls during one measure raise the number by three but leave a single flag set. When
    // that measure ends, one new one starts and takes the newest number.
    if (m_measuring) {
        m_measureWaiting = true;
        return;
    }
    startMeasure();
}

// Call only while no measure runs: refresh sees to that with m_measuring, and applyFigures clears
// the flag before it calls this. The waiting flag is cleared here, so requests made from now on
// count for the next measure.
void ThumbnailsPane::startMeasure()
{
    m_measuring = true;
    m_measureWaiting = false;
    const uint64_t generation = m_generation;
    QPointer<ThumbnailsPane> self(this);
    // The worker gets a copy of the measure function and a reference to the library, and does not
    // touch the pane. The pane is looked at only in the finishing function.
    m_state.tasks().start(
        TaskKind::thumbnailUsage, m_taskKey, TaskPriority::utility,
        [measure = m_measure, &library = m_state.thumbnailLibrary()](const TaskBoard::Context&) {
            // The folder is looked at here, off the GUI thread: it may be refused.
            Measured measured;
            // The placement comes first because it decides which folder is measured: if the chosen
            // one is refused, the figures are those of the folder in use.
            measured.placement = library.placement();
            measured.figures = measure(measured.placement.folder);
            return measured;
        },
        [self, generation](Measured measured) {
            // The pane may have gone while its measure ran.
            if (self)
                self->applyFigures(generation, std::move(measured));
        });
}

void ThumbnailsPane::applyFigures(uint64_t generation, Measured measured)
{
    // Cleared before anything else, even when the figures are dropped; left set, it would make
    // every later refresh wait for a measure that is not running.
    m_measuring = false;
    if (m_measureWaiting) {
        // A newer measure was asked for meanwhile: this one's figures may be stale.
        startMeasure();
        return;
    }
    if (generation != m_generation)
        return;
    // Figures and placement are both stored before anything is redrawn, since showLocation reads
    // the one and showUsage and showDriveRows the other. usageChanged comes last, so a listener
    // finds the pane already up to date.
    m_figures = std::move(measured.figures);
    m_placement = std::move(measured.placement);
    m_refusedNote->setFolderProblem(m_placement->refused);
    showLocation();
    showUsage();
    showDriveRows();
    emit usageChanged();
}

// Null before the first click and again after the alert has closed and deleted itself.
AlertDialog* ThumbnailsPane::confirmation() const
{
    return m_confirmation;
}

/*
 * Turns a few facts about a drive into the state of a row of buttons and passes clicks on with the
 * drive's id. The setters for the drive, connection, eject and scan ignore an unchanged value,
 * store a new one and call refresh, which derives the buttons from all the facts together.
 * Progress reports take a shorter way and touch only the bar. The result therefore doesn't depend
 * on the order in which the facts arrive, except that the end of a scan discards its last report.
 */
#include "ui/window/DriveActions.h"

#include "catalog/CountForm.h"
#include "catalog/Drive.h"
#include "ui/kit/GlyphButton.h"
#include "ui/kit/LinearProgress.h"

#include <QHBoxLayout>
#include <QLocale>

#include <algorithm>
#include <cmath>

DriveActions::DriveActions(bool showBrowse, qreal buttonWidth, bool showsProgress, QWidget* parent)
        : QWidget(parent), m_showBrowse(showBrowse), m_buttonWidth(buttonWidth)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    // Ties the widget's size to the layout's size hint, so the row shrinks or grows when the bar
    // or a button is hidden or shown.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);

    const qreal frame = glyphWidth(buttonWidth);
    // Only placements that show progress get a bar (a grid of cards has hundreds of actions).
    m_progress = showsProgress ? new LinearProgress(this) : nullptr;
    m_scan = new GlyphButton(QStringLiteral("arrow.clockwise"), scanTitle(std::nullopt), frame, this);
    m_browse = new GlyphButton(QStringLiteral("folder"), tr("Browse"), frame, this);
    m_eject = new GlyphButton(QStringLiteral("eject.fill"), tr("Eject"), frame, this);
    m_settings = new GlyphButton(QStringLiteral("gearshape"), tr("Drive settings"), frame, this);
    if (m_progress) {
        // The bar is 1.4 button widths wide, so 40 gives 56; setButtonWidth repeats this
        // calculation and the two must agree.
        m_progress->setFixedWidth(int(std::lround(buttonWidth * 1.4)));
        m_layout->addWidget(m_progress, 0, Qt::AlignVCenter);
    }
    for (GlyphButton* button : {m_scan, m_browse, m_eject, m_settings})
        m_layout->addWidget(button, 0, Qt::AlignVCenter);
    m_browse->setVisible(m_showBrowse);
    // Hidden until setOnSettings provides an action.
    m_settings->setVisible(false);

    connect(m_scan, &QAbstractButton::clicked, this, &DriveActions::scanClicked);
    connect(m_browse, &QAbstractButton::clicked, this, [this] { call(m_handlers.open); });
    connect(m_eject, &QAbstractButton::clicked, this, [this] { call(m_handlers.eject); });
    connect(m_settings, &QAbstractButton::clicked, this, [this] {
        // A copy: the action may take this row down with its placement.
        const std::function<void()> settings = m_onSettings;
        if (settings)
            settings();
    });
    // Brings the buttons in line with the initial facts: with no connection and no root, scan,
    // browse and eject start disabled.
    refresh();
}

QString DriveActions::scanTitle(const std::optional<Date>& lastScanAt)
{
    return lastScanAt ? tr("Rescan") : tr("Scan");
}

// With 200 bytes in use, 50 read give 0.25 and 250 read give 0.99. The check on used also keeps
// the division away from zero.
std::optional<double> DriveActions::progressFraction(int64_t used, int64_t bytes)
{
    if (used < 1)
        return std::nullopt;
    return std::min(double(bytes) / double(used), 0.99);
}

QString DriveActions::fileCountText(int64_t files)
{
    return countedText("DriveActions", files, "%1 file", "%1 files");
}

// A button width of 40 gives 22; 30 would give 12 and is raised to 14.
qreal DriveActions::glyphWidth(qreal buttonWidth)
{
    return std::max(buttonWidth - 18, 14.0);
}

void DriveActions::setDrive(const Drive& drive)
{
    const bool hasRoot = drive.rootId.has_value();
    // Only these four fields influence the row, so a record that differs in something else, such
    // as its name, costs no refresh. A new field used by refresh has to be added here as well.
    if (drive.id == m_driveId && drive.used == m_used && drive.lastScanAt == m_lastScanAt && hasRoot == m_hasRoot)
        return;
    m_driveId = drive.id;
    m_used = drive.used;
    m_lastScanAt = drive.lastScanAt;
    m_hasRoot = hasRoot;
    refresh();
}

void DriveActions::setConnected(bool connected)
{
    if (connected == m_connected)
        return;
    m_connected = connected;
    refresh();
}

void DriveActions::setEjecting(bool ejecting)
{
    if (ejecting == m_ejecting)
        return;
    m_ejecting = ejecting;
    refresh();
}

void DriveActions::setScanning(bool scanning)
{
    if (scanning == m_scanning)
        return;
    m_scanning = scanning;
    // Otherwise the next scan would open with the numbers of this one.
    if (!scanning)
        m_scanProgress.reset();
    refresh();
}

void DriveActions::setProgress(const std::optional<ScanProgress>& progress)
{
    if (progress == m_scanProgress)
        return;
    // Kept even when no scan is marked as running, so a report that arrives before
    // setScanning(true) is shown by the refresh that call makes.
    m_scanProgress = progress;
    // A report moves only the bar and its help; nothing else depends on it.
    if (m_progress && m_scanning) {
        const ScanProgress shown = m_scanProgress.value_or(ScanProgress{});
        m_progress->setFraction(progressFraction(m_used, shown.bytes));
        m_progress->setToolTip(fileCountText(shown.files));
    }
}

void DriveActions::setButtonWidth(qreal buttonWidth)
{
    if (buttonWidth == m_buttonWidth)
        return;
    m_buttonWidth = buttonWidth;
    const qreal frame = glyphWidth(buttonWidth);
    for (GlyphButton* button : {m_scan, m_browse, m_eject, m_settings})
        button->setFrameWidth(frame);
    if (m_progress)
        m_progress->setFixedWidth(int(std::lround(buttonWidth * 1.4)));
}

void DriveActions::setOnSettings(std::function<void()> onSettings)
{
    m_onSettings = std::move(onSettings);
    // The button is visible exactly while there is an action to call.
    m_settings->setVisible(bool(m_onSettings));
}

// Sets every state anew from the stored facts instead of adjusting the previous one, so it can be
// called at any time and repeatedly.
void DriveActions::refresh()
{
    const bool showProgress = m_progress && m_scanning;
    if (m_progress)
        m_progress->setVisible(showProgress);
    if (showProgress) {
        // Until the first report a default ScanProgress is shown.
        const ScanProgress shown = m_scanProgress.value_or(ScanProgress{});
        m_progress->setFraction(progressFraction(m_used, shown.bytes));
        m_progress->setToolTip(fileCountText(shown.files));
    }
    // One button serves both purposes. As Cancel it stays enabled whatever the connection, so a
    // running scan can still be stopped after the drive is gone.
    if (m_scanning) {
        m_scan->setGlyph(QStringLiteral("xmark"));
        m_scan->setHelp(tr("Cancel"));
        m_scan->setEnabled(true);
    } else {
        m_scan->setGlyph(QStringLiteral("arrow.clockwise"));
        m_scan->setHelp(scanTitle(m_lastScanAt));
        m_scan->setEnabled(m_connected && !m_ejecting);
    }
    // Browsing needs a root but no connection, so a disconnected drive can still be opened; a
    // running scan blocks both browsing and ejecting.
    m_browse->setEnabled(m_hasRoot && !m_scanning);
    m_eject->setEnabled(m_connected && !m_scanning);
}

void DriveActions::scanClicked()
{
    // Decided by the state at the moment of the click, matching the glyph that refresh last set.
    call(m_scanning ? m_handlers.cancelScan : m_handlers.startScan);
}

void DriveActions::call(const std::function<void(int64_t)>& handler)
{
    // Copies: the handler may end this widget's placement; nothing of it is touched afterwards.
    const std::function<void(int64_t)> act = handler;
    const int64_t id = m_driveId;
    if (act)
        act(id);
}

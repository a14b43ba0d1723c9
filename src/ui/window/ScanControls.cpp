/*
 * Shows one of two faces in a fixed-size row: a scan button, or a progress bar, a file count and a
 * cancel button. The setters store what they are given, return early when nothing changed and
 * otherwise call refresh(), which derives visibility, texts and enabled state; setProgress() is
 * the exception and touches just the bar and the count. Clicks leave through call() with the
 * stored drive id and do not change the face themselves: the owner has to push the new facts.
 */
#include "ui/window/ScanControls.h"

#include "catalog/Drive.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/LinearProgress.h"
#include "ui/kit/TechButton.h"
#include "ui/kit/ThemeColors.h"
#include "ui/window/DriveActions.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace {

// One line of secondary text, 10 px with digits of equal width, in the dim colour of the
// appearance it is painted in.
class DimText : public QWidget {
public:
    explicit DimText(QWidget* parent) : QWidget(parent)
    {
        setFont(Theme::font(10, QFont::Normal, Theme::Digits::equal));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    const QString& text() const { return m_text; }
    void setText(const QString& text)
    {
        if (text == m_text)
            return;
        // Only a wider text asks the layout for room. A narrower one is just repainted in the room
        // already there, so the cancel button beside it is not moved for it.
        const bool wider =
            QFontMetricsF(font()).horizontalAdvance(text) > QFontMetricsF(font()).horizontalAdvance(m_text);
        m_text = text;
        // The text is painted, not held by a label, so this is what assistive tools get to read.
        setAccessibleName(text);
        if (wider)
            updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Rounded up: 41.2 px of text asks for 42, as rounding down could cut the last character.
        return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(ThemeColors::current().dim.resolve(palette()));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
    }

private:
    QString m_text;
};

} // namespace

ScanControls::ScanControls(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A hidden child takes no room in the layout, so the widget shrinks or grows to the face that
    // is shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_running = new QWidget(this);
    auto* running = new QHBoxLayout(m_running);
    running->setContentsMargins(0, 0, 0, 0);
    running->setSpacing(8);
    m_progress = new LinearProgress(m_running);
    m_progress->setFixedWidth(progressWidth);
    m_count = new DimText(m_running);
    m_cancelButton = new TechButton(tr("Cancel"), false, m_running);
    running->addWidget(m_progress, 0, Qt::AlignVCenter);
    running->addWidget(m_count, 0, Qt::AlignVCenter);
    running->addWidget(m_cancelButton, 0, Qt::AlignVCenter);

    m_scan = new TechButton(DriveActions::scanTitle(std::nullopt), false, this);
    layout->addWidget(m_running);
    layout->addWidget(m_scan);

    // The handlers are looked up at the click, so they can be set or replaced after construction.
    connect(m_scan, &QAbstractButton::clicked, this, [this] { call(m_start); });
    connect(m_cancelButton, &QAbstractButton::clicked, this, [this] { call(m_cancel); });
    refresh();
}

QString ScanControls::fileCount() const
{
    // m_count is declared as a plain QWidget because DimText is local to this file; the
    // constructor puts nothing else there, which makes the cast valid.
    return static_cast<DimText*>(m_count)->text();
}

void ScanControls::setDrive(const Drive& drive)
{
    // Other fields of the drive have no effect here: used scales the progress and lastScanAt picks
    // the button's title.
    if (drive.id == m_driveId && drive.used == m_used && drive.lastScanAt == m_lastScanAt)
        return;
    m_driveId = drive.id;
    m_used = drive.used;
    m_lastScanAt = drive.lastScanAt;
    refresh();
}

void ScanControls::setConnected(bool connected)
{
    if (connected == m_connected)
        return;
    m_connected = connected;
    refresh();
}

void ScanControls::setEjecting(bool ejecting)
{
    if (ejecting == m_ejecting)
        return;
    m_ejecting = ejecting;
    refresh();
}

void ScanControls::setScanning(bool scanning)
{
    if (scanning == m_scanning)
        return;
    m_scanning = scanning;
    // Otherwise the next scan would begin with the figures of the last one.
    if (!scanning)
        m_scanProgress.reset();
    refresh();
}

void ScanControls::setProgress(const std::optional<ScanProgress>& progress)
{
    if (progress == m_scanProgress)
        return;
    // Kept even while no scan is shown, so progress that comes before setScanning(true) appears
    // with it.
    m_scanProgress = progress;
    if (m_scanning) {
        const ScanProgress shown = m_scanProgress.value_or(ScanProgress{});
        m_progress->setFraction(DriveActions::progressFraction(m_used, shown.bytes));
        static_cast<DimText*>(m_count)->setText(DriveActions::fileCountText(shown.files));
    }
}

void ScanControls::refresh()
{
    m_running->setVisible(m_scanning);
    m_scan->setVisible(!m_scanning);
    if (m_scanning) {
        const ScanProgress shown = m_scanProgress.value_or(ScanProgress{});
        m_progress->setFraction(DriveActions::progressFraction(m_used, shown.bytes));
        static_cast<DimText*>(m_count)->setText(DriveActions::fileCountText(shown.files));
        // The hidden button is left as it was; the refresh() at the end of the scan brings it up
        // to date.
        return;
    }
    m_scan->setLabel(DriveActions::scanTitle(m_lastScanAt));
    m_scan->setEnabled(m_connected && !m_ejecting);
    m_scan->setToolTip(m_connected ? tr("Read the drive's folders and files into the archive")
                                   : tr("Connect this drive to scan it"));
}

void ScanControls::call(const std::function<void(int64_t)>& handler)
{
    // Copies, because the handler may replace itself through a setter or delete this widget while
    // it runs. An empty handler is skipped, as calling it would throw.
    const std::function<void(int64_t)> act = handler;
    const int64_t id = m_driveId;
    if (act)
        act(id);
}

/*
 * Shows one drive's record as a band of labels and buttons, which refresh rewrites in place. A new
 * record from setDrive refreshes at once, while the mount, scan and thumbnail signals put a
 * request to a TurnUpdate whose callback is refresh. The choice between exact and relative scan
 * time lives in the settings: a click writes the value, and the settings' change signal rewrites
 * the text. The shared minute ticker keeps that text current, held only while the header is
 * visible and the drive has a scan time.
 */
#include "ui/browser/DriveHeader.h"

#include "catalog/CountForm.h"
#include "catalog/IsolatedName.h"
#include "catalog/SizeFormat.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "platform/Settings.h"
#include "ui/browser/DriveBackButton.h"
#include "ui/browser/DriveNoteLine.h"
#include "ui/kit/BlockedSpaceNote.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/MinuteTicker.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RelativeDate.h"
#include "ui/kit/ShortenedLabel.h"
#include "ui/kit/ThemeColors.h"
#include "ui/window/DriveActions.h"
#include "ui/window/DriveControlsBinder.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal headerScanFontSize = 11;

// "Last scan: …" as a plain button: its text alone, in the line's colour, the whole text clickable.
class ScanTimeButton : public QAbstractButton {
public:
    explicit ScanTimeButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setFont(Theme::font(headerScanFontSize, QFont::Normal, Theme::Digits::equal));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // With the fixed size policy this hint is the button's exact size, so the clickable area ends
    // where the text does. Both sides are rounded up, so a fraction of a pixel does not cut the
    // text.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is resolved at each paint, which is why recolour leaves this button out.
        painter.setPen(ThemeColors::current().dim.resolve(this));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
};

std::optional<QColor> headerTint(const Drive& drive)
{
    return Palette::color(drive.color ? std::optional(QString::fromStdString(*drive.color)) : std::nullopt);
}

QLabel* headerLabel(qreal size, QFont::Weight weight, Theme::Digits digits, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // A QLabel otherwise guesses the format, and text that looks like markup would be rendered as
    // rich text instead of shown as it is.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(size, weight, digits));
    return label;
}

} // namespace

DriveHeader::DriveHeader(AppState& state, const Drive& drive, QWidget* parent)
        : QWidget(parent), m_state(state), m_drive(drive), m_turn(this, [this] { refresh(); }),
          m_back(new DriveBackButton(this)),
          m_name(new ShortenedLabel(QString(), Qt::ElideMiddle, this)),
          m_description(headerLabel(12, QFont::Normal, Theme::Digits::proportional, this)),
          m_counts(headerLabel(headerScanFontSize, QFont::Normal, Theme::Digits::equal, this)),
          m_lastScan(new ScanTimeButton(this)), m_blocked(new BlockedSpaceNote(1, 10.5, this)),
          m_note(new DriveNoteLine(this)), m_actions(new DriveActions(false, 30, true, this))
{
    setObjectName(QStringLiteral("driveHeader"));
    m_name->setFont(Theme::font(18, QFont::DemiBold));
    m_lastScan->setToolTip(tr("Click to switch between relative and exact time"));
    QSizePolicy keepRoom = m_blocked->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_blocked->setSizePolicy(keepRoom);

    auto* scanLine = new QHBoxLayout;
    scanLine->setContentsMargins(0, 0, 0, 0);
    scanLine->setSpacing(0);
    scanLine->addWidget(m_counts, 0, Qt::AlignVCenter);
    scanLine->addWidget(m_lastScan, 0, Qt::AlignVCenter);
    scanLine->addStretch(1);

    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(3);
    titles->addWidget(m_name);
    titles->addWidget(m_description);
    titles->addLayout(scanLine);
    titles->addWidget(m_blocked);
    titles->addWidget(m_note);

    auto* row = new QHBoxLayout(this);
    // The back button starts with its leading hit area: whoever places the header lets that
    // reach into its margin.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(m_back, 0, Qt::AlignVCenter);
    row->addLayout(titles, 1);
    row->addWidget(m_actions, 0, Qt::AlignVCenter);

    new DriveActionsBinder(state, m_actions, drive.id);
    // The drive is read at the moment of the click, so the settings open with the latest record
    // given to setDrive.
    m_actions->setOnSettings([this] { m_state.setSettingsDrive(m_drive); });
    connect(m_back, &QAbstractButton::clicked, this, &DriveHeader::goBack);
    connect(m_lastScan, &QAbstractButton::clicked, this, [this] {
        Settings& settings = m_state.settings();
        // An unset value counts as false, that is relative, so the first click switches to the
        // exact time. The text is not touched here; the valueChanged handler below does that.
        settings.setValue(QLatin1String(exactScanDateKey), !settings.boolean(QLatin1String(exactScanDateKey), false));
    });
    connect(&state.settings(), &Settings::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String(exactScanDateKey))
            showScanTime();
    });
    connect(&state, &AppState::mountedChanged, this, [this] { m_turn.request(m_state.animation()); });
    connect(&state, &AppState::scansChanged, this, [this] { m_turn.request(m_state.animation()); });
    connect(&state, &AppState::thumbJobsChanged, this, [this] { m_turn.request(m_state.animation()); });

    recolour();
    refresh();
}

void DriveHeader::setDrive(const Drive& drive)
{
    if (drive == m_drive)
        return;
    m_drive = drive;
    refresh();
}

QString DriveHeader::scanTimeText() const
{
    // A drive never scanned gives an empty text, and a time that cannot be shown gives a dash.
    // Both cases are settled before either way of formatting is tried.
    if (!m_drive.lastScanAt)
        return {};
    if (!m_drive.lastScanAt->showable())
        return QStringLiteral("\u2014");
    if (m_state.settings().boolean(QLatin1String(exactScanDateKey), false)) {
        // The stored time is in seconds with a fraction and Qt wants whole milliseconds: 1.2346 s
        // becomes 1234.6 and rounds to 1235.
        const auto ms = qint64(std::llround(m_drive.lastScanAt->secondsSince1970 * 1000));
        return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::systemTimeZone()),
                                  QStringLiteral("HH:mm dd.MM.yyyy"));
    }
    return RelativeDate::text(*m_drive.lastScanAt, m_state.clock().now());
}

void DriveHeader::refresh()
{
    m_turn.take();
    const bool connected = m_state.isConnected(m_drive);
    m_back->setIcon(m_drive.kind, m_drive.iconStyle, headerTint(m_drive));
    m_back->setOnline(connected);
    m_back->setScanning(m_state.hasActiveTask(m_drive));

    m_name->setText(isolatedName(m_drive.displayName()));
    // The subtitle and the usage text are both worked out from this one reading, so their figures
    // agree with each other.
    const std::optional<Drive::Space> live = m_state.liveSpace(m_drive);
    const Drive::Usage usage = m_drive.usage(live);
    m_description->setText(m_drive.cardSubtitle(live) + QStringLiteral(" · ") +
                           Drive::usageText(usage.indexed, usage.capacity, 2) + QStringLiteral(" · ") +
                           (connected ? tr("Connected") : tr("Offline")));

    if (m_drive.lastScanAt) {
        // The text ends in a separator because the scan button follows it in a layout without
        // spacing. The other branch has none, as the button is then hidden.
        m_counts->setText(tr("%1 files · %2 folders · %3 · ")
                              .arg(countNumber(m_drive.fileCount), countNumber(m_drive.folderCount),
                                   SizeFormat::short_(m_drive.totalSize, 2)));
    } else {
        m_counts->setText(tr("Not scanned yet"));
    }
    m_lastScan->setVisible(m_drive.lastScanAt.has_value());
    showScanTime();

    const int64_t blocked = usage.blocked;
    // The hidden line keeps its room, so it is given a count of at least 1 even when nothing is
    // blocked. The real count decides whether it is visible: 0 sets 1 byte and hides the line.
    m_blocked->setBytes(std::max<int64_t>(blocked, 1));
    m_blocked->setVisible(blocked > 0);
    // The help is switched off together with the line, so it is not still on when blocked space
    // appears again.
    if (blocked <= 0)
        m_blocked->setShowsHelp(false);

    m_note->setText(QString::fromStdString(m_drive.note));
    m_note->setVisible(!m_drive.note.empty());
    // The new record may have gained or lost its scan time, which decides whether the ticker is
    // needed.
    followTicker();
}

void DriveHeader::showScanTime()
{
    // Without a scan the button is hidden, so its old text can stay.
    if (m_drive.lastScanAt)
        m_lastScan->setText(tr("Last scan: %1").arg(scanTimeText()));
}

void DriveHeader::followTicker()
{
    // A relative time moves on while the header is on screen.
    const bool hold = isVisible() && m_drive.lastScanAt.has_value();
    // Holding and connecting happen only when the need changes. Without this check each refresh of
    // a visible header would add another connection, and one tick would then run showScanTime
    // several times.
    if (hold == m_holdsTicker)
        return;
    m_holdsTicker = hold;
    MinuteTicker::shared().hold(this, hold);
    if (hold)
        connect(&MinuteTicker::shared(), &MinuteTicker::tick, this, &DriveHeader::showScanTime);
    else
        disconnect(&MinuteTicker::shared(), &MinuteTicker::tick, this, nullptr);
}

void DriveHeader::goBack()
{
    // The scope object has to outlive the next call, so that the selection changes while the
    // easing is in force.
    const AnimatedChange scope(Theme::ease());
    m_state.setSelection(SidebarItem::overview());
}

void DriveHeader::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followTicker();
}

void DriveHeader::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Qt has already marked the widget as not visible when this event arrives, so followTicker
    // lets the ticker go here.
    followTicker();
}

void DriveHeader::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The labels hold fixed colours resolved from the theme and need new ones now. recolour sets
    // palettes on the labels and not on the header, so it does not bring this event about again.
    if (event->type() == QEvent::PaletteChange)
        recolour();
}

void DriveHeader::recolour()
{
    const ThemeColors& colours = ThemeColors::current();
    const auto paint = [](QLabel* label, const QColor& colour) {
        // Starting from the label's own palette changes the text colour and keeps its other roles.
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
    };
    paint(m_name, colours.text.resolve(this));
    paint(m_description, colours.dim.resolve(this));
    paint(m_counts, colours.dim.resolve(this));
}

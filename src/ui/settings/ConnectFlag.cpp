#include "ui/settings/ConnectFlag.h"

#include "catalog/Drive.h"
#include "catalog/IsolatedName.h"

#include "ui/kit/ThemeColors.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int panelWidth = 360;

} // namespace

ConnectFlag::ConnectFlag(Anchor anchor, QObject* parent)
    : QObject(parent)
    , m_anchor(std::move(anchor))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(autoCloseMs);
    connect(&m_timer, &QTimer::timeout, this, &ConnectFlag::expire);
}

ConnectFlag::~ConnectFlag()
{
    if (m_panel)
        delete m_panel.data();
}

QWidget* ConnectFlag::panel() const
{
    return m_panel.data();
}

void ConnectFlag::show(const MountedVolume& volume, Finish finish)
{
    close(Choice::dismiss);
    m_finish = std::move(finish);

    auto* panel = new FlagPanel(volume);
    m_panel = panel;
    QPointer<ConnectFlag> self(this);
    connect(panel, &FlagPanel::chosen, this, [self](Choice choice) {
        if (self)
            self->close(choice);
    });
    connect(panel, &FlagPanel::hovered, this, &ConnectFlag::hoverChanged);

    panel->adjustSize();
    const std::optional<QRect> anchor = m_anchor ? m_anchor() : std::nullopt;
    QScreen* screen = anchor ? QGuiApplication::screenAt(anchor->center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        panel->move(position(anchor, panel->size(), screen->availableGeometry()));
    panel->show();
    m_timer.start();
}

void ConnectFlag::close(Choice choice)
{
    m_timer.stop();
    if (m_panel) {
        FlagPanel* panel = m_panel.data();
        m_panel.clear();
        panel->hide();
        panel->deleteLater();
    }
    if (m_finish) {
        // Cleared before the call, so that the answer goes out once.
        Finish finish = std::move(m_finish);
        m_finish = nullptr;
        finish(choice);
    }
}

void ConnectFlag::hoverChanged(bool inside)
{
    if (!m_panel)
        return;
    if (inside)
        m_timer.stop();
    else
        m_timer.start();
}

void ConnectFlag::expire()
{
    close(Choice::dismiss);
}

QPoint ConnectFlag::position(const std::optional<QRect>& anchor, const QSize& panel, const QRect& available)
{
    int x = anchor ? anchor->x() + anchor->width() / 2 - panel.width() / 2 : available.right() + 1 - panel.width() - 12;
    x = std::max(x, available.left() + 8);
    // When the panel is wider than the area, its left edge wins over its right.
    x = std::min(x, available.right() + 1 - panel.width() - 8);
    const int y = available.top() + 6;
    return {x, y};
}

// --- the panel ---

FlagPanel::FlagPanel(const MountedVolume& volume)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("connectFlag"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(panelWidth);

    auto* title = new QLabel(tr("Add %1 to your archive?").arg(quotedName(volume.name)));
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);

    auto* sub = new QLabel(subtitle(volume));
    sub->setObjectName(QStringLiteral("subtitle"));
    sub->setTextFormat(Qt::PlainText);
    sub->setForegroundRole(QPalette::PlaceholderText);

    auto* ignore = new QPushButton(tr("Ignore"));
    ignore->setObjectName(QStringLiteral("ignore"));
    ignore->setToolTip(tr("Never Ask for This Drive"));
    // "&&": a lone "&" would make the next letter a keyboard mnemonic.
    auto* add = new QPushButton(tr("Add & Scan").replace(QLatin1Char('&'), QLatin1String("&&")));
    add->setObjectName(QStringLiteral("add"));
    add->setDefault(true);
    auto* notNow = new QToolButton;
    notNow->setObjectName(QStringLiteral("notNow"));
    notNow->setText(QStringLiteral("✕"));
    notNow->setAutoRaise(true);
    notNow->setToolTip(tr("Not Now"));
    notNow->setAccessibleName(tr("Not Now"));

    connect(add, &QPushButton::clicked, this, [this] { emit chosen(UserPrompts::ConnectChoice::add); });
    connect(ignore, &QPushButton::clicked, this, [this] { emit chosen(UserPrompts::ConnectChoice::ignore); });
    connect(notNow, &QToolButton::clicked, this, [this] { emit chosen(UserPrompts::ConnectChoice::dismiss); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(ignore);
    buttons->addWidget(add);
    buttons->addStretch();

    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    text->addWidget(title);
    text->addWidget(sub);
    text->addSpacing(7);
    text->addLayout(buttons);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    row->addLayout(text, 1);
    row->addWidget(notNow, 0, Qt::AlignTop);
}

QString FlagPanel::subtitle(const MountedVolume& volume)
{
    QString type;
    if (const std::optional<QString> card = volume.suggestedIcon.cardLabel())
        type = *card;
    else if (volume.detectedKind)
        type = *volume.detectedKind == DriveKind::hdd ? QStringLiteral("HDD") : QStringLiteral("SSD");
    return Drive::subtitle(volume.capacity, type, volume.manufacturer);
}

void FlagPanel::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    emit hovered(true);
}

void FlagPanel::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit hovered(false);
}

void FlagPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    painter.fillPath(shape, ThemeColors::current().panel.resolve(this));
    painter.setPen(QPen(ThemeColors::current().line.resolve(this), 1));
    painter.drawPath(shape);
}

#include "ui/settings/MenuBarView.h"

#include "catalog/CountForm.h"
#include "catalog/IsolatedName.h"
#include "catalog/SizeFormat.h"
#include "core/AppState.h"
#include "ui/kit/ShortenedText.h"

#include <QAction>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

MenuBarView::MenuBarView(AppState& state, QWidget* parent)
    : QMenu(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("menuBarView"));
    // A shortened drive name is shown whole as its item's tooltip.
    setToolTipsVisible(true);
    m_empty = addAction(tr("No drives in the archive yet"));
    m_empty->setObjectName(QStringLiteral("noDrives"));
    m_empty->setEnabled(false);
    m_firstSeparator = addSeparator();
    QAction* open = addAction(tr("Open Cairnkeeper"), this, &MenuBarView::openMainWindowRequested);
    open->setObjectName(QStringLiteral("openMainWindow"));
    open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    m_launchAtLogin = addAction(tr("Launch at Login"));
    m_launchAtLogin->setObjectName(QStringLiteral("launchAtLogin"));
    m_launchAtLogin->setCheckable(true);
    connect(m_launchAtLogin, &QAction::triggered, this, [this](bool on) {
        m_state.setLaunchAtLogin(on);
        // The action ticked itself before this; after a failure the system's record says otherwise.
        showLaunchAtLogin();
    });
    addSeparator();
    QAction* quit = addAction(tr("Quit Cairnkeeper"), this, &MenuBarView::quitRequested);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));

    connect(this, &QMenu::aboutToShow, this, &MenuBarView::showLaunchAtLogin);
    connect(&m_state, &AppState::changed, this, &MenuBarView::showLaunchAtLogin);
    connect(&m_state, &AppState::drivesChanged, this, &MenuBarView::follow);
    connect(&m_state, &AppState::mountedChanged, this, &MenuBarView::follow);
    connect(&m_state, &AppState::scansChanged, this, &MenuBarView::follow);
    follow();
    showLaunchAtLogin();
}

QString MenuBarView::driveTitle(const AppState& state, const Drive& drive)
{
    return titleWithName(state, drive, QString::fromStdString(drive.displayName()));
}

QString MenuBarView::titleWithName(const AppState& state, const Drive& drive, const QString& shownName)
{
    const QString dot = state.isConnected(drive) ? QStringLiteral("●") : QStringLiteral("○");
    // A menu takes "&" for a mnemonic; a drive's name shows every one of its own.
    QString name = isolatedName(shownName);
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const auto scan = state.scans().find(drive.id);
    if (scan != state.scans().end())
        return dot + QLatin1Char(' ') + name
               + countedText("MenuBarView", scan->second.files, " — scanning (%1 file)", " — scanning (%1 files)");
    return dot + QLatin1Char(' ') + name + QStringLiteral(" · ") + SizeFormat::byteCount(drive.capacity);
}

QMenu* MenuBarView::driveMenu(int64_t driveId) const
{
    const auto found = m_drives.find(driveId);
    return found == m_drives.end() ? nullptr : found->second.menu;
}

MenuBarView::DriveItems MenuBarView::makeDriveItems(int64_t driveId)
{
    DriveItems items;
    items.menu = new QMenu(this);
    items.open = items.menu->addAction(tr("Open"), this, [this, driveId] {
        m_state.setSelection(SidebarItem::drive(driveId));
        emit openMainWindowRequested();
    });
    items.cancel = items.menu->addAction(tr("Cancel Scan"), this, [this, driveId] { m_state.cancelScan(driveId); });
    items.scan = items.menu->addAction(QString(), this, [this, driveId] { m_state.startScan(driveId, true); });
    items.eject = items.menu->addAction(tr("Eject"), this, [this, driveId] {
        if (const std::optional<Drive> drive = m_state.drive(driveId))
            m_state.eject(*drive);
    });
    return items;
}

void MenuBarView::follow()
{
    std::vector<int64_t> order;
    for (const Drive& drive : m_state.drives())
        order.push_back(drive.id);

    if (order != m_order) {
        // Drives that went take their submenus with them.
        for (auto it = m_drives.begin(); it != m_drives.end();) {
            if (std::find(order.begin(), order.end(), it->first) == order.end()) {
                // Later: the change may come from within one of the menu's own actions.
                removeAction(it->second.menu->menuAction());
                it->second.menu->deleteLater();
                it = m_drives.erase(it);
            } else {
                ++it;
            }
        }
        // The submenus in the drives' order (after the empty archive's line); one already in its
        // place is left alone.
        for (std::size_t i = 0; i < order.size(); ++i) {
            auto found = m_drives.find(order[i]);
            if (found == m_drives.end())
                found = m_drives.emplace(order[i], makeDriveItems(order[i])).first;
            QAction* action = found->second.menu->menuAction();
            const QList<QAction*> now = actions();
            QAction* standing = now.value(int(i) + 1, m_firstSeparator);
            if (standing == action)
                continue;
            if (now.contains(action))
                removeAction(action);
            insertAction(standing, action);
        }
        m_order = order;
    }
    m_empty->setVisible(order.empty());
    for (const Drive& drive : m_state.drives())
        showDrive(m_drives.at(drive.id), drive);
}

void MenuBarView::showDrive(const DriveItems& items, const Drive& drive)
{
    const QString whole = driveTitle(m_state, drive);
    const QString title = ShortenedText::fit(
        [&](const QString& name) { return titleWithName(m_state, drive, name); },
        QString::fromStdString(drive.displayName()), QFontMetricsF(font()), titleWidth, Qt::ElideMiddle);
    items.menu->setTitle(title);
    QAction* item = items.menu->menuAction();
    item->setToolTip(title == whole ? QString() : whole);
    items.menu->setAccessibleName(whole);
    const bool scanning = m_state.isScanning(drive);
    const bool connected = m_state.isConnected(drive);
    items.cancel->setVisible(scanning);
    items.scan->setVisible(!scanning);
    items.eject->setVisible(!scanning);
    items.scan->setText(drive.lastScanAt ? tr("Rescan Now") : tr("Scan Now"));
    items.scan->setEnabled(connected);
    items.eject->setEnabled(connected);
}

void MenuBarView::showLaunchAtLogin()
{
    m_launchAtLogin->setChecked(m_state.launchAtLogin());
}

QPixmap MenuBarView::drawIcon(qreal scale, int side)
{
    // Design units of a 722-unit drawing scaled into 17.5 px, centred in 18 × 16; a square render
    // scales that box to its side and centres it.
    constexpr qreal s = 17.5 / 722.0;
    constexpr qreal x0 = (18.0 - 680.0 * s) / 2.0;
    constexpr qreal y0 = 1.0;
    const QSizeF logical = side > 0 ? QSizeF(side, side) : QSizeF(18, 16);
    QPixmap pixmap(QSize(qRound(logical.width() * scale), qRound(logical.height() * scale)));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);

    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const qreal top : {223.2, 429.2, 635.2}) {
        const qreal d = top - 223.2;
        path.addRoundedRect(QRectF(x0, y0 + d * s, 680 * s, 165.6 * s), 48 * s, 48 * s);
        path.addEllipse(QPointF(x0 + 588 * s, y0 + (d + 82.8) * s), 40 * s, 40 * s);
    }
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (side > 0) {
        // The 18 × 16 box fitted into the square: its width fills it, its height centred.
        const qreal k = side / 18.0;
        painter.translate(0, (side - 16.0 * k) / 2);
        painter.scale(k, k);
    }
    // Trays come light and dark: a light shape with a dark rim reads on both.
    painter.setPen(QPen(QColor(0x30, 0x30, 0x33), 0.4));
    painter.setBrush(QColor(0xEE, 0xEE, 0xF0));
    painter.drawPath(path);
    return pixmap;
}

const QIcon& MenuBarView::icon()
{
    static const QIcon icon = [] {
        QIcon i;
        for (const qreal scale : {1.0, 2.0, 3.0, 4.0})
            i.addPixmap(drawIcon(scale));
        // A square at twice the scale has the pixels of the square of twice the side: the design
        // scales as a whole, so whichever of the two the icon keeps is the same image.
        for (const int side : squareSides) {
            for (const qreal scale : {1.0, 2.0})
                i.addPixmap(drawIcon(scale, side));
        }
        return i;
    }();
    return icon;
}

// The settings window's panes and blocks, and the tray menu with its icon, for the screenshot
// program.

#include "ui/shots/Scene.h"
#include "ui/shots/SceneWorld.h"

#include "catalog/Database.h"
#include "core/AppState.h"
#include "platform/Settings.h"
#include "support/CoreFakes.h"
#include "support/FailureBound.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/AppSettingsView.h"
#include "ui/settings/MenuBarView.h"
#include "ui/settings/SettingsBox.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The settings window on a pane, over a world whose settings are `stored`.
QWidget* settingsWindow(const QList<std::pair<QString, QString>>& stored, bool launchAtLogin = false)
{
    auto* world = new SceneWorld;
    for (const auto& [key, value] : stored)
        world->settings->setValue(key, value);
    world->loginItem.enabled = launchAtLogin;
    AppState& state = world->start();
    auto* view = new AppSettingsView(state, *world->settings);
    world->setParent(view);
    view->show();
    return view;
}

// The window's background behind what a scene lays out.
class SettingsBackdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ThemeColors::current().bg.resolve(this));
    }
};

QWidget* settingsColumn(const QList<QWidget*>& children, int width)
{
    auto* window = new SettingsBackdrop;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(32, 26, 32, 32);
    layout->setSpacing(26);
    for (QWidget* child : children)
        layout->addWidget(child);
    layout->addStretch();
    window->setFixedWidth(width);
    window->adjustSize();
    return window;
}

} // namespace

// The settings window as it first opens, over the main window.
CK_SCENE(settings_over_main_window)
{
    auto* world = new SceneWorld;
    AppState& state = world->start();
    auto* main = new MainWindow(&state);
    main->show();
    // Owned by the main window and gone before the world it shows.
    auto* view = new AppSettingsView(state, *world->settings, main);
    view->setWindowFlag(Qt::Window);
    world->setParent(main);
    view->showOver(main);
    return main;
}

CK_SCENE(settings_general)
{
    return settingsWindow({});
}

// Stored values other than the defaults: every switch on, a weekly rescan.
CK_SCENE(settings_general_changed)
{
    return settingsWindow({{"askDetailsOnConnect", "true"},
                           {"askPurchaseDate", "true"},
                           {"connectedFirst", "true"},
                           {"rescanPolicy", "weekly"}},
                          true);
}

// Scrolled to its end: the pane is taller than the window.
CK_SCENE(settings_general_scrolled)
{
    auto* view = static_cast<AppSettingsView*>(settingsWindow({}));
    QCoreApplication::processEvents();
    QScrollBar* bar = view->paneArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    return view;
}

CK_SCENE(settings_appearance)
{
    return settingsWindow({{"settingsPane", "theme"}, {"appearance", "dark"}, {"appIcon", "neon"}});
}

// Texts that name no choice: no pill in either picker.
CK_SCENE(settings_appearance_unknown)
{
    return settingsWindow({{"settingsPane", "theme"}, {"appearance", "sepia"}, {"appIcon", "green"}});
}

CK_SCENE(settings_thumbnails_empty)
{
    return settingsWindow({{"settingsPane", "media"}});
}

// Boxes of one and three rows, with and without title and footer, a row with a detail line.
CK_SCENE(settings_boxes)
{
    auto* one = new SettingsBox(std::nullopt, std::nullopt, {new SettingsToggle(QStringLiteral("A single row"))});
    auto* three = new SettingsBox(QStringLiteral("Three Rows"),
                                  QStringLiteral("A footer long enough to wrap onto a second line beneath the card, "
                                                 "in the dim colour, as the panes' footers do."),
                                  {new SettingsToggle(QStringLiteral("First"), true),
                                   new SettingsRow(QStringLiteral("Second"), QStringLiteral("/media/user/Backup · 1.2 GB"),
                                                   new SettingsSwitch),
                                   new SettingsToggle(QStringLiteral("Choose Icon, Type & Brand Manually"))});
    QWidget* window = settingsColumn({one, three}, 600);
    window->show();
    return window;
}

// The switch off, on, focused and disabled.
CK_SCENE(settings_switches)
{
    auto* off = new SettingsToggle(QStringLiteral("Off"));
    auto* on = new SettingsToggle(QStringLiteral("On"), true);
    auto* focused = new SettingsToggle(QStringLiteral("Focused"), true);
    auto* disabled = new SettingsToggle(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    auto* box = new SettingsBox(std::nullopt, std::nullopt, {off, on, focused, disabled});
    QWidget* window = settingsColumn({box}, 400);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, failureBoundMs))
        qWarning("settings_switches: the window did not become active");
    // Reached by the keyboard, as the ring is shown for.
    on->switchButton()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(on->switchButton(), Qt::Key_Tab);
    return window;
}

namespace {

// The tray menu open at the top left of a small host, with `submenu` (a drive's id) opened.
QWidget* trayMenu(SceneWorld* world, std::optional<int64_t> submenu)
{
    AppState& state = world->state ? *world->state : world->start();
    auto* host = new SettingsBackdrop;
    world->setParent(host);
    host->resize(560, 320);
    auto* menu = new MenuBarView(state, host);
    host->show();
    menu->popup(host->mapToGlobal(QPoint(8, 8)));
    if (submenu) {
        if (QMenu* sub = menu->driveMenu(*submenu)) {
            menu->setActiveAction(sub->menuAction());
            // The keyboard's way into a submenu opens it at once.
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(menu, &right);
        }
    }
    return host;
}

struct TrayDrives {
    int64_t scanning;
    int64_t offline;
};

// Drives in each state the menu tells apart: scanning, connected with a label, offline with an
// ampersand in its label, and never scanned.
TrayDrives fillTray(SceneWorld& world)
{
    MountedVolume photos = SceneWorld::hardDisk("P", "Photos");
    const int64_t scanning = world.db->addDrive(photos, std::nullopt, std::nullopt);
    world.watcher.mountedAtStart.push_back(photos);
    MountedVolume backup = SceneWorld::hardDisk("B", "BACKUP_01");
    const int64_t labelled = world.db->addDrive(backup, std::nullopt, std::nullopt);
    world.db->updateDrive(labelled, "Holiday Backup", "", DriveKind::hdd);
    world.watcher.mountedAtStart.push_back(backup);
    const int64_t offline = world.db->addDrive(SceneWorld::hardDisk("T", "Cartoons"), std::nullopt, std::nullopt);
    world.db->updateDrive(offline, "Tom & Jerry", "", DriveKind::hdd);
    world.db->addDrive(SceneWorld::hardDisk("N", "New Card"), std::nullopt, std::nullopt);
    world.db->sync([&] {
        for (const int64_t id : {scanning, labelled, offline})
            world.db->connection().run("UPDATE drives SET last_scan_at=1000 WHERE id=?", {id});
    });
    world.scanner.hold = true;
    world.scanner.report = ScanProgress{12345, 200, 1'000'000, "DCIM", 0};
    AppState& state = world.start();
    state.startScan(scanning, true);
    if (!waitUntil([&] { return state.scans().contains(scanning) && state.scans().at(scanning).files == 12345; }))
        qWarning("tray menu: the scan did not report");
    return {scanning, offline};
}

} // namespace

CK_SCENE(tray_menu_empty)
{
    return trayMenu(new SceneWorld, std::nullopt);
}

CK_SCENE(tray_menu_drives)
{
    auto* world = new SceneWorld;
    fillTray(*world);
    return trayMenu(world, std::nullopt);
}

CK_SCENE(tray_menu_scanning_submenu)
{
    auto* world = new SceneWorld;
    const TrayDrives drives = fillTray(*world);
    return trayMenu(world, drives.scanning);
}

CK_SCENE(tray_menu_offline_submenu)
{
    auto* world = new SceneWorld;
    const TrayDrives drives = fillTray(*world);
    return trayMenu(world, drives.offline);
}

// A drive labelled with a thousand characters: its name shortened in its middle, the menu no
// wider than the others.
CK_SCENE(tray_menu_long_name)
{
    auto* world = new SceneWorld;
    fillTray(*world);
    const MountedVolume card = SceneWorld::hardDisk("L", "Card");
    const int64_t id = world->db->addDrive(card, std::nullopt, std::nullopt);
    world->db->updateDrive(id, "Holiday " + std::string(1000, 'x') + " end", "", DriveKind::hdd);
    world->state->reloadDrives();
    return trayMenu(world, std::nullopt);
}

namespace {

// The tray icon at each size it holds, on a light and on a dark tray.
class IconSheet : public QWidget {
public:
    IconSheet() { setFixedSize(360, 150); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor trays[] = {QColor(0xEC, 0xEC, 0xEE), QColor(0x2A, 0x2A, 0x2E)};
        for (int row = 0; row < 2; ++row) {
            const QRect band(0, row * 75, width(), 75);
            painter.fillRect(band, trays[row]);
            int x = 12;
            const QSize sizes[] = {{18, 16}, {16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}};
            for (const QSize size : sizes) {
                const QPixmap pixmap = MenuBarView::icon().pixmap(size);
                const QRect place(QPoint(x, band.center().y() - size.height() / 2), size);
                // Each size's square outlined, to see the design centred in it.
                painter.setPen(QColor(128, 128, 128, 90));
                painter.drawRect(place.adjusted(0, 0, -1, -1));
                painter.drawPixmap(place, pixmap);
                x += size.width() + 16;
            }
        }
    }
};

} // namespace

CK_SCENE(tray_icon_sizes)
{
    auto* sheet = new IconSheet;
    sheet->show();
    return sheet;
}

/*
 * Builds the application's services and the state object that uses them, then the commands, the
 * main window and the tray icon, and takes them down again in a fixed order. The commands are
 * actions shared through the menus; they, the tray and a show request from the instance object
 * lead to the same few methods here. Quitting goes through shutDown, whose flag also keeps windows
 * from being shown again afterwards.
 */
#include "app/App.h"

#include "app/AboutPanel.h"
#include "app/SingleInstance.h"
#include "catalog/Database.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/TaskBoard.h"
#include "core/SystemServices.h"
#include "core/ThumbnailJobBody.h"
#include "platform/Settings.h"
#include "ui/browser/QuickLook.h"
#include "ui/kit/AppIconChoice.h"
#include "ui/kit/NotificationCenter.h"
#include "ui/settings/AppSettingsView.h"
#include "ui/settings/MenuBarView.h"
#include "ui/settings/WidgetUserPrompts.h"
#include "ui/window/ContentView.h"
#include "ui/window/SidebarView.h"
#include "ui/window/MainWindow.h"
#include "volumes/DriveAccess.h"
#include "volumes/VolumeWatcher.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>

App::App(std::unique_ptr<SingleInstance> instance, QObject* parent)
    : QObject(parent)
    , m_instance(std::move(instance))
{
    // Qt would otherwise end the event loop with the last window; lastWindowClosed decides
    // instead, depending on whether there is a tray.
    QApplication::setQuitOnLastWindowClosed(false);
    connect(qApp, &QGuiApplication::lastWindowClosed, this, &App::lastWindowClosed);

    m_watcher = std::make_unique<VolumeWatcher>();
    m_events = std::make_unique<WatcherVolumeEvents>(*m_watcher);
    m_access = std::make_unique<DriveVolumeAccess>(DriveAccess::shared());
    // Made before the prompts, which are given a pointer to it.
    m_scheduler = std::make_unique<TimerScheduler>();
    m_prompts = std::make_unique<WidgetUserPrompts>(
        Settings::shared(),
        [this]() -> std::optional<QRect> {
            // Read at the time of the call, since the tray icon is made only at the end of
            // construction. A missing or hidden icon, or one whose place is unknown, gives no
            // rectangle.
            if (m_tray && m_tray->isVisible() && m_tray->geometry().isValid())
                return m_tray->geometry();
            return std::nullopt;
        },
        NewDrivePrompt::runModal, m_scheduler.get());
    m_clock = std::make_unique<SystemClock>();
    m_scanner = std::make_unique<CatalogDriveScanner>(Database::shared());
    m_thumbnailJobBody = std::make_unique<RealThumbnailJobBody>();
    m_ejector = std::make_unique<UDisksVolumeEjector>();
    m_loginItem = std::make_unique<AutostartLoginItem>();
    // Made after the services it is given. The header declares m_state below them, so it is also
    // destroyed before them; keep that order when adding a service.
    m_state = std::make_unique<AppState>(AppState::Services{
        .db = Database::shared(),
        .watcher = *m_events,
        .access = *m_access,
        .prompts = *m_prompts,
        .scheduler = *m_scheduler,
        .clock = *m_clock,
        .settings = Settings::shared(),
        .scanner = *m_scanner,
        .thumbnailJobBody = *m_thumbnailJobBody,
        .ejector = *m_ejector,
        .loginItem = *m_loginItem,
    });

    // The first search's rows need the type registry; it is made while the window comes up.
    m_state->warmUpTypes();

    // The commands come first because the window's menus take the actions as they are built.
    makeCommands();
    makeMainWindow();
    makeTray();
    if (m_instance)
        connect(m_instance.get(), &SingleInstance::showRequested, this, &App::showMainWindow);
    showMainWindow();
}

App::~App()
{
    // The menu refers to the coordinator; it goes first.
    m_trayMenu.reset();
    // The windows were built on the state too, and members are destroyed only after this body, so
    // they are deleted here. A settings window already closed has left a null pointer, which
    // delete ignores.
    delete m_mainWindow.data();
    delete m_settingsWindow.data();
}

void App::makeCommands()
{
    m_about = new QAction(tr("About Cairnkeeper"), this);
    m_about->setObjectName(QStringLiteral("about"));
    m_about->setMenuRole(QAction::AboutRole);
    connect(m_about, &QAction::triggered, this, [] { AboutPanel::show(); });

    m_find = new QAction(tr("Find…"), this);
    m_find->setObjectName(QStringLiteral("find"));
    m_find->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    connect(m_find, &QAction::triggered, this, [] { NotificationCenter::shared().post(NotificationCenter::focusSearch()); });

    m_newGroup = new QAction(tr("New Group…"), this);
    m_newGroup->setObjectName(QStringLiteral("newGroup"));
    m_newGroup->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    connect(m_newGroup, &QAction::triggered, this, [this] {
        // The set is copied in ascending order, so drives 7 and 3 reach the editor as 3, 7; with
        // nothing selected the list is empty.
        const std::set<int64_t>& selected = m_state->selectedDrives();
        m_state->startGroupEditor(std::vector<int64_t>(selected.begin(), selected.end()));
        showMainWindow();
    });

    m_settings = new QAction(tr("Settings…"), this);
    m_settings->setObjectName(QStringLiteral("settings"));
    m_settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    connect(m_settings, &QAction::triggered, this, &App::showSettings);

    m_quit = new QAction(tr("Quit Cairnkeeper"), this);
    m_quit->setObjectName(QStringLiteral("quit"));
    m_quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(m_quit, &QAction::triggered, this, &App::quit);
}

void App::makeMainWindow()
{
    m_mainWindow = new MainWindow(m_state.get());

    QMenuBar* bar = m_mainWindow->menuBar();
    QMenu* file = bar->addMenu(tr("&File"));
    file->addAction(m_newGroup);
    file->addSeparator();
    file->addAction(m_settings);
    file->addSeparator();
    file->addAction(m_quit);
    QMenu* edit = bar->addMenu(tr("&Edit"));
    edit->addAction(m_find);
    // Without a content view there is no sidebar and no View menu; the other menus are still made.
    if (ContentView* content = m_mainWindow->contentView()) {
        auto* sidebar = new SidebarView(*m_state);
        connect(sidebar, &SidebarView::settingsRequested, this, &App::showSettings);
        content->setSidebar(sidebar);
        QMenu* view = bar->addMenu(tr("&View"));
        view->addAction(content->sidebarAction());
    }
    QMenu* help = bar->addMenu(tr("&Help"));
    help->addAction(m_about);
}

void App::makeTray()
{
    // The tray icon does not take ownership of its context menu, so the menu is kept in a member
    // of its own.
    m_trayMenu = std::make_unique<MenuBarView>(*m_state);
    connect(m_trayMenu.get(), &MenuBarView::openMainWindowRequested, this, &App::showMainWindow);
    connect(m_trayMenu.get(), &MenuBarView::quitRequested, this, &App::quit);

    m_tray = new QSystemTrayIcon(MenuBarView::icon(), this);
    m_tray->setToolTip(QStringLiteral("Cairnkeeper"));
    m_tray->setContextMenu(m_trayMenu.get());
    // A left click shows the same menu, as the tray item of a menu-only application does.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other kinds of activation are ignored here; the context menu opens by itself. Where the
        // platform gives no icon position, the menu opens at the pointer.
        if (reason == QSystemTrayIcon::Trigger)
            m_trayMenu->popup(m_tray->geometry().isValid() ? m_tray->geometry().bottomLeft() : QCursor::pos());
    });
    m_tray->show();
}

void App::showMainWindow()
{
    // A late request, such as one from the instance object, must not bring back windows that
    // shutDown has hidden.
    if (m_shuttingDown || !m_mainWindow)
        return;
    // show() alone would leave a minimized window minimized.
    if (m_mainWindow->isMinimized())
        m_mainWindow->showNormal();
    else
        m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

void App::showSettings()
{
    if (m_shuttingDown)
        return;
    // The view deletes itself on closing, which clears the QPointer, so the next call builds a new
    // one. While it is open, the same view is reused.
    if (!m_settingsWindow) {
        auto* view = new AppSettingsView(*m_state, Settings::shared());
        view->setWindowTitle(tr("Cairnkeeper Settings"));
        view->setAttribute(Qt::WA_DeleteOnClose);
        m_settingsWindow = view;
    }
    m_settingsWindow->showOver(m_mainWindow);
}

void App::lastWindowClosed()
{
    // The tray keeps the application reachable; without one, nothing would.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        quit();
}

bool App::busy() const
{
    return m_state->tasks().runningBodies() > 0;
}

bool App::shutDown()
{
    // A repeated call does not wait again. It reports the present state, so it can give true after
    // a first call that gave false.
    if (m_shuttingDown)
        return !busy();
    // Set before the steps below, so a call that arrives during them returns early.
    m_shuttingDown = true;

    m_state->beginShutdown();
    m_prompts->setQuitting();
    // Every registered job, also one still planning; the board then stops the jobs already
    // stopped or replaced, and the wait below covers every job's body.
    m_state->stopAllThumbnails();
    m_state->tasks().stopAll();
    Settings::shared().sync();
    QuickLook::removePreviewFolder();

    if (m_tray)
        m_tray->hide();
    // Hidden before the wait, which can last three seconds.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();

    // Stopped work ends at its next check; give it a bounded time to do so.
    const QDeadlineTimer deadline(quitWaitMs);
    // The deadline started before this wait, so the checkpoint gets what is left of the 3000 ms,
    // but at least 1000. Work that ends after 500 ms leaves about 2500; work that takes 2800
    // leaves 200, which is raised to 1000, so both together can be allowed about four seconds.
    const bool stopped = m_state->tasks().waitForAll(quitWaitMs);
    // The process ends without closing the catalog: merge its log into the catalog file, so the
    // file alone holds the archive (a backup that copies only it loses nothing).
    m_state->db().checkpoint(int(std::max<qint64>(deadline.remainingTime(), checkpointWaitMs)));
    return stopped;
}

void App::quit()
{
    // The result is not used: the event loop is left with code 0 even when work is still running.
    shutDown();
    QCoreApplication::exit(0);
}

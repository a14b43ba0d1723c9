#pragma once

#include "ui/window/MainWindow.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>

class AppSettingsView;
class AppState;
class CatalogDriveScanner;
class MenuBarView;
class QAction;
class QSystemTrayIcon;
class QWidget;
class SingleInstance;
class ThumbnailJobBody;
class TimerScheduler;
class SystemClock;
class VolumeWatcher;
class WatcherVolumeEvents;
class DriveVolumeAccess;
class UDisksVolumeEjector;
class AutostartLoginItem;
class WidgetUserPrompts;

// The application: its coordinator and services, the main window ("main"), the
// settings window, the tray icon with its menu, the commands, and the orderly quit. Closing the
// last window leaves it running in the tray; without a tray it quits.
class App : public QObject {
    Q_OBJECT
public:
    // Longest wait at quit for background work to stop before the process ends regardless.
    static constexpr int quitWaitMs = 3000;
    // Least time given to merging the catalog's log at quit, even when the wait used the rest.
    static constexpr int checkpointWaitMs = 1000;

    // Builds everything and shows the main window. The caller holds `instance`, the claim on
    // the catalog folder, for the life of the application.
    explicit App(std::unique_ptr<SingleInstance> instance, QObject* parent = nullptr);
    ~App() override;

    AppState& state() { return *m_state; }
    MainWindow* mainWindow() const { return m_mainWindow; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    WidgetUserPrompts& prompts() { return *m_prompts; }
    QAction* aboutCommand() const { return m_about; }
    QAction* findCommand() const { return m_find; }
    QAction* newGroupCommand() const { return m_newGroup; }

    // Brings the main window back, reopening it when it was closed, and to the front.
    void showMainWindow();
    void showSettings();

    // Stops what runs and tidies up: no prompt opens any more, tasks are cancelled, settings
    // written, the preview folder removed; then waits up to quitWaitMs for the background work
    // and merges the catalog's log into its file. Gives whether the work stopped in time. Runs
    // once; later calls return at once.
    bool shutDown();
    bool shuttingDown() const { return m_shuttingDown; }
    // shutDown, then leaves the event loop.
    void quit();

    // Whether background work of the coordinator still runs.
    bool busy() const;

private:
    void makeCommands();
    void makeMainWindow();
    void makeTray();
    void lastWindowClosed();

    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<VolumeWatcher> m_watcher;
    std::unique_ptr<WatcherVolumeEvents> m_events;
    std::unique_ptr<DriveVolumeAccess> m_access;
    std::unique_ptr<WidgetUserPrompts> m_prompts;
    std::unique_ptr<TimerScheduler> m_scheduler;
    std::unique_ptr<SystemClock> m_clock;
    std::unique_ptr<CatalogDriveScanner> m_scanner;
    std::unique_ptr<ThumbnailJobBody> m_thumbnailJobBody;
    std::unique_ptr<UDisksVolumeEjector> m_ejector;
    std::unique_ptr<AutostartLoginItem> m_loginItem;
    std::unique_ptr<AppState> m_state;

    QAction* m_about = nullptr;
    QAction* m_find = nullptr;
    QAction* m_newGroup = nullptr;
    QAction* m_settings = nullptr;
    QAction* m_quit = nullptr;

    QPointer<MainWindow> m_mainWindow;
    QPointer<AppSettingsView> m_settingsWindow;
    QSystemTrayIcon* m_tray = nullptr;
    std::unique_ptr<MenuBarView> m_trayMenu;
    bool m_shuttingDown = false;
};

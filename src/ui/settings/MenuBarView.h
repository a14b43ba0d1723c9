#pragma once

#include <QIcon>
#include <QMenu>

#include <cstdint>
#include <map>
#include <vector>

class AppState;
class QAction;
struct Drive;

// The tray icon's menu: one submenu per archived drive (open, scan or rescan, cancel, eject), then
// the main window, Launch at Login and quit. It follows the coordinator in place: titles, enabled
// and visible items change on the same actions, and a drive's submenu is added, removed or moved
// only when drives come, go or reorder, so an open submenu stays open while a scan reports.
class MenuBarView : public QMenu {
    Q_OBJECT
public:
    explicit MenuBarView(AppState& state, QWidget* parent = nullptr);

    // The tray icon: three stacked drives with their lamps cut out, drawn once on first use, at
    // 18 × 16 and square at the sizes trays ask for.
    static const QIcon& icon();
    // One render of it: 18 × 16 at scale 1 when `side` is 0, else a square of `side`, the design
    // centred.
    static QPixmap drawIcon(qreal scale, int side = 0);
    // The square sides the icon holds.
    static constexpr int squareSides[] = {16, 22, 24, 32, 48};

    // A drive's title: its state's dot, its name, then its size or its scan's file count.
    static QString driveTitle(const AppState& state, const Drive& drive);
    // The widest a drive's title is shown, in pixels of the menu's font: a longer name is
    // shortened in its middle (the whole title is the item's tooltip and accessible name).
    static constexpr int titleWidth = 400;

    // The submenu of a drive; none when the drive is not listed.
    QMenu* driveMenu(int64_t driveId) const;
    QAction* emptyNotice() const { return m_empty; }
    QAction* launchAtLoginAction() const { return m_launchAtLogin; }

signals:
    void openMainWindowRequested();
    void quitRequested();

private:
    struct DriveItems {
        QMenu* menu = nullptr;
        QAction* open = nullptr;
        QAction* cancel = nullptr;
        QAction* scan = nullptr;
        QAction* eject = nullptr;
    };

    DriveItems makeDriveItems(int64_t driveId);
    // Matches the submenus to the coordinator's drives, then brings every item up to date.
    void follow();
    void showDrive(const DriveItems& items, const Drive& drive);
    // The title with the name given in place of the drive's own.
    static QString titleWithName(const AppState& state, const Drive& drive, const QString& name);
    void showLaunchAtLogin();

    AppState& m_state;
    QAction* m_empty;
    QAction* m_firstSeparator;
    QAction* m_launchAtLogin;
    std::map<int64_t, DriveItems> m_drives;
    std::vector<int64_t> m_order;
};

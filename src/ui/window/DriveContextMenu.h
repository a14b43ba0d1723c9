#pragma once

#include "catalog/Drive.h"
#include "platform/ShowInFileManager.h"

#include <QMenu>
#include <QPointer>

class AppState;
class DriveTileView;
class QPoint;

// A drive's context menu: open, scan or cancel the scan, show its volume in the file manager and
// eject it, set its colour, icon style, manufacturer and group, edit its note and open its
// settings. Built anew each time it opens, from the drive record its caller holds and the
// coordinator's state at that moment; it keeps no state of its own. Each item calls the
// coordinator when chosen. The group items act on the whole selection when this drive is part of
// it; the menu never changes the selection.
class DriveContextMenu : public QMenu {
    Q_OBJECT
public:
    DriveContextMenu(AppState& state, const Drive& drive, QWidget* parent = nullptr);

    // Opens the menu at the global position `at` without waiting for it to close: a scan that ends
    // while it is open reloads the drives, and the view that asked may go. The menu hangs on
    // `parent`'s window and deletes itself once closed.
    static DriveContextMenu* open(AppState& state, const Drive& drive, const QPoint& at, QWidget* parent);
    // Gives a card or row its context menu: a secondary click opens the menu of the drive it shows.
    static void attach(AppState& state, DriveTileView& view);

    QMenu* colorMenu() const { return m_color; }
    QMenu* iconMenu() const { return m_icon; }
    QMenu* manufacturerMenu() const { return m_manufacturer; }
    QMenu* groupMenu() const { return m_group; }
    // How long the file manager has to answer "Show in File Manager" before the desktop opens the
    // mount point instead.
    void setAnswerTimeout(int ms) { m_answerTimeoutMs = ms; }

    // The edge of the icon submenu's drive images: the images' own size, so nothing is scaled.
    static constexpr int iconImageSize = 30;

private:
    void fillItems(AppState& state, const Drive& drive);
    void fillIconMenu(const Drive& drive);
    void fillManufacturerMenu(const Drive& drive);
    void fillGroupMenu(AppState& state, const Drive& drive);

    QPointer<AppState> m_state;
    QMenu* m_color = nullptr;
    QMenu* m_icon = nullptr;
    QMenu* m_manufacturer = nullptr;
    QMenu* m_group = nullptr;
    int m_answerTimeoutMs = ShowInFileManager::answerTimeoutMs;
};

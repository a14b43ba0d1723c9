#pragma once

#include "ui/window/DriveActionHandlers.h"

#include <QObject>
#include <QPointer>

#include <cstdint>

class AppState;
class DriveActions;
class ScanControls;
class UnarchivedRow;

// The coordinator's operations behind a drive's buttons: start a scan (the user may be asked for
// access), cancel it, show the drive's browser (not animated) and eject. Safe to call after the
// coordinator is gone (they then do nothing).
DriveActionHandlers driveActionHandlers(AppState& state);

// Hands the volume of a row not in the archive to the coordinator: "Ignore" and "Add & Scan".
void connectUnarchivedRow(AppState& state, UnarchivedRow& row);

// Keeps one DriveActions of a single placement (the drive browser's header) in step with the
// coordinator: the drive's record, whether it is connected, its scan and every progress report.
// Owned by the actions it binds. Grids of cards push their facts themselves.
class DriveActionsBinder : public QObject {
    Q_OBJECT
public:
    DriveActionsBinder(AppState& state, DriveActions* actions, int64_t driveId);

private:
    void push();

    QPointer<AppState> m_state;
    DriveActions* m_actions;
    int64_t m_driveId;
};

// The same for the ScanControls of the drive browser's placeholder.
class ScanControlsBinder : public QObject {
    Q_OBJECT
public:
    ScanControlsBinder(AppState& state, ScanControls* controls, int64_t driveId);

private:
    void push();

    QPointer<AppState> m_state;
    ScanControls* m_controls;
    int64_t m_driveId;
};

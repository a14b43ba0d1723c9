/*
 * Carries clicks from drive controls to the coordinator and the coordinator's state back to the
 * controls. Clicks go through lambdas that hold a guarded AppState pointer. In the other
 * direction, four AppState signals run a binder's push(), which reads the drive's facts afresh and
 * sets them one by one. Both binders share this code through templates, so the two control classes
 * need matching setters but no common base.
 */
#include "ui/window/DriveControlsBinder.h"

#include "catalog/SidebarItem.h"
#include "core/AppState.h"
#include "ui/window/DriveActions.h"
#include "ui/window/ScanControls.h"
#include "ui/window/UnarchivedRow.h"

DriveActionHandlers driveActionHandlers(AppState& state)
{
    const QPointer<AppState> s(&state);
    DriveActionHandlers handlers;
    handlers.startScan = [s](int64_t id) {
        if (s)
            s->startScan(id, true);
    };
    handlers.cancelScan = [s](int64_t id) {
        if (s)
            s->cancelScan(id);
    };
    handlers.open = [s](int64_t id) {
        if (s)
            s->setSelection(SidebarItem::drive(id));
    };
    handlers.eject = [s](int64_t id) {
        if (!s)
            return;
        // The coordinator works on the record it holds now, not one the button may have kept.
        if (const std::optional<Drive> drive = s->drive(id))
            s->eject(*drive);
    };
    return handlers;
}

void connectUnarchivedRow(AppState& state, UnarchivedRow& row)
{
    const QPointer<AppState> s(&state);
    row.setOnIgnore([s](const MountedVolume& volume) {
        if (s)
            s->ignoreVolume(volume);
    });
    row.setOnAdd([s](const MountedVolume& volume) {
        if (s)
            s->addVolume(volume);
    });
}

namespace {

template <typename Controls>
void pushFacts(const AppState& state, Controls* controls, int64_t driveId)
{
    // A drive the coordinator no longer holds changes nothing: the controls keep the facts last
    // pushed.
    const std::optional<Drive> drive = state.drive(driveId);
    if (!drive)
        return;
    controls->setDrive(*drive);
    controls->setConnected(state.isConnected(*drive));
    // An entry in the scans map is what makes a drive count as scanning. The same lookup supplies
    // the progress, so the two cannot disagree, and a finished scan clears the progress with
    // nullopt.
    const auto scan = state.scans().find(driveId);
    const bool scanning = scan != state.scans().end();
    controls->setScanning(scanning);
    controls->setEjecting(state.isEjecting(driveId));
    controls->setProgress(scanning ? std::optional(scan->second) : std::nullopt);
}

// With the binder as receiver, Qt drops the connections when it is destroyed.
template <typename Binder>
void follow(AppState& state, Binder* binder, void (Binder::*push)())
{
    QObject::connect(&state, &AppState::drivesChanged, binder, push);
    QObject::connect(&state, &AppState::mountedChanged, binder, push);
    QObject::connect(&state, &AppState::scansChanged, binder, push);
    QObject::connect(&state, &AppState::ejectingChanged, binder, push);
}

} // namespace

// Being a child of the actions, the binder goes when they go, which is why a plain pointer to them
// is enough. The closing push() supplies the first facts, since the signals report later changes
// alone.
DriveActionsBinder::DriveActionsBinder(AppState& state, DriveActions* actions, int64_t driveId)
        : QObject(actions), m_state(&state), m_actions(actions), m_driveId(driveId)
{
    actions->setHandlers(driveActionHandlers(state));
    follow(state, this, &DriveActionsBinder::push);
    push();
}

void DriveActionsBinder::push()
{
    if (m_state)
        pushFacts(*m_state, m_actions, m_driveId);
}

ScanControlsBinder::ScanControlsBinder(AppState& state, ScanControls* controls, int64_t driveId)
        : QObject(controls), m_state(&state), m_controls(controls), m_driveId(driveId)
{
    const DriveActionHandlers handlers = driveActionHandlers(state);
    controls->setOnStartScan(handlers.startScan);
    controls->setOnCancelScan(handlers.cancelScan);
    follow(state, this, &ScanControlsBinder::push);
    push();
}

void ScanControlsBinder::push()
{
    if (m_state)
        pushFacts(*m_state, m_controls, m_driveId);
}

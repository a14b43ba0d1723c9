#include "core/AppState.h"

#include "catalog/Database.h"
#include "core/ErrorText.h"
#include "core/TaskBoard.h"
#include "core/VolumeAccess.h"

void AppState::removeDrive(const Drive& drive)
{
    const int64_t id = drive.id;
    if (m_removing.contains(id))
        return;
    // A running scan stops and keeps nothing; one still waiting to start is given up.
    cancelScan(id);
    m_scanStarts.erase(id);
    m_services.access.forget(drive.volumeUUID);
    // The job stops now; its store goes once the job has let go of it, away from the main thread.
    deleteThumbnails(drive);
    if (m_selection && m_selection->isDrive() && m_selection->driveId() == id)
        setSelection(SidebarItem::overview());
    emptyAnalysisCaches();

    // Until its row is gone the drive stays hidden and nothing starts for it: the end of the
    // cancelled scan (a reload, then thumbnails) would otherwise bring it and its store back.
    m_removing.insert(id);
    std::vector<Drive> kept = m_drives;
    std::erase_if(kept, [&](const Drive& d) { return d.id == id; });
    assign(m_drives, std::move(kept), &AppState::drivesChanged);

    Database& db = m_services.db;
    m_tasks->start(
        TaskKind::removal, id, TaskPriority::utility,
        [this, &db, id](const TaskBoard::Context& task) -> std::optional<QString> {
            try {
                db.deleteDrive(id);
            } catch (const std::exception& e) {
                return describeError(e);
            }
            task.report([this, id] { driveDeleted(id); });
            // Stopped at quit, the next start finishes it.
            db.processPendingDeletes(task.stop());
            return std::nullopt;
        },
        [this, id](std::optional<QString> failure) {
            // The drive comes back with the reload; its grant and store are gone already.
            if (failure) {
                m_removing.erase(id);
                setErrorMessage(*failure);
            }
            reloadDrives();
        });
}

void AppState::driveDeleted(int64_t driveId)
{
    m_removing.erase(driveId);
    // A load that ran meanwhile may have counted the drive.
    emptyAnalysisCaches();
}

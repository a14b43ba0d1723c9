#include "core/AppState.h"

#include "catalog/CountForm.h"
#include "catalog/Database.h"
#include "catalog/IsolatedName.h"
#include "core/DriveScanner.h"
#include "core/ErrorText.h"
#include "core/TaskBoard.h"
#include "core/Scheduler.h"
#include "core/Clock.h"
#include "core/UserPrompts.h"
#include "core/VolumeAccess.h"
#include "core/VolumeEvents.h"
#include "volumes/ScanError.h"

#include <QLocale>

#include <utility>

void AppState::startScan(int64_t driveId, bool requestAccess)
{
    // An eject under way unmounts the volume soon: a scan would make the system refuse it, or a
    // forced eject would cut the scan off.
    if (m_shuttingDown || hasScanTask(driveId) || m_scanStarts.contains(driveId) || m_removing.contains(driveId) ||
        isEjecting(driveId))
        return;
    const std::optional<Drive> drive = this->drive(driveId);
    if (!drive)
        return;
    const std::optional<MountedVolume> volume = mountedVolume(*drive);
    if (!volume)
        return;
    if (!m_services.access.volumeURL(*volume)) {
        if (!requestAccess || !m_services.access.requestAccess(*volume))
            return;
    }
    // The access panel may have run its own event loop: the drive may have gone meanwhile.
    if (m_shuttingDown || hasScanTask(driveId) || m_scanStarts.contains(driveId) || isEjecting(driveId) ||
        !this->drive(driveId) || !m_mounted.contains(volume->uuid))
        return;

    const uint64_t ticket = ++m_lastScanStart;
    m_scanStarts[driveId] = ticket;
    m_services.watcher.describe(m_mounted.at(volume->uuid).url, this,
                                [this, driveId, ticket, uuid = volume->uuid](std::optional<MountedVolume> fresh) {
                                    continueScan(driveId, ticket, uuid, std::move(fresh));
                                });
}

void AppState::continueScan(int64_t driveId, uint64_t ticket, const std::string& volumeUUID,
                            std::optional<MountedVolume> fresh)
{
    const auto start = m_scanStarts.find(driveId);
    if (start == m_scanStarts.end() || start->second != ticket)
        return;
    m_scanStarts.erase(start);
    // What held when the scan was asked for must still hold now that the description is here.
    if (m_shuttingDown || hasScanTask(driveId))
        return;
    std::optional<Drive> drive = this->drive(driveId);
    if (!drive || drive->volumeUUID != volumeUUID || !m_mounted.contains(volumeUUID))
        return;
    MountedVolume volume = m_mounted.at(volumeUUID);

    if (fresh) {
        // Another volume at the same place (swapped before the watcher said so) is not this
        // drive: scanning it would replace the drive's index with a stranger's.
        if (fresh->uuid != volumeUUID)
            return;
        volume = *fresh;
        m_mounted[volumeUUID] = volume;
        emit mountedChanged();
        notifyChanged();
        refreshDriveRow(driveId, volume);
        reloadDrives();
        // With the kind refreshed from the fresh description, unless chosen by hand.
        drive = this->drive(driveId);
        if (!drive)
            return;
    }
    const DriveKind kind = drive->kind;

    stopThumbnails(driveId);
    const bool hadOutcomes = m_finishedTasks.erase({driveId, TaskKey::Step::scan}) +
                             m_finishedTasks.erase({driveId, TaskKey::Step::thumbnails});
    m_outcomeIds.erase({driveId, TaskKey::Step::scan});
    m_outcomeIds.erase({driveId, TaskKey::Step::thumbnails});
    if (hadOutcomes) {
        emit finishedTasksChanged();
        notifyChanged();
    }
    m_scans[driveId] = ScanProgress{};
    emit scansChanged();
    notifyChanged();
    m_disconnectedScans.erase(driveId);

    DriveScanner& scanner = m_services.scanner;
    Database& db = m_services.db;
    m_tasks->start(
        TaskKind::scan, driveId, TaskPriority::utility,
        [this, &scanner, &db, driveId, root = volume.url, name = volume.name, kind](const TaskBoard::Context& task) {
            ScanEnd end;
            try {
                end.result = scanner.scan(
                    driveId, root, name, kind,
                    [this, &task, driveId](const ScanProgress& progress) {
                        // Applied only while this scan is the drive's current one, so a late
                        // report cannot bring back a finished scan's row.
                        task.report([this, driveId, progress] {
                            m_scans[driveId] = progress;
                            emit scansChanged();
                            notifyChanged();
                        });
                    },
                    task.stop());
            } catch (const TaskCancelled&) {
            } catch (const ScanError& e) {
                end.error = e.errorDescription();
                end.indexReplaced = e.code() == ScanError::Code::previousIndexLeft;
            } catch (const DBError& e) {
                end.error = e.errorDescription();
                end.catalogDamaged = e.isDamage();
                // The person frees space where the catalog is, knowing the archive is intact.
                if (e.isFull())
                    *end.error += QLatin1Char(' ') + tr("The previous index was kept.");
            } catch (const std::exception& e) {
                end.error = describeError(e);
            } catch (...) {
                end.error = tr("Unknown error");
            }
            // The end's reload, read here: a read handed to the catalog's reader waits until that
            // thread gets a processor, which the scan's last work (the switch, the old rows'
            // deletion, the log's merge) and a busy machine keep for a hundred milliseconds and
            // more; the window's thread would stand still meanwhile.
            try {
                end.drives = db.numberedDrives();
            } catch (const std::exception&) {
                // The main thread reads again, and tells of the failure.
            }
            return end;
        },
        [this, driveId](ScanEnd end) { scanFinished(driveId, std::move(end)); });
}

void AppState::cancelScan(int64_t driveId)
{
    m_tasks->cancel(TaskKind::scan, driveId);
}

void AppState::scanFinished(int64_t driveId, ScanEnd end)
{
    // The task board has already let go of the scan: the drive counts as scanned no longer.
    m_scans.erase(driveId);
    emit scansChanged();
    notifyChanged();
    const bool disconnected = m_disconnectedScans.erase(driveId) > 0;
    // A scan that failed in a damaged catalog failed because of the damage, whatever step met it:
    // its outcome and the message both say so.
    if (end.error && !end.catalogDamaged) {
        if (const std::optional<DBError> damage = m_services.db.damage()) {
            end.error = damage->errorDescription();
            end.catalogDamaged = true;
        }
    }
    if (end.catalogDamaged)
        end.indexReplaced = false;

    if (end.drives)
        applyDrives(*std::exchange(end.drives, std::nullopt));
    else
        reloadDrives();
    emptyAnalysisCaches();
    if (end.result) {
        // The scan put the drive's new names in place with its switch; this reads them only
        // where it could not (names that could not be held), and lets go of what was replaced.
        Database& db = m_services.db;
        m_tasks->start(
            TaskKind::cleanup, driveId, TaskPriority::utility,
            [&db](const TaskBoard::Context& task) { db.refreshNameIndexes(task.stop()); }, [] {});
    }

    const std::optional<Drive> drive = this->drive(driveId);
    const QString name = drive ? isolatedName(drive->displayName()) : tr("the drive");
    const Date now = m_services.clock.now();
    if (end.error)
        recordOutcome(driveId, TaskKey::Step::scan, {true, *end.error, now});
    else if (end.result)
        recordOutcome(driveId, TaskKey::Step::scan,
                      {false, countedText("AppState", end.result->files, "%1 file", "%1 files"), now});
    else if (disconnected)
        setErrorMessage(tr("“%1” was disconnected during the scan. The previous index was kept.").arg(name));

    // A Time Machine volume that could not be read fully gets its own notice; whether it is one
    // is asked of the volume afresh, away from the main thread.
    if (end.error || (end.result && end.result->unreadable > 0)) {
        if (const std::optional<MountedVolume> mounted = drive ? mountedVolume(*drive) : std::nullopt) {
            m_services.watcher.describe(mounted->url, this,
                                        [this, driveId, name, end, uuid = mounted->uuid](std::optional<MountedVolume> fresh) {
                                            if (fresh && fresh->uuid != uuid)
                                                fresh.reset();
                                            finishScanEnd(driveId, name, end, std::move(fresh));
                                        });
            return;
        }
    }
    finishScanEnd(driveId, name, end, std::nullopt);
}

void AppState::finishScanEnd(int64_t driveId, const QString& name, const ScanEnd& end, std::optional<MountedVolume> fresh)
{
    if (end.catalogDamaged) {
        reportCatalogDamage(*end.error);
        return;
    }
    if (fresh && fresh->isTimeMachine) {
        const std::optional<Drive> drive = this->drive(driveId);
        const std::string key = std::string("tm|") + (fresh->isEncrypted ? "1" : "0") + "|" + fresh->filesystem;
        if (drive && key != drive->tmNotice) {
            try {
                m_services.db.setTimeMachineNotice(driveId, key);
            } catch (const DBError&) {
            }
            reloadDrives();
            if (!m_shuttingDown)
                m_services.prompts.timeMachineNotice(name);
        }
        return;
    }

    if (end.error && end.indexReplaced) {
        setErrorMessage(tr("%1 was scanned and its new index is in place. %2").arg(name, *end.error));
        return;
    }
    if (end.error) {
        setErrorMessage(tr("Scanning %1 failed: %2").arg(name, *end.error));
        return;
    }
    if (m_shuttingDown)
        return;
    startThumbnails(driveId);
    if (end.result && end.result->files == 0 && end.result->folders == 0 && end.result->unreadable > 0)
        setErrorMessage(tr("Cairnkeeper couldn't read %1. Check that your user may read the drive's files "
                           "(its permissions and mount options), then scan again.")
                            .arg(name));
}

void AppState::recordOutcome(int64_t driveId, TaskKey::Step step, TaskOutcome outcome)
{
    const TaskKey key{driveId, step};
    const bool failed = outcome.failed;
    m_finishedTasks[key] = std::move(outcome);
    // Two outcomes may share a time stamp; each recording gets a number of its own.
    const uint64_t id = ++m_lastOutcomeId;
    m_outcomeIds[key] = id;
    emit finishedTasksChanged();
    notifyChanged();
    m_services.scheduler.after(failed ? 15000 : 5000, this, [this, key, id] { expireOutcome(key, id); });
}

void AppState::expireOutcome(TaskKey key, uint64_t outcomeId)
{
    const auto it = m_outcomeIds.find(key);
    if (it == m_outcomeIds.end() || it->second != outcomeId)
        return;
    m_outcomeIds.erase(it);
    // An outcome that runs out leaves with the standard ease; a dismissed one goes at once.
    animated(ChangeAnimation::standard, [&] {
        m_finishedTasks.erase(key);
        emit finishedTasksChanged();
    });
    notifyChanged();
}

void AppState::dismissOutcome(int64_t driveId, TaskKey::Step step)
{
    const TaskKey key{driveId, step};
    m_outcomeIds.erase(key);
    if (m_finishedTasks.erase(key)) {
        emit finishedTasksChanged();
        notifyChanged();
    }
}

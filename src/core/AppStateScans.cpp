#include "core/AppState.h"

#include "catalog/Database.h"
#include "core/DriveScanner.h"
#include "core/ErrorText.h"
#include "core/ScanTask.h"
#include "core/Scheduler.h"
#include "core/Clock.h"
#include "core/UserPrompts.h"
#include "core/VolumeAccess.h"
#include "core/VolumeEvents.h"

#include <QLocale>

void AppState::startScan(int64_t driveId, bool requestAccess)
{
    if (m_shuttingDown || m_scanTasks.contains(driveId))
        return;
    const std::optional<Drive> drive = this->drive(driveId);
    if (!drive)
        return;
    std::optional<MountedVolume> volume = mountedVolume(*drive);
    if (!volume)
        return;
    if (!m_services.access.volumeURL(*volume)) {
        if (!requestAccess || !m_services.access.requestAccess(*volume))
            return;
    }
    // The access panel may have run its own event loop: the drive may have gone meanwhile.
    if (m_shuttingDown || m_scanTasks.contains(driveId) || !this->drive(driveId) || !m_mounted.contains(volume->uuid))
        return;
    volume = m_mounted.at(volume->uuid);

    if (std::optional<MountedVolume> fresh = m_services.watcher.describe(volume->url)) {
        // Another volume at the same place (swapped before the watcher said so) is not this
        // drive: scanning it would replace the drive's index with a stranger's.
        if (fresh->uuid != volume->uuid)
            return;
        volume = fresh;
        m_mounted[volume->uuid] = *volume;
        emit mountedChanged();
        emit changed();
        try {
            m_services.db.refreshDrive(driveId, *volume);
        } catch (const DBError&) {
        }
        reloadDrives();
    }

    stopThumbnails(driveId);
    const bool hadOutcomes = m_finishedTasks.erase({driveId, TaskKey::Step::scan}) +
                             m_finishedTasks.erase({driveId, TaskKey::Step::thumbnails});
    m_outcomeIds.erase({driveId, TaskKey::Step::scan});
    m_outcomeIds.erase({driveId, TaskKey::Step::thumbnails});
    if (hadOutcomes) {
        emit finishedTasksChanged();
        emit changed();
    }
    m_scans[driveId] = ScanProgress{};
    emit scansChanged();
    emit changed();

    auto task = std::make_unique<ScanTask>();
    DriveScanner& scanner = m_services.scanner;
    const std::string root = volume->url;
    const std::string name = volume->name;
    // The worker reports by queueing calls to this object; the destructor stops and joins it
    // first, and a call still queued when this object is gone is dropped by Qt.
    task->thread = std::jthread([this, &scanner, driveId, root, name](std::stop_token stop) {
        std::optional<ScanProgress> result;
        std::optional<QString> error;
        try {
            result = scanner.scan(
                driveId, root, name,
                [this, driveId](const ScanProgress& progress) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, driveId, progress] {
                            // A late report must not bring back a finished scan's row.
                            if (!m_scanTasks.contains(driveId))
                                return;
                            m_scans[driveId] = progress;
                            emit scansChanged();
                            emit changed();
                        },
                        Qt::QueuedConnection);
                },
                stop);
        } catch (const TaskCancelled&) {
        } catch (const std::exception& e) {
            error = describeError(e);
        } catch (...) {
            error = tr("Unknown error");
        }
        QMetaObject::invokeMethod(
            this, [this, driveId, result, error] { scanFinished(driveId, result, error); }, Qt::QueuedConnection);
    });
    m_scanTasks[driveId] = std::move(task);
}

void AppState::cancelScan(int64_t driveId)
{
    if (auto it = m_scanTasks.find(driveId); it != m_scanTasks.end())
        it->second->thread.request_stop();
}

void AppState::emptyAnalysisCaches()
{
    assign(m_duplicates, std::optional<DuplicateSummary>(), &AppState::duplicatesChanged);
    assign(m_sharedCopies, std::optional<std::vector<SharedItem>>(), &AppState::sharedCopiesChanged);
    assign(m_fileTypes, std::optional<std::vector<FileTypeTotal>>(), &AppState::fileTypesChanged);
    m_driveFileTypes.clear();
}

void AppState::scanFinished(int64_t driveId, std::optional<ScanProgress> result, std::optional<QString> error)
{
    m_scans.erase(driveId);
    emit scansChanged();
    emit changed();
    // The worker has posted this as its last act; joining it here is immediate.
    m_scanTasks.erase(driveId);

    reloadDrives();
    emptyAnalysisCaches();

    const std::optional<Drive> drive = this->drive(driveId);
    const QString name = drive ? QString::fromUtf8(drive->displayName()) : tr("the drive");
    const Date now = m_services.clock.now();
    if (error)
        recordOutcome(driveId, TaskKey::Step::scan, {true, *error, now});
    else if (result)
        recordOutcome(driveId, TaskKey::Step::scan,
                      {false, tr("%1 files").arg(QLocale().toString(static_cast<qlonglong>(result->files))), now});

    if (error || (result && result->unreadable > 0)) {
        const std::optional<MountedVolume> mounted = drive ? mountedVolume(*drive) : std::nullopt;
        std::optional<MountedVolume> fresh = mounted ? m_services.watcher.describe(mounted->url) : std::nullopt;
        if (fresh && fresh->uuid != mounted->uuid)
            fresh.reset();
        if (drive && fresh && fresh->isTimeMachine) {
            const std::string key = std::string("tm|") + (fresh->isEncrypted ? "1" : "0") + "|" + fresh->filesystem;
            if (key != drive->tmNotice) {
                try {
                    m_services.db.setTimeMachineNotice(driveId, key);
                } catch (const DBError&) {
                }
                reloadDrives();
                m_services.prompts.timeMachineNotice(name);
            }
            return;
        }
    }

    if (error) {
        setErrorMessage(tr("Scanning %1 failed: %2").arg(name, *error));
        return;
    }
    if (m_shuttingDown)
        return;
    startThumbnails(driveId);
    if (result && result->files == 0 && result->folders == 0 && result->unreadable > 0)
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
    emit changed();
    m_services.scheduler.after(failed ? 15000 : 5000, this, [this, key, id] { expireOutcome(key, id); });
}

void AppState::expireOutcome(TaskKey key, uint64_t outcomeId)
{
    const auto it = m_outcomeIds.find(key);
    if (it == m_outcomeIds.end() || it->second != outcomeId)
        return;
    m_outcomeIds.erase(it);
    m_finishedTasks.erase(key);
    emit finishedTasksChanged();
    emit changed();
}

void AppState::dismissOutcome(int64_t driveId, TaskKey::Step step)
{
    const TaskKey key{driveId, step};
    m_outcomeIds.erase(key);
    if (m_finishedTasks.erase(key)) {
        emit finishedTasksChanged();
        emit changed();
    }
}

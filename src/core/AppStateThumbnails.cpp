#include "core/AppState.h"

#include "catalog/Database.h"
#include "catalog/SizeFormat.h"
#include "core/Clock.h"
#include "core/ErrorText.h"
#include "core/TaskBoard.h"
#include "core/ThumbnailJobBody.h"
#include "core/VolumeAccess.h"
#include "platform/Settings.h"
#include "platform/TaskCancelled.h"
#include "thumbnails/ThumbnailLibrary.h"
#include "thumbnails/ThumbnailSettings.h"

#include <QLocale>

#include <chrono>

namespace {

// What a job is started with; its body touches no coordinator field.
struct JobStart {
    int64_t driveId = 0;
    std::string volumeUUID;
    std::string root;
    std::set<MediaKind> kinds;
    int px = 256;
    int64_t limitBytes = 0;
    std::string folder;
};

using Outcome = ThumbnailJob::Outcome;

} // namespace

void AppState::startThumbnails(int64_t driveId)
{
    if (m_shuttingDown)
        return;
    Settings& settings = m_services.settings;
    const ThumbnailSettings thumbs(settings);
    if (!thumbs.enabled() || m_thumbTasks.contains(driveId) || m_scans.contains(driveId))
        return;
    const std::optional<Drive> drive = this->drive(driveId);
    if (!drive || !drive->rootId)
        return;
    for (const QString& off : settings.textList(QStringLiteral("thumbsOffDrives"))) {
        if (off.toStdString() == drive->volumeUUID)
            return;
    }
    const std::optional<MountedVolume> volume = mountedVolume(*drive);
    if (!volume)
        return;
    const std::optional<std::string> root = m_services.access.volumeURL(*volume);
    if (!root)
        return;

    JobStart start{driveId,
                   drive->volumeUUID,
                   *root,
                   thumbs.kinds(),
                   thumbs.size().pixelSize(),
                   thumbs.limitBytes(),
                   m_thumbLibrary->directory()};
    m_thumbStarted[driveId] = m_services.clock.now();
    clearThumbnailOutcome(driveId);
    const uint64_t job = ++m_lastThumbJob;
    m_thumbTasks[driveId] = job;

    Database& db = m_services.db;
    ThumbnailJobBody& body = m_services.thumbnailJobBody;
    ThumbnailLibrary& library = *m_thumbLibrary;
    m_tasks->start(
        TaskKind::thumbnails, driveId, TaskPriority::utility,
        [this, &db, &body, &library, job, start = std::move(start)](const TaskBoard::Context& task) {
            // Everything the run holds (the store above all) is let go before its end is posted,
            // so whoever waits for the end may touch the store's file.
            const ThumbnailEnd end = [&]() -> ThumbnailEnd {
                std::vector<MediaFile> files;
                try {
                    files = db.mediaFiles(start.driveId, start.kinds);
                } catch (const std::exception&) {
                    // An empty list would delete every stored thumbnail: the run is skipped.
                    return {};
                }
                const std::shared_ptr<ThumbnailStore> store = library.store(start.volumeUUID, !files.empty());
                if (!store)
                    return {};
                ThumbnailJobBody::Run run{start.driveId, start.volumeUUID, ThumbnailJob{}, std::move(files)};
                run.job.store = store;
                run.job.root = start.root;
                run.job.px = start.px;
                run.job.concurrency = 3;
                run.job.limitBytes = start.limitBytes;
                run.job.storageDir = start.folder;

                // Throttled here, before the hop, so the main thread sees a report at most about
                // three times a second, and always the first and the last.
                std::optional<std::chrono::steady_clock::time_point> lastReport;
                const auto progress = [&](const ThumbnailJobProgress& p) {
                    const auto now = std::chrono::steady_clock::now();
                    if (p.done != p.total && lastReport && now - *lastReport <= std::chrono::milliseconds(300))
                        return;
                    lastReport = now;
                    QMetaObject::invokeMethod(
                        this, [this, driveId = start.driveId, job, p] { applyThumbnailProgress(driveId, job, p); },
                        Qt::QueuedConnection);
                };
                try {
                    return {static_cast<uint8_t>(body.run(run, progress, task.stop()).outcome), std::nullopt};
                } catch (const TaskCancelled&) {
                    return {static_cast<uint8_t>(Outcome::cancelled), std::nullopt};
                } catch (const DBError& e) {
                    return {0, e.errorDescription()};
                } catch (const std::exception& e) {
                    return {0, describeError(e)};
                } catch (...) {
                    return {0, tr("Unknown error")};
                }
            }();
            // Not through the board: a stopped or replaced job's end still empties the caches.
            QMetaObject::invokeMethod(
                this, [this, driveId = start.driveId, job, end] { finishThumbnailJob(driveId, job, end); },
                Qt::QueuedConnection);
        },
        [] {});
}

void AppState::applyThumbnailProgress(int64_t driveId, uint64_t job, ThumbnailJobProgress progress)
{
    const auto it = m_thumbTasks.find(driveId);
    if (it == m_thumbTasks.end() || it->second != job)
        return;
    if (progress.total > 0)
        m_thumbJobs[driveId] = progress;
    else
        m_thumbJobs.erase(driveId);
    emit thumbJobsChanged();
    notifyChanged();
    if (progress.created > 0)
        raiseThumbsVersion();
}

void AppState::finishThumbnailJob(int64_t driveId, uint64_t job, const ThumbnailEnd& end)
{
    const auto task = m_thumbTasks.find(driveId);
    const bool current = task != m_thumbTasks.end() && task->second == job;
    const auto outcome = static_cast<Outcome>(end.outcome);
    if (current) {
        const Date now = m_services.clock.now();
        const auto progress = m_thumbJobs.find(driveId);
        if (end.failure)
            recordOutcome(driveId, TaskKey::Step::thumbnails, {true, *end.failure, now});
        else if (outcome == Outcome::finished && progress != m_thumbJobs.end() && progress->second.total > 0)
            recordOutcome(driveId, TaskKey::Step::thumbnails,
                          {false, tr("%1 thumbnails").arg(QLocale().toString(qlonglong(progress->second.total))), now});
        m_thumbTasks.erase(task);
        m_thumbStarted.erase(driveId);
        if (m_thumbJobs.erase(driveId)) {
            emit thumbJobsChanged();
            notifyChanged();
        }
    }
    raiseThumbsVersion();
    if (current && !end.failure && outcome == Outcome::storageFull) {
        const int64_t limit = ThumbnailSettings(m_services.settings).limitBytes();
        setThumbNotice(tr("Thumbnail storage is full (%1). Raise the limit in Settings › Thumbnails to continue.")
                           .arg(SizeFormat::short_(limit, 0)));
    }
}

void AppState::stopThumbnails(int64_t driveId)
{
    const auto task = m_thumbTasks.find(driveId);
    if (task == m_thumbTasks.end())
        return;
    m_tasks->cancel(TaskKind::thumbnails, driveId);
    m_thumbTasks.erase(task);
    m_thumbStarted.erase(driveId);
    if (m_thumbJobs.erase(driveId)) {
        emit thumbJobsChanged();
        notifyChanged();
    }
}

void AppState::stopAllThumbnails()
{
    for (const auto& [driveId, job] : std::map(m_thumbTasks))
        stopThumbnails(driveId);
}

void AppState::startThumbnailsForConnectedDrives()
{
    setThumbNotice(std::nullopt);
    for (const Drive& drive : std::vector(m_drives)) {
        if (m_mounted.contains(drive.volumeUUID))
            startThumbnails(drive.id);
    }
}

void AppState::setThumbnailsEnabled(bool on, const Drive& drive)
{
    std::set<std::string> off;
    for (const QString& uuid : m_services.settings.textList(QStringLiteral("thumbsOffDrives")))
        off.insert(uuid.toStdString());
    if (on)
        off.erase(drive.volumeUUID);
    else
        off.insert(drive.volumeUUID);
    ThumbnailSettings(m_services.settings).setOffDrives(off);
    if (on)
        startThumbnails(drive.id);
    else
        stopThumbnails(drive.id);
    notifyChanged();
}

std::optional<double> AppState::thumbnailTimeLeft(int64_t driveId) const
{
    const auto progress = m_thumbJobs.find(driveId);
    const auto started = m_thumbStarted.find(driveId);
    if (progress == m_thumbJobs.end() || started == m_thumbStarted.end() || progress->second.done < 1)
        return std::nullopt;
    const double elapsed = m_services.clock.now().secondsSince1970 - started->second.secondsSince1970;
    if (!(elapsed > 8))
        return std::nullopt;
    const double rate = double(progress->second.done) / elapsed;
    return double(progress->second.total - progress->second.done) / rate;
}

void AppState::clearThumbnailOutcome(int64_t driveId)
{
    if (!m_finishedTasks.contains({driveId, TaskKey::Step::thumbnails}))
        return;
    animated(ChangeAnimation::standard, [&] { dismissOutcome(driveId, TaskKey::Step::thumbnails); });
}

void AppState::raiseThumbsVersion()
{
    assign(m_thumbsVersion, m_thumbsVersion + 1, &AppState::thumbsVersionChanged);
}

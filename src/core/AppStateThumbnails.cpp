/*
 * Keeps stored thumbnails up to date in the background, hands single images to the views, and
 * deletes or moves the store files. Job bodies and image reads run off the main thread and post
 * their results back here as queued calls, where the maps of jobs, requests and waiters are
 * changed. m_thumbTasks names a drive's current job, while m_thumbBodies counts bodies whose end
 * has not been handled yet, so a stopped job still counts there. Deleting and moving take turns in
 * one queue, wait for those bodies, and must finish with endThumbnailFileWork, or the queue stands
 * still.
 */
#include "core/AppState.h"

#include "catalog/CountForm.h"
#include "catalog/Database.h"
#include "catalog/SizeFormat.h"
#include "core/Clock.h"
#include "core/ErrorText.h"
#include "core/TaskBoard.h"
#include "core/ThumbnailImageCache.h"
#include "core/ThumbnailReads.h"
#include "core/ThumbnailJobBody.h"
#include "core/VolumeAccess.h"
#include "volumes/DriveAccess.h"
#include "platform/MemoryRelease.h"
#include "platform/Settings.h"
#include "platform/TaskCancelled.h"
#include "thumbnails/HeicCodec.h"
#include "thumbnails/ThumbnailLibrary.h"
#include "thumbnails/ThumbnailSettings.h"

#include <QFile>
#include <QLocale>
#include <QThreadPool>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a job is started with; its body touches no coordinator field.
struct JobStart {
    int64_t driveId = 0;
    std::string volumeUUID;
    std::string root;
    std::set<MediaKind> kinds;
    int px = 256;
    int64_t limitBytes = 0;
};

using Outcome = ThumbnailJob::Outcome;

// Takes the code as an argument so that a caller can save errno before its cleanup calls change
// it.
QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Moves one file; across file systems it is copied, flushed to the disk and only then removed,
// so that a failure midway leaves the source whole.
std::optional<QString> moveFile(const std::string& from, const std::string& to)
{
    // Within one file system rename replaces an existing target in a single step, so nothing has
    // to be copied.
    if (::rename(from.c_str(), to.c_str()) == 0)
        return std::nullopt;
    // EXDEV means the two paths lie on different file systems, the one case the copy below is for.
    // Other errors are reported with the source still in place.
    if (errno != EXDEV)
        return systemError(errno);
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        return QString::fromLocal8Bit(error.message().c_str());
    // copy_file has closed its own descriptors, so the copy is opened again just to flush it. This
    // has to succeed before the source is unlinked.
    const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        // Saved first, because close and unlink below may overwrite errno.
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        ::unlink(to.c_str());
        return systemError(code);
    }
    ::close(fd);
    // If the source cannot be removed, the move counts as failed although the copy at the target
    // is complete.
    if (::unlink(from.c_str()) != 0)
        return systemError(errno);
    return std::nullopt;
}

bool exists(const std::string& path)
{
    struct stat info { };
    // lstat does not follow links, so a dangling link at the target counts as existing and is
    // unlinked like a stale file.
    return ::lstat(path.c_str(), &info) == 0;
}

// Moves every store file of `from` into `to`, each with the journal a crash may have left beside
// it (SQLite replays it on the next open; without it the store could be corrupt). A stale file
// or journal at the target goes first, so that no store takes another's journal for its own.
std::optional<QString> moveStoreFiles(const std::string& from, const std::string& to)
{
    std::error_code error;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(to, error);
    if (error)
        return QString::fromLocal8Bit(error.message().c_str());
    // A folder that cannot be written is refused before anything moves, not found out midway.
    if (::faccessat(AT_FDCWD, to.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return systemError(errno);
    // The stores already lie there (the folder chosen was refused, and the default one is in use).
    if (DriveAccess::samePath(from, to))
        return std::nullopt;
    for (const auto& [name, path] : ThumbnailLibrary::storeFiles(from)) {
        // storeFiles gives names without the suffix: a store named "AB" goes to AB.thumbs in the
        // new folder, and its journal to AB.thumbs-journal.
        const std::string target = to + "/" + name + ".thumbs";
        for (const std::string& stale : {target, target + "-journal"}) {
            if (exists(stale) && ::unlink(stale.c_str()) != 0)
                return systemError(errno);
        }
        if (const std::optional<QString> failed = moveFile(path, target))
            return failed;
        const std::string journal = path + "-journal";
        if (exists(journal)) {
            if (const std::optional<QString> failed = moveFile(journal, target + "-journal"))
                return failed;
        }
    }
    return std::nullopt;
}

} // namespace

// Starts a job for one drive, or returns silently when a condition is not met, so callers may call
// it for a drive without checking first. The job's end comes back through finishThumbnailJob.
void AppState::startThumbnails(int64_t driveId)
{
    // A drive being ejected or removed gets no new job.
    if (m_shuttingDown || m_ejecting.contains(driveId) || m_removing.contains(driveId))
        return;
    Settings& settings = m_services.settings;
    const ThumbnailSettings thumbs(settings);
    // A drive with a current job, or one being scanned, is left alone. A job that was stopped no
    // longer counts as current, even if its body is still running.
    if (!thumbs.enabled() || m_thumbTasks.contains(driveId) || m_scans.contains(driveId))
        return;
    // Its store files are being deleted or moved.
    if (m_thumbFileWorkAll > 0 || m_thumbFileDrives.contains(driveId))
        return;
    const std::optional<Drive> drive = this->drive(driveId);
    if (!drive || !drive->rootId)
        return;
    if (thumbs.offDrives().contains(drive->volumeUUID))
        return;
    const std::optional<MountedVolume> volume = mountedVolume(*drive);
    if (!volume)
        return;
    const std::optional<std::string> root = m_services.access.volumeURL(*volume);
    if (!root)
        return;

    // The settings are copied into the job now, so a change made while it runs has no effect until
    // the next start.
    JobStart start{driveId,
                   drive->volumeUUID,
                   *root,
                   thumbs.kinds(),
                   thumbs.size().pixelSize(),
                   thumbs.limitBytes()};
    // The start time is what thumbnailTimeLeft measures the rate from.
    m_thumbStarted[driveId] = m_services.clock.now();
    clearThumbnailOutcome(driveId);
    // Numbers tell a drive's successive jobs apart. If job 4 is stopped and job 5 started, a late
    // report from 4 finds 5 in m_thumbTasks and is dropped.
    const uint64_t job = ++m_lastThumbJob;
    m_thumbTasks[driveId] = job;
    // Counted apart from m_thumbTasks, whose entry stopThumbnails drops at once. This count falls
    // in finishThumbnailJob, after the body has let go of its store.
    ++m_thumbBodies[driveId];

    Database& db = m_services.db;
    ThumbnailJobBody& body = m_services.thumbnailJobBody;
    ThumbnailLibrary& library = *m_thumbLibrary;
    m_tasks->start(
        TaskKind::thumbnails, driveId, TaskPriority::utility,
        [this, &db, &body, &library, job, start = std::move(start)](const TaskBoard::Context& task) {
            // Everything the run holds (the store above all) is let go before its end is posted,
            // so whoever waits for the end may touch the store's file.
            const ThumbnailEnd end = [&]() -> ThumbnailEnd {
                MediaFiles files;
                try {
                    files = db.mediaFiles(start.driveId, start.kinds);
                } catch (const std::exception&) {
                    // An empty list would delete every stored thumbnail: the run is skipped.
                    return {};
                }
                // Looked at here, off the GUI thread: the chosen folder may be refused.
                const std::string folder = library.directory();
                const std::shared_ptr<ThumbnailStore> store = library.store(start.volumeUUID, !files.empty());
                // The early returns leave just the inner lambda. The end is still posted below, so
                // the body count falls and waiting file work can go on.
                if (!store)
                    return {};
                ThumbnailJobBody::Run run{start.driveId, start.volumeUUID, ThumbnailJob{}, std::move(files)};
                run.job.store = store;
                run.job.root = start.root;
                run.job.px = start.px;
                run.job.concurrency = 3;
                run.job.limitBytes = start.limitBytes;
                run.job.storageDir = folder;

                // Throttled here, before the hop, so the main thread sees a report at most about
                // three times a second, and always the first and the last.
                std::optional<std::chrono::steady_clock::time_point> lastReport;
                const auto progress = [&](const ThumbnailJobProgress& p) {
                    const auto now = std::chrono::steady_clock::now();
                    // With a report sent at 0 ms, one at 200 ms is dropped and one at 301 ms goes
                    // through. A report with done equal to total passes whatever the time.
                    if (p.done != p.total && lastReport && now - *lastReport <= std::chrono::milliseconds(300))
                        return;
                    lastReport = now;
                    // Posted with copies of the number and the report, because the body carries on
                    // while the main thread handles them.
                    QMetaObject::invokeMethod(
                        this, [this, driveId = start.driveId, job, p] { applyThumbnailProgress(driveId, job, p); },
                        Qt::QueuedConnection);
                };
                try {
                    // The outcome travels as a plain number beside an optional failure text, and
                    // finishThumbnailJob casts it back.
                    return {static_cast<uint8_t>(body.run(run, progress, task.stop()).outcome), std::nullopt};
                } catch (const TaskCancelled&) {
                    // Being cancelled is not a failure: without a text, finishThumbnailJob records
                    // no outcome for it.
                    return {static_cast<uint8_t>(Outcome::cancelled), std::nullopt};
                } catch (const DBError& e) {
                    // Caught ahead of std::exception to keep the database's own description. The 0
                    // beside a failure text is not acted on, since finishThumbnailJob looks at the
                    // text first.
                    return {0, e.errorDescription()};
                } catch (const std::exception& e) {
                    return {0, describeError(e)};
                } catch (...) {
                    return {0, tr("Unknown error")};
                }
            }();
            // The listing, the plan and the store's pages are all let go by now; without this the
            // allocator would keep the job's peak for as long as the program runs.
            MemoryRelease::afterLargeWork();
            // Not through the board: a stopped or replaced job's end still empties the caches.
            QMetaObject::invokeMethod(
                this, [this, driveId = start.driveId, job, end] { finishThumbnailJob(driveId, job, end); },
                Qt::QueuedConnection);
        },
        [] {});
}

void AppState::applyThumbnailProgress(int64_t driveId, uint64_t job, ThumbnailJobProgress progress)
{
    // A report may have been queued before its job was stopped. Without this check it would put
    // back the progress entry that stopThumbnails erased.
    const auto it = m_thumbTasks.find(driveId);
    if (it == m_thumbTasks.end() || it->second != job)
        return;
    // A run with nothing to do leaves no entry, so no progress is shown and finishThumbnailJob
    // records no "0 thumbnails" outcome.
    if (progress.total > 0)
        m_thumbJobs[driveId] = progress;
    else
        m_thumbJobs.erase(driveId);
    emit thumbJobsChanged();
    notifyChanged();
    if (progress.created > 0)
        raiseThumbsVersion();
}

// Handles the end of a job's body, whether the job is still current or was stopped or replaced.
// Outcome, notice and progress belong to the current job; the body count, the cache and the
// waiters are dealt with in both cases.
void AppState::finishThumbnailJob(int64_t driveId, uint64_t job, const ThumbnailEnd& end)
{
    // Lowered before the waiters are looked at below. Two bodies of one drive go from 2 to 1 and
    // the entry stays; at 0 it is erased, so a plain contains() tells whether a body is left.
    if (const auto bodies = m_thumbBodies.find(driveId); bodies != m_thumbBodies.end() && --bodies->second <= 0)
        m_thumbBodies.erase(bodies);
    const auto task = m_thumbTasks.find(driveId);
    const bool current = task != m_thumbTasks.end() && task->second == job;
    const auto outcome = static_cast<Outcome>(end.outcome);
    if (current) {
        const Date now = m_services.clock.now();
        const auto progress = m_thumbJobs.find(driveId);
        // A failure text wins over the outcome number. Cancelled and storage-full runs record
        // nothing here; the latter gets its notice further down.
        if (end.failure)
            recordOutcome(driveId, TaskKey::Step::thumbnails, {true, *end.failure, now});
        else if (outcome == Outcome::finished && progress != m_thumbJobs.end() && progress->second.total > 0)
            recordOutcome(driveId, TaskKey::Step::thumbnails,
                          {false, countedText("AppState", progress->second.total, "%1 thumbnail", "%1 thumbnails"), now});
        m_thumbTasks.erase(task);
        m_thumbStarted.erase(driveId);
        if (m_thumbJobs.erase(driveId)) {
            emit thumbJobsChanged();
            notifyChanged();
        }
    }
    // Emptied before the version rises, so that views loading again on the signal do not pick up
    // images from before the job's end.
    m_thumbCache->clear();
    raiseThumbsVersion();
    if (current && !end.failure && outcome == Outcome::storageFull) {
        // Read from the settings as they are now, which may differ from the limit the job was
        // started with.
        const int64_t limit = ThumbnailSettings(m_services.settings).limitBytes();
        setThumbNotice(tr("Thumbnail storage is full (%1). Raise the limit in Settings › Thumbnails to continue.")
                           .arg(SizeFormat::short_(limit, 0)));
    }
    // Comes last, when the job's entries are gone: a waiter runs right inside this call and may
    // begin deleting or moving files.
    runThumbnailWaiters();
}

// Asks the board to cancel and forgets the job at once, without waiting for its body. Code that
// needs the store's file free must go through afterThumbnailJobs as well.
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
    // Walks a copy, because stopThumbnails erases from m_thumbTasks and would invalidate the
    // loop's iterator.
    for (const auto& [driveId, job] : std::map(m_thumbTasks))
        stopThumbnails(driveId);
}

void AppState::startThumbnailsForConnectedDrives()
{
    // The storage-full notice is dropped first; a job that hits the limit again sets it anew.
    setThumbNotice(std::nullopt);
    // A copy keeps the loop valid should m_drives change while startThumbnails runs and emits its
    // signals.
    for (const Drive& drive : std::vector(m_drives)) {
        if (m_mounted.contains(drive.volumeUUID))
            startThumbnails(drive.id);
    }
}

void AppState::setThumbnailsEnabled(bool on, const Drive& drive)
{
    ThumbnailSettings thumbs(m_services.settings);
    std::set<std::string> off = thumbs.offDrives();
    if (on)
        off.erase(drive.volumeUUID);
    else
        off.insert(drive.volumeUUID);
    // Saved before the start below, because startThumbnails reads the list again and would refuse
    // a drive still in it.
    thumbs.setOffDrives(off);
    if (on)
        startThumbnails(drive.id);
    else
        stopThumbnails(drive.id);
    notifyChanged();
}

// Seconds left at the job's average rate so far. With 50 of 200 done after 10 s the rate is 5 per
// second, and the remaining 150 take 30 s.
std::optional<double> AppState::thumbnailTimeLeft(int64_t driveId) const
{
    const auto progress = m_thumbJobs.find(driveId);
    const auto started = m_thumbStarted.find(driveId);
    // At least one finished item is needed, as a rate of zero would be divided by below.
    if (progress == m_thumbJobs.end() || started == m_thumbStarted.end() || progress->second.done < 1)
        return std::nullopt;
    const double elapsed = m_services.clock.now().secondsSince1970 - started->second.secondsSince1970;
    // No estimate in the first 8 seconds. This also covers a clock set back during the job, which
    // makes the elapsed time negative.
    if (!(elapsed > 8))
        return std::nullopt;
    const double rate = double(progress->second.done) / elapsed;
    return double(progress->second.total - progress->second.done) / rate;
}

void AppState::clearThumbnailOutcome(int64_t driveId)
{
    // Checked first, so that no animated change is made when there is nothing to dismiss.
    if (!m_finishedTasks.contains({driveId, TaskKey::Step::thumbnails}))
        return;
    animated(ChangeAnimation::standard, [&] { dismissOutcome(driveId, TaskKey::Step::thumbnails); });
}

void AppState::raiseThumbsVersion()
{
    assign(m_thumbsVersion, m_thumbsVersion + 1, &AppState::thumbsVersionChanged);
}

// Runs fn once no body is left for the drive, or for the whole program when driveId is empty. With
// none left it runs before this call returns; otherwise it is kept until finishThumbnailJob runs
// the waiters.
void AppState::afterThumbnailJobs(std::optional<int64_t> driveId, std::function<void()> fn)
{
    const bool running = driveId ? m_thumbBodies.contains(*driveId) : !m_thumbBodies.empty();
    if (!running) {
        fn();
        return;
    }
    m_thumbWaiters.push_back({driveId, std::move(fn)});
}

void AppState::runThumbnailWaiters()
{
    // Waiters that are due are taken out first and called afterwards, since one of them may call
    // afterThumbnailJobs and add to the list being walked.
    std::vector<std::function<void()>> ready;
    for (auto it = m_thumbWaiters.begin(); it != m_thumbWaiters.end();) {
        const bool running = it->driveId ? m_thumbBodies.contains(*it->driveId) : !m_thumbBodies.empty();
        if (running) {
            ++it;
            continue;
        }
        ready.push_back(std::move(it->fn));
        it = m_thumbWaiters.erase(it);
    }
    for (const auto& fn : ready)
        fn();
}

// Hands work to the board and its result to done. It does not wait for its turn, so call it from a
// piece begun by the queue.
void AppState::runThumbnailFileWork(std::function<std::optional<QString>()> work,
                                    std::function<void(std::optional<QString>)> done)
{
    // Each piece of file work under its own key, so that none replaces (and silences) another;
    // on the board, quitting waits for it.
    m_tasks->start(
        TaskKind::thumbnailFiles, int64_t(++m_lastThumbFileWork), TaskPriority::utility,
        [work = std::move(work)](const TaskBoard::Context&) { return work(); }, std::move(done));
}

// Adds a piece of file work. If the queue is idle, begin runs before this returns. Each begin must
// lead to one endThumbnailFileWork, on its early exits too.
void AppState::queueThumbnailFileWork(std::function<void()> begin)
{
    m_thumbFileQueue.push_back(std::move(begin));
    nextThumbnailFileWork();
}

void AppState::endThumbnailFileWork()
{
    m_thumbFileBusy = false;
    nextThumbnailFileWork();
}

void AppState::nextThumbnailFileWork()
{
    // A piece that ends within its own begin is followed by the loop below, not by a nested one.
    if (m_thumbFileStarting)
        return;
    m_thumbFileStarting = true;
    // If begin only starts board work, busy stays true and the loop stops. If it ends at once,
    // endThumbnailFileWork clears busy, its nested call returns at the check above, and the loop
    // takes the next piece.
    while (!m_thumbFileBusy && !m_thumbFileQueue.empty()) {
        // Taken out of the queue before it is called, because begin may itself queue more work.
        std::function<void()> begin = std::move(m_thumbFileQueue.front());
        m_thumbFileQueue.pop_front();
        m_thumbFileBusy = true;
        begin();
    }
    m_thumbFileStarting = false;
}

void AppState::deleteThumbnails(const Drive& drive)
{
    stopThumbnails(drive.id);
    // Marked now rather than when the turn comes, so startThumbnails refuses the drive while the
    // deletion is still queued.
    m_thumbFileDrives.insert(drive.id);
    // Copies of the id and the key, since the caller's Drive may be gone when the turn comes.
    queueThumbnailFileWork([this, id = drive.id, uuid = drive.volumeUUID] {
        afterThumbnailJobs(id, [this, id, uuid] {
            runThumbnailFileWork(
                [&library = *m_thumbLibrary, uuid]() -> std::optional<QString> {
                    library.removeStore(uuid);
                    return std::nullopt;
                },
                [this, id](std::optional<QString>) {
                    // Erasing by iterator takes out one entry. Were the id held twice, for two
                    // queued deletions, the other would go on blocking new jobs.
                    m_thumbFileDrives.erase(m_thumbFileDrives.find(id));
                    m_thumbCache->clear();
                    raiseThumbsVersion();
                    endThumbnailFileWork();
                });
        });
    });
}

void AppState::deleteAllThumbnails()
{
    stopAllThumbnails();
    // A count rather than a flag: with a deletion and a move both queued, the first to end must
    // not let jobs start before the second is through.
    ++m_thumbFileWorkAll;
    queueThumbnailFileWork([this] {
        afterThumbnailJobs(std::nullopt, [this] {
            // The drives and the folder as they are now, after any earlier move.
            std::vector<std::string> uuids;
            for (const Drive& drive : m_drives)
                uuids.push_back(drive.volumeUUID);
            runThumbnailFileWork(
                [&library = *m_thumbLibrary, uuids = std::move(uuids)]() -> std::optional<QString> {
                    // Stores of known drives are removed through the library first; the loop after
                    // it unlinks what is still found in the folder.
                    for (const std::string& uuid : uuids)
                        library.removeStore(uuid);
                    // Also the stores of drives no longer archived; failures are left alone.
                    for (const auto& [name, path] : ThumbnailLibrary::storeFiles(library.directory())) {
                        ::unlink(path.c_str());
                        ::unlink((path + "-journal").c_str());
                    }
                    return std::nullopt;
                },
                [this](std::optional<QString>) {
                    --m_thumbFileWorkAll;
                    m_thumbCache->clear();
                    raiseThumbsVersion();
                    endThumbnailFileWork();
                });
        });
    });
}

std::string AppState::defaultThumbnailsFolder() const
{
    return m_services.catalogFolder + "/Thumbnails";
}

void AppState::moveThumbnails(const std::string& folder)
{
    // The folder in use is compared when the move's turn comes, after earlier moves ended.
    queueThumbnailFileWork([this, folder] { beginMoveThumbnails(folder); });
}

void AppState::beginMoveThumbnails(const std::string& folder)
{
    // The folder the settings name: the one in use may differ only when that one was refused.
    const std::string current = m_thumbLibrary->chosenDirectory();
    // Nothing to move, but the turn still has to be given back, or later pieces would wait
    // forever.
    if (DriveAccess::samePath(folder, current)) {
        endThumbnailFileWork();
        return;
    }
    const bool toDefault = DriveAccess::samePath(folder, defaultThumbnailsFolder());
    stopAllThumbnails();
    ++m_thumbFileWorkAll;
    // A read that finds this set opens no store and answers without an image. It stays set until
    // the move's end is handled, whether that succeeded or failed.
    m_thumbReadGate->filesMoving = true;
    afterThumbnailJobs(std::nullopt, [this, folder, toDefault] {
        // Runs after the last body has ended, so no job holds a store when its file is moved.
        m_thumbLibrary->forgetAllStores();
        runThumbnailFileWork([&library = *m_thumbLibrary, folder] { return moveStoreFiles(library.directory(), folder); },
                             [this, folder, toDefault](std::optional<QString> failure) {
                                 // Must come before the restart at the end, because
                                 // startThumbnails refuses every drive while this count is above
                                 // zero.
                                 --m_thumbFileWorkAll;
                                 // Nothing opened a store of the old folder meanwhile, but
                                 // jobs must not find one open.
                                 m_thumbLibrary->forgetAllStores();
                                 m_thumbReadGate->filesMoving = false;
                                 // After a failure the settings keep naming the folder they named
                                 // before.
                                 if (failure) {
                                     setErrorMessage(tr("The thumbnails couldn't be moved: %1").arg(*failure));
                                 } else if (toDefault) {
                                     // The default folder is stored as the absence of a choice, so
                                     // both the setting and the saved location are cleared instead
                                     // of being given its path.
                                     m_services.settings.remove(QStringLiteral("thumbsLocation"));
                                     m_services.access.saveThumbsLocation(std::nullopt);
                                 } else {
                                     // The path is held as bytes; decodeName turns it into text by
                                     // the file system's encoding.
                                     m_services.settings.setValue(QStringLiteral("thumbsLocation"),
                                                                  QFile::decodeName(QByteArray::fromStdString(folder)));
                                     m_services.access.saveThumbsLocation(folder);
                                 }
                                 raiseThumbsVersion();
                                 // Brings back the jobs stopped at the beginning, after success
                                 // and failure alike.
                                 startThumbnailsForConnectedDrives();
                                 endThumbnailFileWork();
                             });
    });
}

// Looks in the memory cache and does no reading; an empty result leaves it to the caller to use
// requestThumbnail.
std::optional<QImage> AppState::thumbnailImage(const Drive& drive, const std::string& path) const
{
    return m_thumbCache->find(ThumbnailImageCache::key(drive.volumeUUID, path));
}

// Reads one image on a reader thread and answers later from the event loop, not from within this
// call. Requests for the same key share one read. The answer may be empty, and it is dropped if
// context is destroyed first.
void AppState::requestThumbnail(const Drive& drive, const std::string& path, QObject* context, ThumbnailAnswer answer)
{
    const QString key = ThumbnailImageCache::key(drive.volumeUUID, path);
    ThumbnailWaiting waiting{context, std::move(answer), {}};
    waiting.gone = connect(context, &QObject::destroyed, this, [this, key] { forgetThumbnailWaiter(key); });
    // Joins a read still wanted; one given up may have skipped its read already.
    if (const auto pending = m_thumbRequests.find(key); pending != m_thumbRequests.end() && pending->second->wanted) {
        pending->second->waiting.push_back(std::move(waiting));
        return;
    }
    auto request = std::make_shared<ThumbnailRequest>();
    request->waiting.push_back(std::move(waiting));
    // May replace a request that was given up. That one lives on through the shared pointer its
    // reader holds, and answerThumbnail will not mistake the new entry for it.
    m_thumbRequests[key] = request;

    // Taken before the read starts, so that emptying the cache in the meantime can be noticed when
    // the answer arrives.
    const uint64_t generation = m_thumbCache->generation();
    m_thumbReaders->start([this, request, gate = m_thumbReadGate, &library = *m_thumbLibrary, &cache = *m_thumbCache,
                           key, uuid = drive.volumeUUID, path, generation] {
        std::optional<QImage> image;
        // Checked when the read's turn comes, as its waiters may be gone or a move may have begun
        // since it was queued.
        if (request->wanted && !gate->filesMoving) {
            if (const std::shared_ptr<ThumbnailStore> store = library.store(uuid, false)) {
                std::optional<QByteArray> bytes;
                try {
                    // The guard lives just for this block: the bytes are fetched under the lock
                    // and decoded after it is released, so slow decoding does not hold up the
                    // store's other users.
                    const ThumbnailStore::Guard held = store->lock();
                    bytes = store->data(held, path);
                } catch (const std::exception&) {
                }
                if (bytes) {
                    QImage decoded = HeicCodec::decode(*bytes);
                    if (!decoded.isNull()) {
                        cache.insert(key, decoded, generation);
                        image = std::move(decoded);
                    }
                }
            }
        }
        // Posted without an image as well, so the request leaves the map and its waiters hear that
        // there is none.
        QMetaObject::invokeMethod(
            this,
            [this, key, request, image = std::move(image), generation] {
                answerThumbnail(key, request, image, generation);
            },
            Qt::QueuedConnection);
    });
}

void AppState::answerThumbnail(const QString& key, const std::shared_ptr<ThumbnailRequest>& request,
                               std::optional<QImage> image, uint64_t generation)
{
    if (const auto it = m_thumbRequests.find(key); it != m_thumbRequests.end() && it->second == request)
        m_thumbRequests.erase(it);
    // Read before the thumbnails were emptied: the views load again when the version rises.
    if (generation != m_thumbCache->generation())
        image.reset();
    // The request is out of the map by now, so an answer that asks for the same key again starts a
    // new request instead of growing the list being walked.
    for (ThumbnailWaiting& waiting : request->waiting) {
        disconnect(waiting.gone);
        if (waiting.context)
            waiting.answer(image);
    }
}

void AppState::forgetThumbnailWaiter(const QString& key)
{
    const auto it = m_thumbRequests.find(key);
    if (it == m_thumbRequests.end())
        return;
    ThumbnailRequest& request = *it->second;
    // Drops the waiters whose context is gone. The key may by now belong to a newer request, whose
    // living waiters are untouched.
    std::erase_if(request.waiting, [](const ThumbnailWaiting& w) { return !w.context; });
    if (request.waiting.empty())
        request.wanted = false;
}

// Looks once per program run for stores that belong to no archived drive. The search takes a turn
// in the file queue, the question follows from the event loop, and deleting takes a turn of its
// own.
void AppState::deleteUnusedThumbnails()
{
    if (m_unusedThumbnailsOffered || m_shuttingDown)
        return;
    m_unusedThumbnailsOffered = true;
    // Store names are bytes: the drive keys as their files are named.
    std::set<std::string> archived;
    for (const Drive& drive : m_drives) {
        const std::string file = ThumbnailLibrary::storeFileName(drive.volumeUUID);
        // Cuts the seven characters of the suffix: "AB.thumbs" has nine, so "AB" is left, the form
        // in which storeFiles gives its names.
        archived.insert(file.substr(0, file.size() - std::string_view(".thumbs").size()));
    }
    struct Unused {
        std::vector<std::string> paths;
        int64_t bytes = 0;
    };
    queueThumbnailFileWork([this, archived = std::move(archived)]() mutable {
        // Goes to the board directly because the result is a list and a size, not the error text
        // runThumbnailFileWork carries. The key comes from the same counter, so the two cannot
        // clash.
        m_tasks->start(
            TaskKind::thumbnailFiles, int64_t(++m_lastThumbFileWork), TaskPriority::utility,
            [archived = std::move(archived), &library = *m_thumbLibrary](const TaskBoard::Context&) {
                Unused unused;
                for (const auto& [name, path] : ThumbnailLibrary::storeFiles(library.directory())) {
                    if (archived.contains(name))
                        continue;
                    unused.paths.push_back(path);
                    struct stat info { };
                    // A file whose size cannot be read is still listed, but adds nothing to the
                    // total.
                    if (::stat(path.c_str(), &info) == 0)
                        unused.bytes += info.st_size;
                }
                return unused;
            },
            [this](Unused unused) {
                // The turn ends before the question is asked, so an unanswered prompt does not
                // hold up other file work.
                endThumbnailFileWork();
                if (unused.paths.empty())
                    return;
                // Asked from the event loop rather than from inside the board's delivery.
                QMetaObject::invokeMethod(
                    this,
                    [this, unused = std::move(unused)]() mutable {
                        offerUnusedThumbnails(std::move(unused.paths), unused.bytes);
                    },
                    Qt::QueuedConnection);
            });
    });
}

void AppState::offerUnusedThumbnails(std::vector<std::string> paths, int64_t bytes)
{
    if (m_shuttingDown || !m_services.prompts.askDeleteUnusedThumbnails(int(paths.size()), bytes))
        return;
    // Back into the queue, so the deletion cannot overlap a move or another deletion.
    queueThumbnailFileWork([this, paths = std::move(paths)]() mutable {
        runThumbnailFileWork(
            [paths = std::move(paths)]() -> std::optional<QString> {
                for (const std::string& path : paths) {
                    ::unlink(path.c_str());
                    ::unlink((path + "-journal").c_str());
                }
                return std::nullopt;
            },
            [this](std::optional<QString>) { endThumbnailFileWork(); });
    });
}

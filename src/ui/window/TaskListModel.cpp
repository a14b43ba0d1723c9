/*
 * Turns a snapshot of the application state into the rows of the task list and wires the rows'
 * links back to commands on that state. `TaskSource::read` copies scans, jobs and outcomes into
 * plain maps, `items` walks the drives of that snapshot and picks at most one scan row and one
 * thumbnails row per drive, and the row builders fill in texts and closures. What lasts between
 * updates is the store of scan start points: `items` prunes it, a row's appearance or
 * `rememberScanStart` fills it, and `timeLeft` reads it to measure the speed.
 */
#include "ui/window/TaskListModel.h"

#include "catalog/CountForm.h"
#include "catalog/IsolatedName.h"
#include "catalog/SizeFormat.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "platform/Settings.h"
#include "thumbnails/ThumbnailSettings.h"
#include "ui/kit/Motion.h"
#include "ui/window/TimeLeftText.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace {

QString grouped(int64_t n)
{
    return QLocale().toString(static_cast<qlonglong>(n));
}

// Drive 7 gives "7-1" for its scan and "7-2" for its thumbnails. Waiting, running and finished
// rows of one step share the id, so a view keyed by it sees one row change its status instead of a
// new row.
QString rowId(int64_t driveId, TaskKey::Step step)
{
    return QString::number(driveId) + (step == TaskKey::Step::scan ? QLatin1String("-1") : QLatin1String("-2"));
}

QString nameOf(const Drive& drive)
{
    return isolatedName(drive.displayName());
}

// The folder's own name, the last part of its path.
QString lastComponent(const std::string& path)
{
    std::string trimmed = path;
    // "/Volumes/Data/" becomes "Data". The size check keeps the root "/" from being emptied; as
    // nothing follows its slash, it is then shown whole.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < trimmed.size())
        trimmed = trimmed.substr(slash + 1);
    // Shown as every name is, but alone in its cell: no words around it need the isolate's guard.
    return isolatedName(trimmed).mid(1).chopped(1);
}

} // namespace

TaskSource TaskSource::read(const AppState& state)
{
    TaskSource source;
    source.scans = state.scans();
    source.finishedTasks = state.finishedTasks();
    source.thumbJobs = state.thumbJobs();
    // Only a drive with a task has a row: the rest of the catalog is left where it is.
    std::set<int64_t> withTask;
    for (const auto& [driveId, progress] : source.scans)
        withTask.insert(driveId);
    for (const auto& [key, outcome] : source.finishedTasks)
        withTask.insert(key.drive);
    for (const auto& [driveId, progress] : source.thumbJobs)
        withTask.insert(driveId);
    // Walking the drives and not the set of ids keeps the catalog's order. A task whose drive is
    // not among them gets no row.
    for (const Drive& drive : state.drives()) {
        if (!withTask.contains(drive.id))
            continue;
        source.drives.push_back(drive);
        if (state.hasThumbnailTask(drive.id))
            source.thumbTasks.insert(drive.id);
        if (state.isConnected(drive))
            source.connected.insert(drive.id);
    }
    for (const auto& [driveId, progress] : source.thumbJobs) {
        // A job without an estimate gets no entry, and `thumbnailItem` then shows the "estimating"
        // text.
        if (const std::optional<double> left = state.thumbnailTimeLeft(driveId))
            source.thumbnailTimeLeft[driveId] = *left;
    }
    const Settings& settings = state.settings();
    source.thumbsEnabled = settings.boolean(QStringLiteral("thumbsEnabled"), true);
    source.thumbsOffDrives = ThumbnailSettings::offDrives(settings);
    source.thumbNotice = state.thumbNotice();
    return source;
}

TaskCommands TaskCommands::of(AppState& state)
{
    // Rows may still hold their actions while the window goes away with the coordinator.
    const QPointer<AppState> guard(&state);
    // Designated initialisers have to stay in the order in which `TaskCommands` declares its
    // fields.
    return {
        .openDrive =
            [guard](int64_t driveId) {
                if (!guard)
                    return;
                // The scope needs a name: an unnamed temporary would be destroyed before the
                // selection changes.
                const AnimatedChange scope(Theme::ease());
                guard->setSelection(SidebarItem::drive(driveId));
            },
        .cancelScan =
            [guard](int64_t driveId) {
                if (guard)
                    guard->cancelScan(driveId);
            },
        .pauseThumbnails =
            [guard](int64_t driveId) {
                if (guard)
                    guard->stopThumbnails(driveId);
            },
        .scanAgain =
            [guard](int64_t driveId) {
                if (guard)
                    guard->startScan(driveId, true);
            },
        .dismiss =
            [guard](int64_t driveId, TaskKey::Step step) {
                if (!guard)
                    return;
                const AnimatedChange scope(Theme::ease());
                guard->dismissOutcome(driveId, step);
            },
    };
}

TaskListModel::TaskListModel(const Clock& clock, ScanStartStore& starts, TaskCommands commands)
        : m_clock(clock), m_starts(starts), m_commands(std::move(commands))
{
}

std::vector<TaskItem> TaskListModel::items(const TaskSource& source)
{
    // Pruned before the rows are built, so that a drive scanned a second time is measured from its
    // new start and not from the point left by the earlier scan.
    std::set<int64_t> scanning;
    for (const auto& [driveId, progress] : source.scans)
        scanning.insert(driveId);
    m_starts.keepOnly(scanning);

    std::vector<TaskItem> rows;
    for (const Drive& drive : source.drives) {
        // Null when the step has no outcome; otherwise a pointer into `source`, valid as long as
        // that map is unchanged.
        const auto outcome = [&](TaskKey::Step step) -> const TaskOutcome* {
            const auto it = source.finishedTasks.find({drive.id, step});
            return it == source.finishedTasks.end() ? nullptr : &it->second;
        };
        const bool connected = source.connected.contains(drive.id);
        const TaskOutcome* scanOutcome = outcome(TaskKey::Step::scan);
        const auto scan = source.scans.find(drive.id);
        // A running scan hides the outcome of an earlier one, which keeps the scan row's id
        // unique.
        if (scan != source.scans.end())
            rows.push_back(scanItem(drive, scan->second));
        else if (scanOutcome)
            rows.push_back(finishedItem(drive, TaskKey::Step::scan, *scanOutcome, connected));

        // The first match decides the thumbnails row: a running job, then an ended one, then a
        // waiting row. The row waits while a scan runs and the settings allow thumbnails for this
        // drive, or after a successful scan whose job is registered but has not reported. After a
        // failed scan with neither job nor outcome there is no thumbnails row.
        if (const auto job = source.thumbJobs.find(drive.id); job != source.thumbJobs.end()) {
            const auto left = source.thumbnailTimeLeft.find(drive.id);
            rows.push_back(thumbnailItem(drive, job->second,
                                         left == source.thumbnailTimeLeft.end() ? std::nullopt
                                                                                : std::optional<double>(left->second)));
        } else if (const TaskOutcome* thumbs = outcome(TaskKey::Step::thumbnails)) {
            rows.push_back(finishedItem(drive, TaskKey::Step::thumbnails, *thumbs, connected));
        } else if (scan != source.scans.end()) {
            if (source.thumbsEnabled && !source.thumbsOffDrives.contains(drive.volumeUUID))
                rows.push_back(pendingThumbnailItem(drive));
        } else if (scanOutcome && !scanOutcome->failed && source.thumbTasks.contains(drive.id)) {
            rows.push_back(pendingThumbnailItem(drive));
        }
    }
    return rows;
}

TaskListModel::Visible TaskListModel::visibleRows(std::vector<TaskItem> items, int maxRows)
{
    // A negative limit counts as 0. Five rows with a limit of 3 give three rows and `more` 2.
    const size_t shown = static_cast<size_t>(std::max(maxRows, 0));
    Visible visible;
    if (items.size() > shown) {
        visible.more = static_cast<int>(items.size() - shown);
        items.resize(shown);
    }
    visible.rows = std::move(items);
    return visible;
}

TaskItem TaskListModel::scanItem(const Drive& drive, const ScanProgress& progress)
{
    // Stays empty when the used space is below 1, which also avoids dividing by zero. The cap
    // keeps a running scan short of the end: 1,200 bytes read of 1,000 used gives 0.99, not 1.2.
    std::optional<double> fraction;
    if (drive.used >= 1)
        fraction = std::min(static_cast<double>(progress.bytes) / static_cast<double>(drive.used), 0.99);

    TaskItem item;
    item.id = rowId(drive.id, TaskKey::Step::scan);
    item.step = 1;
    item.label = tr("Scanning “%1”").arg(nameOf(drive));
    item.amount = countedText("TaskListModel", progress.files, "%1 file", "%1 files");
    item.status = TaskItem::Status::running(fraction);
    item.details.push_back({tr("Folders"), grouped(progress.folders)});
    item.details.push_back({tr("Read"), SizeFormat::byteCount(progress.bytes)});
    if (fraction)
        item.details.push_back({tr("Progress"), percent(*fraction)});
    if (const std::optional<QString> left = timeLeft(progress.bytes, drive))
        item.details.push_back({tr("Time left"), *left});
    if (!progress.currentFolder.empty())
        item.details.push_back({tr("Current folder"), lastComponent(progress.currentFolder)});

    const int64_t id = drive.id;
    // The closures copy the command and the id, not the model or the drive, so a view may keep a
    // row after both have gone.
    item.actions.push_back({tr("Open this drive"), [open = m_commands.openDrive, id] { open(id); }});
    item.actions.push_back({tr("Cancel the scan"), [cancel = m_commands.cancelScan, id] { cancel(id); }});
    // The store and the clock outlive every list that shows rows.
    item.onAppearOnce = [&starts = m_starts, &clock = m_clock, id, bytes = progress.bytes] {
        // The byte count dates from when the row was built, the time from when it appears.
        starts.remember(id, {clock.now(), bytes});
    };
    return item;
}

TaskItem TaskListModel::thumbnailItem(const Drive& drive, const ThumbnailJobProgress& progress,
                                      std::optional<double> secondsLeft)
{
    // With a total of 0 the fraction is 0, not empty, so this row always has a measurable
    // progress, unlike a scan of unknown size. 30 of 120 gives 0.25.
    const double fraction =
        progress.total >= 1 ? static_cast<double>(progress.done) / static_cast<double>(progress.total) : 0;
    TaskItem item;
    item.id = rowId(drive.id, TaskKey::Step::thumbnails);
    item.step = 2;
    item.label = tr("Creating thumbnails “%1”").arg(nameOf(drive));
    item.amount = tr("%1 of %2").arg(grouped(progress.done), grouped(progress.total));
    item.status = TaskItem::Status::running(fraction);
    item.details.push_back({tr("Created"), grouped(progress.created)});
    item.details.push_back({tr("Progress"), percent(fraction)});
    item.details.push_back(
        {tr("Time left"), secondsLeft ? TimeLeftText::remaining(*secondsLeft) : TimeLeftText::estimating()});
    const int64_t id = drive.id;
    item.actions.push_back({tr("Open this drive"), [open = m_commands.openDrive, id] { open(id); }});
    item.actions.push_back({tr("Pause"), [pause = m_commands.pauseThumbnails, id] { pause(id); }});
    return item;
}

TaskItem TaskListModel::finishedItem(const Drive& drive, TaskKey::Step step, const TaskOutcome& outcome, bool connected)
{
    const bool scan = step == TaskKey::Step::scan;
    const int64_t id = drive.id;
    TaskItem item;
    item.id = rowId(id, step);
    item.step = scan ? 1 : 2;
    item.label = (scan ? tr("Scan “%1”") : tr("Thumbnails “%1”")).arg(nameOf(drive));
    item.actions.push_back({tr("Open this drive"), [open = m_commands.openDrive, id] { open(id); }});
    // Scanning again needs a failed scan and a mounted drive. A failed thumbnails task, or a
    // failed scan of an unmounted drive, shows its failure without a retry.
    const bool canRetry = outcome.failed && scan && connected;
    if (canRetry)
        item.actions.push_back({tr("Scan again"), [again = m_commands.scanAgain, id] { again(id); }});
    if (outcome.failed) {
        item.status = TaskItem::Status::failed();
        // A failure's summary becomes a detail line with no value, seen once the row is opened; a
        // success puts its summary beside the label instead.
        item.details.push_back({outcome.summary, QString()});
        if (canRetry)
            item.retry = [again = m_commands.scanAgain, id] { again(id); };
    } else {
        item.amount = outcome.summary;
        item.status = TaskItem::Status::done();
    }
    item.dismiss = [dismiss = m_commands.dismiss, id, step] { dismiss(id, step); };
    return item;
}

TaskItem TaskListModel::pendingThumbnailItem(const Drive& drive)
{
    // Without actions or `dismiss`, the opened row has its one detail line and no links.
    TaskItem item;
    item.id = rowId(drive.id, TaskKey::Step::thumbnails);
    item.step = 2;
    item.label = tr("Thumbnails “%1”").arg(nameOf(drive));
    item.amount = tr("Waiting");
    item.status = TaskItem::Status::pending();
    item.details.push_back({tr("Starts when the scan is finished"), QString()});
    return item;
}

std::optional<QString> TaskListModel::timeLeft(int64_t bytes, const Drive& drive) const
{
    // No value leaves out the "Time left" line altogether, whereas the estimating text below keeps
    // the line in place until a figure is known.
    if (drive.used < 1)
        return std::nullopt;
    const std::optional<ScanStartStore::StartPoint> start = m_starts.find(drive.id);
    if (!start)
        return TimeLeftText::estimating();
    const double elapsed = m_clock.now().secondsSince1970 - start->at.secondsSince1970;
    const int64_t gain = bytes - start->bytes;
    // The speed is trusted after more than 8 seconds and some bytes gained. A clock set back gives
    // a negative time and ends here too, and a gain of 0 would make the division by the rate fail.
    if (!(elapsed > 8) || gain <= 0)
        return TimeLeftText::estimating();
    // From 1,000 bytes at the start to 6,000 ten seconds later is 500 bytes a second; with 26,000
    // used, the 20,000 left take 40 seconds. If more was read than the drive is said to use, the
    // rest counts as 0.
    const double rate = static_cast<double>(gain) / elapsed;
    const double remaining = static_cast<double>(std::max<int64_t>(drive.used - bytes, 0)) / rate;
    return TimeLeftText::remaining(remaining);
}

void TaskListModel::rememberScanStart(int64_t driveId, const ScanProgress& progress)
{
    // The count at this moment is the base for the speed, so bytes read earlier do not inflate it.
    m_starts.remember(driveId, {m_clock.now(), progress.bytes});
}

QString TaskListModel::moreText(int more)
{
    // Plain digits, as the count is never large.
    return tr("+ %1 more").arg(more);
}

QString TaskListModel::percent(double fraction)
{
    // Rounded to no decimals: 0.256 gives 26 and the locale's percent sign.
    const QLocale locale;
    return locale.toString(fraction * 100, 'f', 0) + locale.percent();
}

#pragma once

#include "catalog/Drive.h"
#include "catalog/ScanProgress.h"
#include "core/TaskKey.h"
#include "thumbnails/ThumbnailJobProgress.h"
#include "ui/window/ScanStartStore.h"
#include "ui/window/TaskItem.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class AppState;
class Clock;

// What the task list reads of the coordinator and the settings, as plain records.
struct TaskSource {
    // The drives that have a task (running, or ended and still shown), in the catalog's order.
    std::vector<Drive> drives;
    std::map<int64_t, ScanProgress> scans;
    std::map<TaskKey, TaskOutcome> finishedTasks;
    std::map<int64_t, ThumbnailJobProgress> thumbJobs;
    // Of those, the drives whose thumbnail job is registered (it may not have reported yet).
    std::set<int64_t> thumbTasks;
    // The coordinator's estimate for each running thumbnail job that has one, in seconds.
    std::map<int64_t, double> thumbnailTimeLeft;
    // Of those, the drives whose volume is mounted.
    std::set<int64_t> connected;
    // `thumbsEnabled`: off only when stored as false.
    bool thumbsEnabled = true;
    // `thumbsOffDrives`: volume UUIDs whose thumbnails are switched off.
    std::set<std::string> thumbsOffDrives;
    std::optional<QString> thumbNotice;

    static TaskSource read(const AppState& state);
};

// What the rows' actions ask of the coordinator.
struct TaskCommands {
    std::function<void(int64_t driveId)> openDrive;
    std::function<void(int64_t driveId)> cancelScan;
    std::function<void(int64_t driveId)> pauseThumbnails;
    std::function<void(int64_t driveId)> scanAgain;
    std::function<void(int64_t driveId, TaskKey::Step step)> dismiss;

    // The coordinator's operations; opening a drive and closing a finished row are animated
    // changes, the others are not.
    static TaskCommands of(AppState& state);
};

// The task list's rows, built afresh from the coordinator's state at every update: running scans,
// thumbnail jobs running or about to start, and tasks that have just ended. Holds no state of its
// own apart from the scan start points. Main thread.
class TaskListModel {
    Q_DECLARE_TR_FUNCTIONS(TaskListModel)
public:
    TaskListModel(const Clock& clock, ScanStartStore& starts, TaskCommands commands);

    // The rows in the drives' order, each drive's scan row before its thumbnails row. Drops the
    // start points of scans that have ended.
    std::vector<TaskItem> items(const TaskSource& source);

    struct Visible {
        std::vector<TaskItem> rows;
        // How many rows were left out ("+ <n> more").
        int more = 0;
    };
    static Visible visibleRows(std::vector<TaskItem> items, int maxRows);

    TaskItem scanItem(const Drive& drive, const ScanProgress& progress);
    TaskItem thumbnailItem(const Drive& drive, const ThumbnailJobProgress& progress, std::optional<double> secondsLeft);
    TaskItem finishedItem(const Drive& drive, TaskKey::Step step, const TaskOutcome& outcome, bool connected);
    TaskItem pendingThumbnailItem(const Drive& drive);

    // The time left of a running scan that has read `bytes`; none when the drive's used space is
    // unknown.
    std::optional<QString> timeLeft(int64_t bytes, const Drive& drive) const;
    // Records the scan's start point, unless the drive has one.
    void rememberScanStart(int64_t driveId, const ScanProgress& progress);

    // "+ <n> more".
    static QString moreText(int more);
    // A fraction as a whole percentage in the user's locale.
    static QString percent(double fraction);

private:
    const Clock& m_clock;
    ScanStartStore& m_starts;
    TaskCommands m_commands;
};

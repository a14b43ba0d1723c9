#pragma once

#include "volumes/MountedVolume.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SerialQueue;
class VolumeSource;

// Turns the system's volume changes into two callbacks on the main thread: a volume was
// mounted (with its description, and whether it was there before, see below), or the volume at
// a mount point went away. Starting reports every volume already mounted, once.
//
// The initial flag is false for a real connect. It is true for volumes found at start and for a
// volume whose name changed while it stayed connected (the same device and file system UUID);
// such a volume is reported gone under its old description and then mounted again, so a rename
// never counts as a new connect. Another UUID on the same device always does.
//
// Describing volumes touches their devices, and a spun-down disk or a failing stick can take
// seconds to answer, so after the start every look happens on a worker thread, one at a time;
// the comparison and the reports stay on the watcher's thread. Destroying the watcher waits for
// a look that is under way and drops its result.
class VolumeWatcher : public QObject {
    Q_OBJECT
public:
    using MountHandler = std::function<void(const MountedVolume& volume, bool initial)>;
    using UnmountHandler = std::function<void(const std::string& url)>;

    // Changes that come in a burst (a disk with several partitions, a busy machine) are looked
    // at together once this many milliseconds passed after the first.
    static constexpr int foldMs = 40;

    // Watches the volumes of the running system.
    explicit VolumeWatcher(QObject* parent = nullptr);
    explicit VolumeWatcher(std::unique_ptr<VolumeSource> source, QObject* parent = nullptr);
    ~VolumeWatcher() override;

    // Either may stay unset; its reports are then dropped.
    void setOnMount(MountHandler handler) { m_onMount = std::move(handler); }
    void setOnUnmount(UnmountHandler handler) { m_onUnmount = std::move(handler); }

    // Starts watching and reports the volumes mounted now, as initial mounts, before it returns.
    // Called once.
    void start();

    // Runs `job` on the worker that looks at the volumes, after the looks queued before it, so
    // that no more than one look at the devices is under way at a time. The job reports back by
    // itself; destroying the watcher waits for a job that is running.
    void lookAside(std::function<void()> job);

private:
    SerialQueue& worker();
    void lookAgain();
    void beginLook();
    // Takes in a look's result; none when the look failed.
    void lookFinished(std::optional<std::vector<MountedVolume>> now);
    void compare(std::vector<MountedVolume> now);

    std::unique_ptr<VolumeSource> m_source;
    MountHandler m_onMount;
    UnmountHandler m_onUnmount;
    std::vector<MountedVolume> m_known; // as last reported
    QTimer m_fold;
    bool m_started = false;
    bool m_looking = false; // a look is under way on the worker
    bool m_changedWhileLooking = false; // that look may have missed a change
    // Declared after the source: it goes first, so no look outlives what it reads.
    std::unique_ptr<SerialQueue> m_worker;
};

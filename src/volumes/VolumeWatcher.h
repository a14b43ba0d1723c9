#pragma once

#include "volumes/MountedVolume.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class VolumeSource;

// Turns the system's volume changes into two callbacks on the main thread: a volume was
// mounted (with its description, and whether it was there before, see below), or the volume at
// a mount point went away. Starting reports every volume already mounted, once.
//
// The initial flag is false for a real connect. It is true for volumes found at start and for a
// volume whose name changed while it stayed connected; such a volume is reported gone under
// its old description and then mounted again, so a rename never counts as a new connect.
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

    // Starts watching and reports the volumes mounted now, as initial mounts. Called once.
    void start();

private:
    void compare();

    std::unique_ptr<VolumeSource> m_source;
    MountHandler m_onMount;
    UnmountHandler m_onUnmount;
    std::vector<MountedVolume> m_known; // as last reported
    QTimer m_fold;
    bool m_started = false;
};

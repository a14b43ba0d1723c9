#pragma once

#include <QObject>

struct libmnt_monitor;
struct udev;
struct udev_monitor;
class QSocketNotifier;

// Tells when the set of mounted volumes, or what they say about themselves, may have changed:
// the kernel's mount table changed, or (where udevd runs) a block device announced a change,
// such as a new label written while it stays mounted. Signals arrive on the thread that
// started the monitor.
class MountMonitor : public QObject {
    Q_OBJECT
public:
    explicit MountMonitor(QObject* parent = nullptr);
    ~MountMonitor() override;

    // Starts listening; false when the mount table cannot be watched. Device announcements
    // are optional: without udevd there are none, and nothing fails.
    bool start();

signals:
    void changed();

private:
    void readMountTableChanges();
    void readDeviceAnnouncements();

    libmnt_monitor* m_mounts = nullptr;
    udev* m_udev = nullptr;
    udev_monitor* m_devices = nullptr;
    QSocketNotifier* m_mountNotifier = nullptr;
    QSocketNotifier* m_deviceNotifier = nullptr;
};

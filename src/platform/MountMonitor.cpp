#include "platform/MountMonitor.h"

#include <QSocketNotifier>

#include <libmount.h>
#include <libudev.h>

#include <cstring>

MountMonitor::MountMonitor(QObject* parent)
    : QObject(parent)
{
}

MountMonitor::~MountMonitor()
{
    // The notifiers watch descriptors owned by the monitors, so they go first.
    delete m_mountNotifier;
    delete m_deviceNotifier;
    if (m_mounts)
        mnt_unref_monitor(m_mounts);
    if (m_devices)
        udev_monitor_unref(m_devices);
    if (m_udev)
        udev_unref(m_udev);
}

bool MountMonitor::start()
{
    if (m_mounts)
        return true;
    libmnt_monitor* mounts = mnt_new_monitor();
    if (!mounts)
        return false;
    const int fd = mnt_monitor_enable_kernel(mounts, 1) == 0 ? mnt_monitor_get_fd(mounts) : -1;
    if (fd < 0) {
        mnt_unref_monitor(mounts);
        return false;
    }
    m_mounts = mounts;
    m_mountNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_mountNotifier, &QSocketNotifier::activated, this, &MountMonitor::readMountTableChanges);

    m_udev = udev_new();
    if (m_udev)
        m_devices = udev_monitor_new_from_netlink(m_udev, "udev");
    if (m_devices && udev_monitor_filter_add_match_subsystem_devtype(m_devices, "block", nullptr) == 0
        && udev_monitor_enable_receiving(m_devices) == 0) {
        m_deviceNotifier = new QSocketNotifier(udev_monitor_get_fd(m_devices), QSocketNotifier::Read, this);
        connect(m_deviceNotifier, &QSocketNotifier::activated, this, &MountMonitor::readDeviceAnnouncements);
    }
    return true;
}

void MountMonitor::readMountTableChanges()
{
    // Read every pending change, or the descriptor stays readable and wakes us again at once.
    bool any = false;
    const char* file = nullptr;
    int type = 0;
    while (mnt_monitor_next_change(m_mounts, &file, &type) == 0)
        any = true;
    if (any)
        emit changed();
}

void MountMonitor::readDeviceAnnouncements()
{
    bool relevant = false;
    while (udev_device* device = udev_monitor_receive_device(m_devices)) {
        // Additions and removals reach the mount table on their own; a change of a device
        // that stays mounted (a new label) does not.
        const char* action = udev_device_get_action(device);
        if (action && std::strcmp(action, "change") == 0)
            relevant = true;
        udev_device_unref(device);
    }
    if (relevant)
        emit changed();
}

#pragma once

#include "platform/UDisksArbiter.h"

#include <QDBusVirtualObject>
#include <QSet>
#include <QStringList>

// A stand-in for the UDisks2 service: it lists the drives and block devices the test set up,
// records every request in order ("Unmount sdb1 force", "PowerOff ssd") and refuses those the
// test names.
class FakeUDisks : public QDBusVirtualObject {
    Q_OBJECT
public:
    explicit FakeUDisks(QObject* parent = nullptr);

    // Publishes the service on `bus`; false when the name or the objects could not be taken.
    bool publish(QDBusConnection bus);

    void addDrive(const QString& name, bool ejectable, bool canPowerOff);
    // A block device; `drive` and `table` are names given before, or empty for none. A block
    // with a mount point has a file system mounted there.
    void addBlock(const QString& name, const QString& drive, const QString& table = {},
                  const QByteArray& mountPoint = {}, const QString& cryptoBacking = {});

    // Requests to refuse, written like the recorded ones without the options: "Unmount sdb1".
    QSet<QString> refuse;
    // The D-Bus error those requests get.
    QString refusalName = QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy");
    QString refusalMessage = QStringLiteral("Target is busy");
    QStringList requests;

    static QString drivePath(const QString& name);
    static QString blockPath(const QString& name);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    UDisksArbiter::ManagedObjects m_objects;
};

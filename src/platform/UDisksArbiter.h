#pragma once

#include "platform/DiskArbiter.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMap>
#include <QVariantMap>

// The disk manager of a Linux desktop: UDisks2 on a D-Bus connection (the system bus in the
// application). Without a connection or without the service every answer is "no" at once, and
// the refusal says so.
class UDisksArbiter final : public DiskArbiter {
public:
    using Interfaces = QMap<QString, QVariantMap>;
    using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

    static constexpr const char* service = "org.freedesktop.UDisks2";
    static constexpr const char* rootPath = "/org/freedesktop/UDisks2";
    // An unmount or eject may wait for the user to answer an authentication prompt.
    static constexpr int callTimeoutMs = 10 * 60 * 1000;

    explicit UDisksArbiter(QDBusConnection bus);

    std::optional<Disk> diskOf(const std::string& mountPoint) override;
    bool unmount(const QString& filesystem, bool force) override;
    bool eject(const QString& drive) override;
    EjectRefusal refusal() const override { return m_refusal; }

    // What a D-Bus error reply of the disk manager means for the person.
    static EjectRefusal refusalOf(const QString& errorName, const QString& errorMessage);

private:
    bool call(const QString& path, const QString& interface, const QString& method, const QVariantMap& options);
    QString wholeDiskOf(const QDBusObjectPath& block) const;

    QDBusConnection m_bus;
    ManagedObjects m_objects; // as listed by the last diskOf()
    EjectRefusal m_refusal;
};

/*
 * Plays the disk service from one in-memory map of object paths to interfaces and properties.
 * addDrive and addBlock fill the map, building paths with the same two helpers, so a block's
 * references resolve to the drives and blocks added under those names. A client first asks for the
 * whole map, then sends requests to single objects; handleMessage serves both, recording each
 * request and answering with an empty reply or the configured error. Because this runs on the
 * owner's event loop, a waiting test has to keep that loop turning.
 */
#include "FakeUDisks.h"

#include <QByteArrayList>
#include <QDBusMessage>
#include <QDBusMetaType>

FakeUDisks::FakeUDisks(QObject* parent)
    : QDBusVirtualObject(parent)
{
    // Qt can only marshal these container types once they are registered, so this comes before any
    // reply that carries the map.
    qDBusRegisterMetaType<QByteArrayList>();
    qDBusRegisterMetaType<UDisksArbiter::Interfaces>();
    qDBusRegisterMetaType<UDisksArbiter::ManagedObjects>();
}

bool FakeUDisks::publish(QDBusConnection bus)
{
    // SubPath routes calls for paths below the root to this one object as well, so drives and
    // blocks need no registration of their own. The objects go up before the name, so a client
    // that finds the service also finds them.
    return bus.registerVirtualObject(QLatin1String(UDisksArbiter::rootPath), this, QDBusConnection::SubPath)
        && bus.registerService(QLatin1String(UDisksArbiter::service));
}

QString FakeUDisks::drivePath(const QString& name)
{
    return QLatin1String(UDisksArbiter::rootPath) + QStringLiteral("/drives/") + name;
}

QString FakeUDisks::blockPath(const QString& name)
{
    return QLatin1String(UDisksArbiter::rootPath) + QStringLiteral("/block_devices/") + name;
}

void FakeUDisks::addDrive(const QString& name, bool ejectable, bool canPowerOff)
{
    m_objects[QDBusObjectPath(drivePath(name))][QStringLiteral("org.freedesktop.UDisks2.Drive")] = {
        {QStringLiteral("Ejectable"), ejectable},
        {QStringLiteral("CanPowerOff"), canPowerOff},
    };
}

void FakeUDisks::addBlock(const QString& name, const QString& drive, const QString& table, const QByteArray& mountPoint,
                          const QString& cryptoBacking)
{
    auto& interfaces = m_objects[QDBusObjectPath(blockPath(name))];
    // An object path cannot be empty in D-Bus, so "/" stands for no drive or no backing device.
    interfaces[QStringLiteral("org.freedesktop.UDisks2.Block")] = {
        {QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(drive.isEmpty() ? QStringLiteral("/") : drivePath(drive)))},
        {QStringLiteral("CryptoBackingDevice"),
         QVariant::fromValue(QDBusObjectPath(cryptoBacking.isEmpty() ? QStringLiteral("/") : blockPath(cryptoBacking)))},
    };
    if (!table.isEmpty()) {
        interfaces[QStringLiteral("org.freedesktop.UDisks2.Partition")] = {
            {QStringLiteral("Table"), QVariant::fromValue(QDBusObjectPath(blockPath(table)))},
        };
    }
    if (!mountPoint.isEmpty()) {
        // The mount point travels as bytes with a terminating zero, which the client has to strip
        // before comparing paths.
        interfaces[QStringLiteral("org.freedesktop.UDisks2.Filesystem")] = {
            {QStringLiteral("MountPoints"), QVariant::fromValue(QByteArrayList{mountPoint + '\0'})},
        };
    }
}

QString FakeUDisks::introspect(const QString&) const
{
    return {};
}

bool FakeUDisks::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.member() == QLatin1String("GetManagedObjects")) {
        connection.send(message.createReply(QVariant::fromValue(m_objects)));
        return true;
    }
    // The last path segment is the name given to addDrive or addBlock: Unmount on
    // ".../block_devices/sdb1" becomes "Unmount sdb1".
    const QString object = message.path().section(QLatin1Char('/'), -1);
    const QString request = message.member() + QLatin1Char(' ') + object;
    QString recorded = request;
    if (!message.arguments().isEmpty()) {
        const auto options = qdbus_cast<QVariantMap>(message.arguments().constFirst());
        if (options.value(QStringLiteral("force")).toBool())
            recorded += QStringLiteral(" force");
    }
    // Refused requests are recorded too. The lookup below uses the text without " force", so one
    // entry in refuse covers both modes.
    requests << recorded;
    if (refuse.contains(request))
        connection.send(message.createErrorReply(refusalName, refusalMessage));
    else
        connection.send(message.createReply());
    return true;
}

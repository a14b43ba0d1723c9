/*
 * Finds the disk behind a mount point and unmounts, ejects or powers it off through blocking D-Bus
 * calls to UDisks2. diskOf() fetches the whole object tree in one call and keeps it in m_objects;
 * wholeDiskOf() and eject() read that snapshot, so diskOf() has to run before eject(). unmount()
 * and eject() send their requests through call(), which turns an error reply into m_refusal by way
 * of refusalOf(). diskOf() resets m_refusal when it starts.
 */
#include "platform/UDisksArbiter.h"

#include <QByteArrayList>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>

namespace {

const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString filesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString partitionInterface = QStringLiteral("org.freedesktop.UDisks2.Partition");
const QString driveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");

// D-Bus has no null object path; UDisks2 writes "/" where a reference is empty.
std::optional<QDBusObjectPath> reference(const QVariantMap& properties, const QString& name)
{
    // A missing key gives an invalid QVariant, so an absent property and the "/" placeholder both
    // end as nullopt.
    const QVariant v = properties.value(name);
    if (!v.isValid())
        return std::nullopt;
    const auto path = qdbus_cast<QDBusObjectPath>(v);
    if (path.path().isEmpty() || path.path() == QLatin1String("/"))
        return std::nullopt;
    return path;
}

// Mount points are byte strings that end with a NUL.
QByteArrayList mountPoints(const UDisksArbiter::Interfaces& interfaces)
{
    // An object without this interface, such as a drive, gives the same empty list as a file
    // system that is not mounted. diskOf() relies on that to pass over both.
    const auto filesystem = interfaces.constFind(filesystemInterface);
    if (filesystem == interfaces.cend())
        return {};
    QByteArrayList points = qdbus_cast<QByteArrayList>(filesystem->value(QStringLiteral("MountPoints")));
    for (QByteArray& p : points) {
        // QByteArray compares lengths too: "/media/usb" with its NUL is 11 bytes and would not
        // match the 10 bytes of the caller's path.
        if (p.endsWith('\0'))
            p.chop(1);
    }
    return points;
}

const EjectRefusal noBus{EjectRefusal::Cause::noService, QStringLiteral("no system bus")};

bool boolean(const UDisksArbiter::Interfaces& interfaces, const QString& interface, const QString& name)
{
    // A missing interface or property falls back to a default value, which reads as false.
    return interfaces.value(interface).value(name).toBool();
}

} // namespace

UDisksArbiter::UDisksArbiter(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

std::optional<DiskArbiter::Disk> UDisksArbiter::diskOf(const std::string& mountPoint)
{
    // The old snapshot goes before anything can fail, so after a failed diskOf() no drive from an
    // earlier listing can be ejected.
    m_objects.clear();
    m_refusal = {};
    if (!m_bus.isConnected()) {
        m_refusal = noBus;
        return std::nullopt;
    }
    const QDBusMessage request = QDBusMessage::createMethodCall(
        QLatin1String(service), QLatin1String(rootPath), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
        QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = m_bus.call(request, QDBus::Block, callTimeoutMs);
    // A reply of the wrong shape carries no error name, so refusalOf() files it under
    // Cause::other.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        m_refusal = refusalOf(reply.errorName(), reply.errorMessage());
        return std::nullopt;
    }
    m_objects = qdbus_cast<ManagedObjects>(reply.arguments().constFirst());

    // The comparison is on raw bytes, so a mount point that is not valid UTF-8 still matches.
    const QByteArray wanted = QByteArray::fromStdString(mountPoint);
    std::optional<QDBusObjectPath> volume;
    for (auto it = m_objects.cbegin(); it != m_objects.cend() && !volume; ++it) {
        if (mountPoints(it.value()).contains(wanted))
            volume = it.key();
    }
    if (!volume) {
        m_refusal = {
            EjectRefusal::Cause::other,
            QStringLiteral("The disk manager lists no file system mounted at %1").arg(QString::fromLocal8Bit(wanted))};
        return std::nullopt;
    }

    Disk disk;
    disk.volume = volume->path();
    const QString wholeDisk = wholeDiskOf(*volume);
    // Collects the mounted file systems of the whole disk, the requested one included: if sdb1 and
    // sdb2 name the same drive, asking for sdb1 lists both, since either one keeps the disk in
    // use.
    for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it) {
        if (!mountPoints(it.value()).isEmpty() && wholeDiskOf(it.key()) == wholeDisk)
            disk.mountedFilesystems.push_back(it.key().path());
    }
    // wholeDiskOf() may have fallen back to a partition table or a plain block. Only an object
    // with the Drive interface can be ejected, so otherwise disk.drive is left unset.
    if (m_objects.contains(QDBusObjectPath(wholeDisk))
        && m_objects.value(QDBusObjectPath(wholeDisk)).contains(driveInterface))
        disk.drive = wholeDisk;
    return disk;
}

// The drive object where there is one, else the partition table's block, else the block itself.
// An unlocked encrypted volume belongs to the disk of the device that holds it.
QString UDisksArbiter::wholeDiskOf(const QDBusObjectPath& block) const
{
    QDBusObjectPath current = block;
    // A chain of encrypted layers is short; the bound guards against a looping answer.
    for (int depth = 0; depth < 8; ++depth) {
        // For an unlocked volume dm-0 held by sdb1, the first turn finds no Drive and steps to
        // sdb1, and the second returns the Drive of sdb1. An unknown path gives empty properties
        // and ends the loop.
        const QVariantMap properties = m_objects.value(current).value(blockInterface);
        if (auto drive = reference(properties, QStringLiteral("Drive")))
            return drive->path();
        const auto backing = reference(properties, QStringLiteral("CryptoBackingDevice"));
        if (!backing)
            break;
        current = *backing;
    }
    // Here `current` is the last backing device reached, not necessarily the argument. A partition
    // loop0p1 without a drive gives loop0 through its Table, so sibling partitions still compare
    // equal in diskOf().
    if (auto table = reference(m_objects.value(current).value(partitionInterface), QStringLiteral("Table")))
        return table->path();
    return current.path();
}

bool UDisksArbiter::unmount(const QString& filesystem, bool force)
{
    QVariantMap options;
    if (force)
        options.insert(QStringLiteral("force"), true);
    return call(filesystem, filesystemInterface, QStringLiteral("Unmount"), options);
}

bool UDisksArbiter::eject(const QString& drive)
{
    // Taken from the last diskOf(). A path that is not in it gives empty interfaces, so both tests
    // fail and nothing is sent.
    const Interfaces interfaces = m_objects.value(QDBusObjectPath(drive));
    // A drive with removable media (a card reader, an optical drive) ejects its medium; a
    // drive without media to eject is powered off so that it can be unplugged safely.
    if (boolean(interfaces, driveInterface, QStringLiteral("Ejectable")))
        return call(drive, driveInterface, QStringLiteral("Eject"), {});
    if (boolean(interfaces, driveInterface, QStringLiteral("CanPowerOff")))
        return call(drive, driveInterface, QStringLiteral("PowerOff"), {});
    return false;
}

bool UDisksArbiter::call(const QString& path, const QString& interface, const QString& method,
                         const QVariantMap& options)
{
    if (!m_bus.isConnected()) {
        m_refusal = noBus;
        return false;
    }
    QDBusMessage request = QDBusMessage::createMethodCall(QLatin1String(service), path, interface, method);
    // The UDisks2 methods called here take an options map as their argument, so it is sent even
    // when empty.
    request << options;
    // Blocks the calling thread until the answer or the timeout. A timeout also comes back as an
    // error message, so it takes the refusal path below.
    const QDBusMessage reply = m_bus.call(request, QDBus::Block, callTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    m_refusal = refusalOf(reply.errorName(), reply.errorMessage());
    return false;
}

EjectRefusal UDisksArbiter::refusalOf(const QString& errorName, const QString& errorMessage)
{
    using Cause = EjectRefusal::Cause;
    // The service's own words are preferred; the error name stands in when there are none.
    const QString said = errorMessage.isEmpty() ? errorName : errorMessage;
    // The authorisation refused, not obtainable or its prompt dismissed; or the bus's own policy.
    if (errorName.startsWith(QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorized")) ||
        errorName == QLatin1String("org.freedesktop.DBus.Error.AccessDenied"))
        return {Cause::notAuthorized, said};
    // Older services report a busy unmount as a plain failure with umount's own words.
    if (errorName == QLatin1String("org.freedesktop.UDisks2.Error.DeviceBusy") ||
        errorMessage.contains(QLatin1String("target is busy"), Qt::CaseInsensitive))
        return {Cause::busy, said};
    // The bus starts the service on demand, so a failed start (the Spawn errors) means the same to
    // the user as a service that is not installed.
    if (errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        errorName == QLatin1String("org.freedesktop.DBus.Error.Disconnected") ||
        errorName.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn.")))
        return {Cause::noService, said};
    return {Cause::other, said};
}

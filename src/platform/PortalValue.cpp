/*
 * Talks to the desktop portal over the caller's D-Bus connection and strips the wrappers off its
 * values. read does not check isRunning itself, so that question comes first; it then blocks the
 * calling thread until the answer or the timeout, and returns a value that unwrapPortalValue can
 * lay bare.
 */
#include "platform/PortalValue.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

QVariant unwrapPortalValue(const QVariant& value)
{
    QVariant v = value;
    // Each pass takes off one layer: a variant inside a variant is bare after two, and the third
    // pass leaves the loop. Anything nested deeper than four comes back still wrapped.
    for (int depth = 0; depth < 4; ++depth) {
        if (v.userType() == qMetaTypeId<QDBusVariant>())
            v = v.value<QDBusVariant>().variant();
        else if (v.userType() == qMetaTypeId<QDBusArgument>())
            v = qdbus_cast<QDBusVariant>(v.value<QDBusArgument>()).variant();
        else
            break;
    }
    return v;
}

namespace PortalSettings {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

} // namespace

void watch(QDBusConnection bus, QObject* receiver, const char* slot)
{
    bus.connect(service, path, interface, QStringLiteral("SettingChanged"), receiver, slot);
}

bool isRunning(const QDBusConnection& bus)
{
    const QDBusConnectionInterface* names = bus.interface();
    return names && names->isServiceRegistered(service);
}

QVariant read(QDBusConnection bus, const QString& group, const QString& key, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    call << group << key;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    // A timeout arrives as an error message, not a reply, and constFirst needs a non-empty list.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst();
}

} // namespace PortalSettings

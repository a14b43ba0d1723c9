#include "platform/DesktopColorScheme.h"

#include "platform/PortalValue.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

using PortalSettings::interface;
using PortalSettings::path;
using PortalSettings::readTimeoutMs;
using PortalSettings::service;

const QString group = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");

} // namespace

DesktopColorScheme& DesktopColorScheme::shared()
{
    static DesktopColorScheme* instance = new DesktopColorScheme(QDBusConnection::sessionBus());
    return *instance;
}

DesktopColorScheme::DesktopColorScheme(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
{
    if (!bus.isConnected())
        return;
    QDBusConnection connection = bus;
    // Taken as a whole message: QtDBus will not hand a variant argument to a slot by type.
    connection.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                       SLOT(settingChanged(QDBusMessage)));

    // Only a portal that already runs is asked: starting one is the desktop's business.
    const QDBusConnectionInterface* names = bus.interface();
    if (!names || !names->isServiceRegistered(service))
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    call << group << key;
    const QDBusMessage reply = connection.call(call, QDBus::Block, readTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_preference = fromPortalValue(reply.arguments().constFirst());
}

DesktopColorScheme::Preference DesktopColorScheme::fromPortalValue(const QVariant& value)
{
    const QVariant v = unwrapPortalValue(value);
    if (v.typeId() != QMetaType::UInt && v.typeId() != QMetaType::Int)
        return Preference::none;
    switch (v.toLongLong()) {
    case 1:
        return Preference::dark;
    case 2:
        return Preference::light;
    default:
        return Preference::none;
    }
}

void DesktopColorScheme::settingChanged(const QDBusMessage& signal)
{
    const QVariantList args = signal.arguments();
    if (args.size() == 3 && args[0].toString() == group && args[1].toString() == key)
        setPreference(fromPortalValue(args[2]));
}

void DesktopColorScheme::setPreference(Preference preference)
{
    if (preference == m_preference)
        return;
    m_preference = preference;
    emit changed();
}

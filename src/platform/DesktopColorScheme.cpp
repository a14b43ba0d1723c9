/*
 * Holds the light or dark preference that the desktop portal publishes. It starts from one read at
 * construction, if a portal is running, and then follows the change signals; both ways go through
 * fromPortalValue(), so anything unusable becomes no preference.
 */
#include "platform/DesktopColorScheme.h"

namespace {

const QString group = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");

} // namespace

DesktopColorScheme& DesktopColorScheme::shared()
{
    static DesktopColorScheme* instance = new DesktopColorScheme(QDBusConnection::sessionBus());
    return *instance;
}

DesktopColorScheme::DesktopColorScheme(const QDBusConnection& bus, QObject* parent, int readTimeoutMs)
    : QObject(parent)
{
    if (!bus.isConnected())
        return;
    PortalSettings::watch(bus, this, SLOT(settingChanged(QDBusMessage)));
    // Assigned directly, without changed(): nothing can be connected to an object still being
    // built.
    if (PortalSettings::isRunning(bus))
        m_preference = fromPortalValue(PortalSettings::read(bus, group, key, readTimeoutMs));
}

DesktopColorScheme::Preference DesktopColorScheme::fromPortalValue(const QVariant& value)
{
    const QVariant v = unwrapPortalValue(value);
    // Without the type check a text "1" would convert to the number and count as dark.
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
    // The size is tested first, as it guards the indexing after it.
    if (args.size() == 3 && args[0].toString() == group && args[1].toString() == key)
        setPreference(fromPortalValue(args[2]));
}

void DesktopColorScheme::setPreference(Preference preference)
{
    // A repeated signal with the same value stops here, so listeners hear only real changes.
    if (preference == m_preference)
        return;
    m_preference = preference;
    emit changed();
}

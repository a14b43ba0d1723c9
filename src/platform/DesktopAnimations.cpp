/*
 * Keeps one flag for each desktop's setting and reports reduced motion while either is set. The
 * constructor subscribes to the portal's changes and then reads both values; later signals pass
 * through the same two conversions and end in set(), which emits changed() only when the combined
 * answer flips.
 */
#include "platform/DesktopAnimations.h"

namespace {

const QString gnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeKey = QStringLiteral("enable-animations");
const QString kdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeKey = QStringLiteral("AnimationDurationFactor");

} // namespace

DesktopAnimations& DesktopAnimations::shared()
{
    // Created at the first call and never deleted, so no destructor runs for it during static
    // teardown at exit.
    static DesktopAnimations* instance = new DesktopAnimations(QDBusConnection::sessionBus());
    return *instance;
}

DesktopAnimations::DesktopAnimations(const QDBusConnection& bus, QObject* parent, int readTimeoutMs)
    : QObject(parent)
{
    if (!bus.isConnected())
        return;
    // Subscribing comes before the reads, so a change made between the two is not lost.
    PortalSettings::watch(bus, this, SLOT(settingChanged(QDBusMessage)));
    if (!PortalSettings::isRunning(bus))
        return;
    m_gnomeOff = gnomeAnimationsOff(PortalSettings::read(bus, gnomeGroup, gnomeKey, readTimeoutMs));
    m_kdeOff = kdeAnimationsOff(PortalSettings::read(bus, kdeGroup, kdeKey, readTimeoutMs));
}

bool DesktopAnimations::gnomeAnimationsOff(const QVariant& enableAnimations)
{
    const QVariant v = unwrapPortalValue(enableAnimations);
    // The type is checked first because an invalid value, as from a failed read, would also
    // convert to false and pass for animations switched off.
    return v.typeId() == QMetaType::Bool && !v.toBool();
}

bool DesktopAnimations::kdeAnimationsOff(const QVariant& durationFactor)
{
    const QVariant v = unwrapPortalValue(durationFactor);
    // A number, or the text KDE keeps in its configuration.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::QString: {
        bool ok = false;
        const double factor = v.toDouble(&ok);
        // Both 0 and the text "0.0" mean off; 0.5 only shortens animations, and text that is no
        // number leaves them on.
        return ok && factor == 0;
    }
    default:
        return false;
    }
}

void DesktopAnimations::settingChanged(const QDBusMessage& signal)
{
    const QVariantList args = signal.arguments();
    if (args.size() != 3)
        return;
    const QString group = args[0].toString();
    const QString key = args[1].toString();
    if (group == gnomeGroup && key == gnomeKey)
        set(m_gnomeOff, gnomeAnimationsOff(args[2]));
    else if (group == kdeGroup && key == kdeKey)
        set(m_kdeOff, kdeAnimationsOff(args[2]));
}

void DesktopAnimations::set(bool& flag, bool value)
{
    // Taken before the assignment, as the flag is one of the two that reduceMotion() combines.
    // With GNOME's already set, a change of KDE's emits nothing.
    const bool before = reduceMotion();
    flag = value;
    if (reduceMotion() != before)
        emit changed();
}

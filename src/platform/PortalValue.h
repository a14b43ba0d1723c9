#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariant>

class QObject;

// A value of the desktop portal's settings without the variants the portal puts around it (Read
// answers a variant inside a variant, the change signal one variant).
QVariant unwrapPortalValue(const QVariant& value);

// The desktop portal's settings: read, and their changes followed.
namespace PortalSettings {

// Calls `receiver`'s `slot`, taking the whole QDBusMessage (QtDBus will not hand a variant
// argument to a slot by type), at every change of a portal setting.
void watch(QDBusConnection bus, QObject* receiver, const char* slot);
// Whether a portal runs: only one that already runs is asked, starting one is the desktop's business.
bool isRunning(const QDBusConnection& bus);
// Settings are first read before any window shows; a slow portal must not hold that up.
inline constexpr int readTimeoutMs = 700;
// The value of `group`/`key` as the portal answers it (still wrapped); none when it gives none
// or does not answer within `timeoutMs`.
QVariant read(QDBusConnection bus, const QString& group, const QString& key, int timeoutMs = readTimeoutMs);
} // namespace PortalSettings

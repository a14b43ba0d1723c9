#pragma once

#include <QString>
#include <QVariant>

// A value of the desktop portal's settings without the variants the portal puts around it (Read
// answers a variant inside a variant, the change signal one variant).
QVariant unwrapPortalValue(const QVariant& value);

// Where the desktop portal's settings are read and their changes announced.
namespace PortalSettings {
inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
// Settings are first read before any window shows; a slow portal must not hold that up.
constexpr int readTimeoutMs = 700;
} // namespace PortalSettings

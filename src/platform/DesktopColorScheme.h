#pragma once

#include "platform/PortalValue.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariant>

// The colour scheme the desktop prefers, as the desktop portal's settings publish it
// (org.freedesktop.appearance color-scheme), followed while the program runs.
class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    enum class Preference { none, dark, light };

    // The portal of the session bus.
    static DesktopColorScheme& shared();

    // Asks the portal on `bus`, when one runs there (waiting at most `readTimeoutMs` for its
    // answer), and listens for its changes.
    explicit DesktopColorScheme(const QDBusConnection& bus, QObject* parent = nullptr,
                                int readTimeoutMs = PortalSettings::readTimeoutMs);

    Preference preference() const { return m_preference; }

    // The portal's value (1 dark, 2 light, anything else no preference), unwrapped from the
    // variants the portal puts around it.
    static Preference fromPortalValue(const QVariant& value);

signals:
    void changed();

public slots:
    // The portal's change signal: group, key and value.
    void settingChanged(const QDBusMessage& signal);

private:
    void setPreference(Preference preference);

    Preference m_preference = Preference::none;
};

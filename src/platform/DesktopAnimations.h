#pragma once

#include "platform/PortalValue.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariant>

// Whether the desktop asks for reduced motion, as the desktop portal's settings publish it:
// GNOME's enable-animations, KDE's AnimationDurationFactor (0 turns animations off). Followed while
// the program runs; off when no portal answers.
class DesktopAnimations : public QObject {
    Q_OBJECT
public:
    // The portal of the session bus.
    static DesktopAnimations& shared();

    // Asks the portal on `bus`, when one runs there (waiting at most `readTimeoutMs` for each
    // answer), and listens for its changes.
    explicit DesktopAnimations(const QDBusConnection& bus, QObject* parent = nullptr,
                               int readTimeoutMs = PortalSettings::readTimeoutMs);

    bool reduceMotion() const { return m_gnomeOff || m_kdeOff; }

    // The values the portal gives, unwrapped: animations off?
    static bool gnomeAnimationsOff(const QVariant& enableAnimations);
    static bool kdeAnimationsOff(const QVariant& durationFactor);

signals:
    void changed();

public slots:
    void settingChanged(const QDBusMessage& signal);

private:
    void set(bool& flag, bool value);

    bool m_gnomeOff = false;
    bool m_kdeOff = false;
};

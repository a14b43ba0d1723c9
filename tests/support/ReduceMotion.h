#pragma once

#include "platform/DesktopAnimations.h"
#include "ui/kit/Motion.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

#include <gtest/gtest.h>

// Turns the desktop's reduce-motion setting on or off as the desktop portal announces a change of
// GNOME's animation setting; KDE's animation factor is set back to 1, so GNOME's alone decides.
inline void announceReduceMotion(bool on)
{
    const auto changed = [] {
        return QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                          QStringLiteral("org.freedesktop.portal.Settings"),
                                          QStringLiteral("SettingChanged"));
    };
    DesktopAnimations::shared().settingChanged(changed()
                                               << QStringLiteral("org.gnome.desktop.interface")
                                               << QStringLiteral("enable-animations")
                                               << QVariant::fromValue(QDBusVariant(QVariant(!on))));
    DesktopAnimations::shared().settingChanged(changed()
                                               << QStringLiteral("org.kde.kdeglobals.KDE")
                                               << QStringLiteral("AnimationDurationFactor")
                                               << QVariant::fromValue(QDBusVariant(QVariant(1.0))));
    ASSERT_EQ(Motion::reduceMotion(), on);
}

#pragma once

#include "volumes/PrivateBus.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

#include <cstdlib>

// Makes a bus of the tests' own the program's session bus, before anything in the process
// connects to one; the tests publish what the desktop would offer there.
class SessionBusEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        s_bus = new PrivateBus;
        if (s_bus->isRunning())
            setenv("DBUS_SESSION_BUS_ADDRESS", qPrintable(s_bus->address()), 1);
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
        delete s_bus;
        s_bus = nullptr;
    }
    // The desktop's own connection to the session bus (a file manager runs there).
    static QDBusConnection desktop()
    {
        return QDBusConnection::connectToBus(s_bus->address(), QStringLiteral("desktop"));
    }
    static bool running() { return s_bus && s_bus->isRunning(); }

private:
    static inline PrivateBus* s_bus = nullptr;
};

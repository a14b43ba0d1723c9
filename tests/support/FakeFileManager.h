#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// Stands in for the desktop's file manager service on a test's bus: records the items each
// ShowItems call asks for.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    static constexpr const char* service = "org.freedesktop.FileManager1";
    // An answer time-out for the program that outlasts any test: on a loaded machine the answer
    // through the bus may take longer than the program's own, and the test waits for the answer,
    // bounded by its own watchdog, not for a time.
    static constexpr int patientMs = 10 * 60 * 1000;

    // Takes the service's name on `bus`; false when it could not.
    bool publish(QDBusConnection bus)
    {
        m_bus = bus;
        return bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                                  QDBusConnection::ExportAllSlots) &&
            bus.registerService(QString::fromLatin1(service));
    }
    ~FakeFileManager() override
    {
        if (m_bus.isConnected()) {
            m_bus.unregisterService(QString::fromLatin1(service));
            m_bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        }
    }

    QList<QStringList> shown;

public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown.append(uris); }

private:
    QDBusConnection m_bus{QString()};
};

/*
 * Follows a request to show a path to each of its ends: a file manager on D-Bus takes it, the
 * desktop opens a folder, or nobody takes it and an alert names the folder. The tests share one
 * private bus, where the fake file manager and the program each have a connection of their own.
 * The route comes back through a callback, so a test has to wait for it before checking what the
 * fakes recorded.
 */
#include "platform/ShowInFileManager.h"

#include "support/CoordinatorHarness.h"
#include "support/CoreFakes.h"
#include "support/DesktopOpener.h"
#include "support/FakeFileManager.h"
#include "ui/browser/FileManagerReveal.h"
#include "volumes/PrivateBus.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using Route = ShowInFileManager::Route;

class ShowInFileManagerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_bus = new PrivateBus; }
    static void TearDownTestSuite()
    {
        // Qt keeps named connections for the whole process until they are dropped by name, so both
        // go before the bus they lead to.
        QDBusConnection::disconnectFromBus(QStringLiteral("fileManager"));
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        delete s_bus;
        s_bus = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_bus->isRunning()) << s_bus->error().toStdString(); }

    static QDBusConnection connection(const QString& name)
    {
        // Qt hands back the existing connection when the name is already in use, so repeated calls
        // with "program" share one.
        return QDBusConnection::connectToBus(s_bus->address(), name);
    }

    // Shows the path on `bus` and waits for the route it took.
    static std::optional<Route> show(const QString& path, QDBusConnection bus)
    {
        std::optional<Route> route;
        ShowInFileManager::show(path, bus, [&](Route r) { route = r; }, FakeFileManager::patientMs);
        // EXPECT, as ASSERT cannot be used in a function that returns a value. After a timeout the
        // empty route equals no Route, so the caller's comparison fails too.
        EXPECT_TRUE(waitUntil([&] { return route.has_value(); }));
        return route;
    }

    static PrivateBus* s_bus;
};

PrivateBus* ShowInFileManagerTest::s_bus = nullptr;

TEST_F(ShowInFileManagerTest, TheFileManagerIsAskedForTheItemsURIAndTheDesktopIsLeftAlone)
{
    FakeFileManager fileManager;
    ASSERT_TRUE(fileManager.publish(connection(QStringLiteral("fileManager"))));
    DesktopOpener desktop;
    // A name that needs escaping in a URI.
    EXPECT_EQ(show(QStringLiteral("/media/user/Tom & Jerry #1"), connection(QStringLiteral("program"))),
              Route::fileManager);
    ASSERT_EQ(fileManager.shown.size(), 1);
    // Spaces become %20 and # becomes %23, while & may stay. A bare # would start a fragment and
    // cut the name off after "Jerry ".
    EXPECT_EQ(fileManager.shown.front(), QStringList{QStringLiteral("file:///media/user/Tom%20&%20Jerry%20%231")});
    EXPECT_EQ(QUrl(fileManager.shown.front().front()).toLocalFile(), QStringLiteral("/media/user/Tom & Jerry #1"));
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(ShowInFileManagerTest, WithoutAFileManagerOrWithoutABusTheDesktopOpensTheFolder)
{
    // No socket exists at this address, so the connection is never established.
    const QDBusConnection nowhere =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere"));
    for (const QDBusConnection& bus : {connection(QStringLiteral("program")), nowhere}) {
        // Made anew in each round, so that `opened` holds the URL of that round alone.
        DesktopOpener desktop;
        EXPECT_EQ(show(QStringLiteral("/media/user/Photos"), bus), Route::desktop);
        EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/media/user/Photos"))});
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

// While it lives, the desktop finds no program to open anything with.
class NoLauncher {
public:
    // m_nothing is already constructed when the body runs, so PATH points to an existing, empty
    // folder.
    NoLauncher() : m_path(qgetenv("PATH")) { qputenv("PATH", m_nothing.path().toUtf8()); }
    // The body runs before the members are destroyed: PATH is back before the folder is removed.
    ~NoLauncher() { qputenv("PATH", m_path); }

private:
    QByteArray m_path;
    QTemporaryDir m_nothing;
};

TEST_F(ShowInFileManagerTest, WithNeitherAFileManagerNorALauncherNobodyTakesIt)
{
    const NoLauncher noLauncher;
    std::optional<Route> route;
    ShowInFileManager::showPath("/media/user/Photos/a.jpg", connection(QStringLiteral("program")),
                                [&](Route r) { route = r; });
    ASSERT_TRUE(waitUntil([&] { return route.has_value(); }));
    EXPECT_EQ(route, Route::none);
}

class FileManagerRevealTest : public CoordinatorFixture { };

TEST_F(FileManagerRevealTest, WhenNothingCanShowTheFileTheAlertNamesItsFolder)
{
    // m_state is null until start() has made the coordinator, and the lines below dereference it.
    start();
    const NoLauncher noLauncher;
    // A QDBusConnection built from a name nobody connected is itself unconnected, which rules out
    // the file manager.
    FileManagerReveal::show(*m_state, "/media/user/Card 1/DCIM/a.jpg", QDBusConnection(QStringLiteral("unconnected")));
    ASSERT_TRUE(waitUntil([&] { return m_state->errorMessage().has_value(); }));
    EXPECT_EQ(*m_state->errorMessage(),
              QStringLiteral("No file manager could be opened to show the folder \u201C/media/user/Card 1/DCIM\u201D."));
}

TEST_F(ShowInFileManagerTest, AFileGivenByBytesIsShownByItsExactURIOrItsFolderIsOpened)
{
    // A name that is not UTF-8 and one that needs escaping.
    const std::string path = "/run/media/u/Card 1/DCIM/\xFF\xFE #1.jpg";
    {
        FakeFileManager fileManager;
        ASSERT_TRUE(fileManager.publish(connection(QStringLiteral("fileManager"))));
        DesktopOpener desktop;
        std::optional<Route> route;
        ShowInFileManager::showPath(
            path, connection(QStringLiteral("program")), [&](Route r) { route = r; }, FakeFileManager::patientMs);
        ASSERT_TRUE(waitUntil([&] { return route.has_value(); }));
        EXPECT_EQ(route, Route::fileManager);
        ASSERT_EQ(fileManager.shown.size(), 1);
        // The bytes FF and FE are escaped one by one. Passing through a QString would have turned
        // them into replacement characters, naming a file that does not exist.
        EXPECT_EQ(fileManager.shown.front(),
                  QStringList{QStringLiteral("file:///run/media/u/Card%201/DCIM/%FF%FE%20%231.jpg")});
        EXPECT_TRUE(desktop.opened.isEmpty());
    }
    // Ends the file manager's connection, after its fake has gone out of scope, so that the second
    // half finds none on the bus.
    QDBusConnection::disconnectFromBus(QStringLiteral("fileManager"));
    DesktopOpener desktop;
    std::optional<Route> route;
    ShowInFileManager::showPath(path, connection(QStringLiteral("program")), [&](Route r) { route = r; });
    ASSERT_TRUE(waitUntil([&] { return route.has_value(); }));
    EXPECT_EQ(route, Route::desktop);
    // The folder, never the file (which would start its application).
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.front().toEncoded(), QByteArray("file:///run/media/u/Card%201/DCIM"));
}

} // namespace

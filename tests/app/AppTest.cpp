#include "app/App.h"
#include "app/SingleInstance.h"
#include "catalog/Database.h"
#include "core/AppState.h"
#include "support/CoreFakes.h"
#include "support/FailureBound.h"
#include "support/SystemCalls.h"
#include "ui/browser/QuickLook.h"
#include "ui/kit/NotificationCenter.h"
#include "ui/settings/MenuBarView.h"
#include "ui/settings/WidgetUserPrompts.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/Presentations.h"

#include <QAction>
#include <QDir>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QThread>
#include <QDeadlineTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/syscall.h>

namespace {

// A user of our own: catalog, settings and runtime folders inside the test's folder.
class TemporaryUser {
public:
    TemporaryUser()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CAIRNKEEPER_DB_DIR"), path("catalog"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A second start waits for the running instance as long as the tests wait for anything.
        env.insert(QStringLiteral("CAIRNKEEPER_INSTANCE_ANSWER_MS"), QString::number(failureBoundMs));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("DISPLAY"));
        return env;
    }
    // Points this process at the folders (for an application built in the test itself).
    void adopt() const
    {
        const QProcessEnvironment env = environment();
        for (const char* key : {"CAIRNKEEPER_DB_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
            qputenv(key, env.value(QString::fromLatin1(key)).toUtf8());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path("config"));
    }

private:
    QTemporaryDir m_dir;
};

class AppTest : public testing::Test {
protected:
    AppTest()
    {
        m_user.adopt();
        QDir().mkpath(QString::fromStdString(Database::directory()));
        m_app = std::make_unique<App>(SingleInstance::claim(Database::directory()));
    }
    ~AppTest() override { m_app->shutDown(); }

    TemporaryUser m_user;
    std::unique_ptr<App> m_app;
};

TEST_F(AppTest, ShowsTheMainWindowWithTheCommands)
{
    MainWindow* window = m_app->mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), QStringLiteral("main"));
    // Its first size, as far as the screen has room for it (the offscreen screen is 800 × 800).
    EXPECT_EQ(window->height(), MainWindow::firstSize.height());
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
    EXPECT_TRUE(QFile::exists(m_user.path("catalog") + QStringLiteral("/catalog.sqlite")));

    QStringList items;
    for (QAction* menu : window->menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            items << item->text();
    for (const char* command : {"About Cairnkeeper", "Find…", "New Group…", "Hide Sidebar", "Quit Cairnkeeper"})
        EXPECT_TRUE(items.contains(QString::fromUtf8(command))) << command;
    EXPECT_EQ(window->contentView()->sidebarAction()->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(m_app->findCommand()->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    EXPECT_EQ(m_app->newGroupCommand()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    // The window's commands stay in the window's menus; the tray has its own.
    ASSERT_NE(m_app->trayIcon(), nullptr);
    EXPECT_FALSE(m_app->trayIcon()->contextMenu()->actions().contains(m_app->aboutCommand()));
    EXPECT_FALSE(m_app->trayIcon()->contextMenu()->actions().contains(m_app->findCommand()));
}

TEST_F(AppTest, FindPostsTheFocusSignalAndNewGroupOpensTheEditor)
{
    QSignalSpy posted(&NotificationCenter::shared(), &NotificationCenter::posted);
    m_app->findCommand()->trigger();
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.front().front().toString(), QStringLiteral("Cairnkeeper.focusSearch"));

    m_app->newGroupCommand()->trigger();
    EXPECT_TRUE(m_app->state().groupEditorShown());
    EXPECT_TRUE(m_app->state().groupEditorAssign().empty());
    // The main window shows the editor.
    EXPECT_EQ(m_app->mainWindow()->contentView()->presentations().openKind(), Presentations::Kind::groupEditor);
}

TEST_F(AppTest, AClosedMainWindowComesBackWhenAsked)
{
    m_app->mainWindow()->close();
    EXPECT_FALSE(m_app->mainWindow()->isVisible());
    m_app->showMainWindow();
    EXPECT_TRUE(m_app->mainWindow()->isVisible());
}

TEST_F(AppTest, TheTrayMenuOpensAClosedMainWindowOnADrive)
{
    MountedVolume volume;
    volume.uuid = "T-1";
    volume.name = "Travel";
    volume.url = "/media/user/Travel";
    volume.capacity = 1'000'000'000;
    const int64_t id = m_app->state().db().addDrive(volume, std::nullopt, std::nullopt);
    m_app->state().reloadDrives();
    auto* menu = qobject_cast<MenuBarView*>(m_app->trayIcon()->contextMenu());
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->driveMenu(id), nullptr);

    m_app->mainWindow()->close();
    ASSERT_FALSE(m_app->mainWindow()->isVisible());
    menu->driveMenu(id)->actions().front()->trigger(); // "Open"
    EXPECT_TRUE(m_app->mainWindow()->isVisible());
    EXPECT_EQ(m_app->state().selection(), SidebarItem::drive(id));

    m_app->mainWindow()->close();
    menu->findChild<QAction*>(QStringLiteral("openMainWindow"))->trigger();
    EXPECT_TRUE(m_app->mainWindow()->isVisible());
}

TEST_F(AppTest, ShuttingDownStopsPromptsAndRemovesThePreviewFolder)
{
    ASSERT_TRUE(QDir().mkpath(QuickLook::previewFolder()));
    // The start's own work has ended (on a loaded machine it can take longer than the quit's
    // bounded wait): what is asserted is that the shutdown stops and tidies, not that a starved
    // start-up ends within the bound.
    ASSERT_TRUE(waitUntil([&] { return !m_app->busy(); }));
    EXPECT_TRUE(m_app->shutDown());
    EXPECT_TRUE(m_app->prompts().quitting());
    EXPECT_FALSE(QFile::exists(QuickLook::previewFolder()));
    EXPECT_FALSE(m_app->mainWindow()->isVisible());
    m_app->showMainWindow();
    EXPECT_FALSE(m_app->mainWindow()->isVisible());
}

// The real program, started as the user would.
class ProgramTest : public testing::Test {
protected:
    std::unique_ptr<QProcess> start()
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_user.environment());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(CK_PROGRAM), QStringList());
        EXPECT_TRUE(process->waitForStarted(failureBoundMs));
        return process;
    }
    // Whether an instance listens in the runtime folder (its socket appears once it does).
    bool instanceListens(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (!QDir(m_user.path("run")).entryList({QStringLiteral("cairnkeeper-*")}, QDir::System).isEmpty())
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    TemporaryUser m_user;
};

TEST_F(ProgramTest, ASecondStartHandsOverAndATermQuitsCleanly)
{
    std::unique_ptr<QProcess> first = start();
    ASSERT_TRUE(instanceListens(60000));
    // The first start creates the catalog and takes the folder; a second start then asks it to
    // show its window and ends successfully.
    std::unique_ptr<QProcess> second = start();
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(QFile::exists(m_user.path("catalog") + QStringLiteral("/catalog.sqlite")));
    EXPECT_TRUE(QSettings(m_user.path("config") + QStringLiteral("/Cairnkeeper/Cairnkeeper.ini"), QSettings::IniFormat)
                    .value(QStringLiteral("settingsFromOldBundleID"))
                    .toBool());

    ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
    ASSERT_TRUE(first->waitForFinished(60000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    // The program ends without closing the catalog; its log was merged, so the catalog file
    // alone holds the archive.
    const QString catalog = m_user.path("catalog") + QStringLiteral("/catalog.sqlite");
    EXPECT_EQ(QFileInfo(catalog + QStringLiteral("-wal")).size(), 0);
    Connection alone(catalog.toStdString());
    EXPECT_EQ(alone.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name='drives'"), 1);
}

// Whether the program's main thread is asleep in its event loop's wait, as it is once the alert is
// up and waits for the person (nothing before the alert runs an event loop). The kernel tells the
// thread's current system call and state; a program that ended meanwhile is not waiting.
bool waitsForEvents(const QProcess& program)
{
    const std::string thread =
        "/proc/" + std::to_string(program.processId()) + "/task/" + std::to_string(program.processId());
    const auto asleepInPoll = [&] {
        const long number = SystemCalls::current(thread);
#ifdef SYS_poll
        const bool inPoll = number == SYS_poll || number == SYS_ppoll;
#else
        const bool inPoll = number == SYS_ppoll;
#endif
        if (!inPoll)
            return false;
        std::ifstream stat(thread + "/stat");
        const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // "tid (name) S ...": the state follows the name, which may hold anything.
        const std::size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
    };
    QDeadlineTimer deadline(failureBoundMs);
    while (program.state() == QProcess::Running && !deadline.hasExpired()) {
        if (asleepInPoll())
            return true;
        QThread::msleep(5);
    }
    return false;
}

// The alert that the catalog cannot be opened waits for the person; a quit from the session or
// the terminal ends it, and the start with it.
TEST_F(ProgramTest, ATermEndsTheAlertThatTheCatalogCannotBeOpened)
{
    if (!SystemCalls::numbersAreOwn())
        GTEST_SKIP() << "whether the alert is up cannot be seen: " << SystemCalls::notOwnReason;
    QDir().mkpath(m_user.path("catalog"));
    QFile notACatalog(m_user.path("catalog") + QStringLiteral("/catalog.sqlite"));
    ASSERT_TRUE(notACatalog.open(QIODevice::WriteOnly));
    notACatalog.write(QByteArray(4096, 'x'));
    notACatalog.close();

    QProcess program;
    program.setProcessEnvironment(m_user.environment());
    program.start(QStringLiteral(CK_PROGRAM), QStringList());
    ASSERT_TRUE(program.waitForStarted(failureBoundMs));
    // The message goes to standard error just before the alert shows.
    QByteArray said;
    QDeadlineTimer deadline(60000);
    while (!said.contains("could not open its catalog") && !deadline.hasExpired() &&
           program.state() == QProcess::Running) {
        program.waitForReadyRead(100);
        said += program.readAllStandardError();
    }
    ASSERT_TRUE(said.contains("could not open its catalog")) << said.toStdString();
    ASSERT_TRUE(waitsForEvents(program)) << "the alert did not come up";

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000)) << "the alert stayed up";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), EXIT_FAILURE);
}

} // namespace

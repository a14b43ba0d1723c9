#include "app/App.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "catalog/Database.h"
#include "catalog/IsolatedName.h"
#include "platform/DesktopAnimations.h"
#include "platform/Settings.h"
#include "ui/kit/AppIconChoice.h"
#include "ui/kit/AppearanceMode.h"
#include "ui/kit/CurrentEvent.h"

#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace {

// The catalog folder must exist before its lock can be taken; created private to the user, as
// the catalog creates it. Whether it exists now.
bool prepareCatalogFolder(const std::string& folder)
{
    const std::filesystem::path path = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return std::filesystem::is_directory(path, ec);
}

// How long the instances of one catalog wait for each other: a second start for the running
// instance's confirmation, the running instance for a second start's request. The defaults cover
// a busy desktop; a machine loaded far beyond that (tests run beside other builds) sets its own
// bound in CAIRNKEEPER_INSTANCE_ANSWER_MS, read only when set.
std::optional<int> instanceWaitSet()
{
    bool ok = false;
    const int set = qEnvironmentVariableIntValue("CAIRNKEEPER_INSTANCE_ANSWER_MS", &ok);
    return ok && set > 0 ? std::optional<int>(set) : std::nullopt;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Cairnkeeper"));
    QApplication::setApplicationName(QStringLiteral("Cairnkeeper"));
    QApplication::setApplicationVersion(QStringLiteral(CK_VERSION));
    // Ties the windows to our desktop entry, so the taskbar shows its name and icon.
    QApplication::setDesktopFileName(QStringLiteral("cairnkeeper"));
    QApplication::setWindowIcon(AppIconChoice::icon(AppIconChoice::blue));
    // Views that ask whether they run because of a click read the latest input event.
    CurrentEvent::install();

    // A quit from the session or the terminal, and the end of the session, must end a start that
    // shows an alert (a catalog that cannot be opened) as well as a running program: until the
    // application exists to quit in order, either closes whatever alert is open and ends.
    QuitSignals quitSignals;
    bool quitBeforeStart = false;
    const auto endTheStart = [&quitBeforeStart] {
        quitBeforeStart = true;
        // Leaves every event loop running, an alert's included.
        QCoreApplication::exit(EXIT_FAILURE);
    };
    const QMetaObject::Connection signalBeforeStart =
        QObject::connect(&quitSignals, &QuitSignals::received, &app, endTheStart);
    const QMetaObject::Connection logoutBeforeStart =
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [endTheStart](QSessionManager&) { endTheStart(); });

    // The catalog knows no widgets; the application shows its fatal stop to the user.
    Database::setFatalStopHook([](const QString& message) {
        QMessageBox::critical(nullptr, QStringLiteral("Cairnkeeper"), message);
    });

    const std::string folder = Database::directory();
    std::unique_ptr<SingleInstance> instance;
    const std::optional<int> instanceWait = instanceWaitSet();
    if (prepareCatalogFolder(folder)) {
        int lockError = 0;
        instance = SingleInstance::claim(folder, &lockError);
        if (instance && instanceWait)
            instance->setPeerTimeout(*instanceWait);
        if (!instance && lockError != EWOULDBLOCK) {
            // Not another instance: the folder itself is unusable, and the catalog would be too.
            const QString message = QStringLiteral("Cairnkeeper could not open its catalog folder “%1”: %2")
                                        .arg(isolatedName(folder), QString::fromLocal8Bit(std::strerror(lockError)));
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
            QMessageBox::critical(nullptr, QStringLiteral("Cairnkeeper"), message);
            return EXIT_FAILURE;
        }
        if (!instance) {
            // Another start runs on this catalog: bring its window up instead.
            if (SingleInstance::askToShow(folder, instanceWait.value_or(5000)))
                return EXIT_SUCCESS;
            const QString message = QObject::tr("Cairnkeeper is already running with the catalog in “%1” but does not answer.")
                                        .arg(isolatedName(folder));
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
            QMessageBox::critical(nullptr, QStringLiteral("Cairnkeeper"), message);
            return EXIT_FAILURE;
        }
    }
    // Without a folder there is nothing to lock; opening the catalog stops with the reason.

    Settings::shared().importFromOldBundleID();
    AppearanceMode::apply(AppearanceMode::fromDefaults());
    // The desktop's animation setting is read before any window shows, then followed.
    DesktopAnimations::shared();

    App application(std::move(instance));
    QObject::disconnect(signalBeforeStart);
    QObject::disconnect(logoutBeforeStart);
    QObject::connect(&quitSignals, &QuitSignals::received, &application, &App::quit);
    // A quit that came while the application was being made (an event loop of its own ran).
    if (quitBeforeStart)
        QTimer::singleShot(0, &application, &App::quit);
    QTimer::singleShot(0, &application, [] {
        if (AppIconChoice::fromDefaults() == AppIconChoice::neon)
            AppIconChoice::apply(AppIconChoice::neon);
    });

    const int result = app.exec();
    application.shutDown();
    // Workers may still hold the catalog: end the process without running destructors, after
    // everything worth keeping was written.
    std::fflush(nullptr);
    std::quick_exit(result);
}

#pragma once

#include "catalog/Database.h"
#include "core/AppState.h"
#include "core/Scheduler.h"
#include "platform/Settings.h"
#include "support/CoreFakes.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>
#include <string>

// A coordinator over a catalog and a settings file of its own in a temporary folder, with the
// system's services faked. A scene fills the catalog, calls start() and gives the world to the
// widget it shows (setParent), so the world lasts as long as the widget.
class SceneWorld : public QObject {
public:
    // Real timers, where a scene needs delayed work to happen (a field giving away its focus).
    enum class Timers { faked, real };

    explicit SceneWorld(Timers timers = Timers::faked)
    {
        if (timers == Timers::real)
            scheduler = std::make_unique<TimerScheduler>();
        else
            scheduler = std::make_unique<FakeScheduler>();
        db = Database::open(catalogFolder());
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("settings.ini")));
    }
    ~SceneWorld() override
    {
        scanner.released = true;
        thumbs.released = true;
        state.reset();
    }
    SceneWorld(const SceneWorld&) = delete;
    SceneWorld& operator=(const SceneWorld&) = delete;

    std::string catalogFolder() const { return dir.filePath(QStringLiteral("catalog")).toStdString(); }

    // Makes the coordinator, or makes it again over what the catalog now holds.
    AppState& start()
    {
        state.reset();
        state = std::make_unique<AppState>(AppState::Services{*db, watcher, access, prompts, *scheduler, clock,
                                                              *settings, scanner, thumbs, ejector, loginItem,
                                                              catalogFolder()});
        return *state;
    }

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Settings> settings;
    FakeVolumeEvents watcher;
    FakeVolumeAccess access;
    FakePrompts prompts;
    std::unique_ptr<Scheduler> scheduler;
    FakeClock clock;
    FakeScanner scanner;
    FakeThumbnailJobBody thumbs;
    FakeEjector ejector;
    FakeLoginItem loginItem;
    std::unique_ptr<AppState> state;
};

#pragma once

#include "catalog/Database.h"
#include "core/AppState.h"
#include "core/Scheduler.h"
#include "platform/Settings.h"
#include "support/CoreFakes.h"
#include "support/EndCoordinator.h"

#include <QObject>
#include <QTemporaryDir>

#include <iterator>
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
        db = Database::open(catalogFolder(), BackgroundPriority::even);
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("settings.ini")));
    }
    ~SceneWorld() override
    {
        scanner.released = true;
        thumbs.released = true;
        endCoordinator(state);
    }
    SceneWorld(const SceneWorld&) = delete;
    SceneWorld& operator=(const SceneWorld&) = delete;

    std::string catalogFolder() const { return dir.filePath(QStringLiteral("catalog")).toStdString(); }

    // Makes the coordinator, or makes it again over what the catalog now holds.
    AppState& start()
    {
        endCoordinator(state);
        state = std::make_unique<AppState>(AppState::Services{*db, watcher, access, prompts, *scheduler, clock,
                                                              *settings, scanner, thumbs, ejector, loginItem,
                                                              catalogFolder(), BackgroundPriority::even});
        return *state;
    }

    // A mounted 2 TB ext4 hard disk named `name` under /media/user, 400 GB free.
    static MountedVolume hardDisk(const std::string& uuid, const std::string& name)
    {
        MountedVolume v;
        v.url = "/media/user/" + name;
        v.uuid = uuid;
        v.name = name;
        v.capacity = 2'000'398'934'016;
        v.available = 400'000'000'000;
        v.detectedKind = DriveKind::hdd;
        v.filesystem = "ext4";
        return v;
    }

    // Adds the `i`th of a row of like drives, "Drive <i + 1>": a 2 TB exFAT SSD, its icon and its
    // free space taken in turn from a few, every third one from the second coloured; connected
    // from the start when asked.
    int64_t addSampleDrive(int i, bool connected)
    {
        static const IconStyle styles[] = {IconStyle::t7, IconStyle::sd, IconStyle::rugged, IconStyle::seagate,
                                           IconStyle::myPassport};
        static const char* const colours[] = {"orange", "teal", "blue", "pink"};
        MountedVolume v;
        v.uuid = "UUID-" + std::to_string(i);
        v.name = "Drive " + std::to_string(i + 1);
        v.url = "/media/user/" + v.name;
        v.capacity = 2'000'000'000'000;
        v.available = v.capacity / (2 + i % 5);
        v.filesystem = "exFAT";
        v.detectedKind = DriveKind::ssd;
        v.suggestedIcon = styles[i % std::size(styles)];
        const int64_t id = db->addDrive(v, Manufacturer::samsung, std::nullopt);
        if (connected)
            watcher.mountedAtStart.push_back(v);
        if (i % 3 == 1)
            db->setColor(id, std::string(colours[i % std::size(colours)]));
        return id;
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

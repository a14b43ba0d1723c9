#pragma once

#include "catalog/Database.h"
#include "core/AppState.h"
#include "platform/Settings.h"
#include "support/CoreFakes.h"
#include "support/EndCoordinator.h"
#include "thumbnails/ThumbnailLibrary.h"
#include "thumbnails/ThumbnailStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// A coordinator over a real catalog and settings file in a temporary folder, with fakes for the
// services the system provides. Tests reach every part directly.
class CoordinatorHarness {
public:
    CoordinatorHarness() { startOver(); }
    ~CoordinatorHarness()
    {
        m_scanner.released = true;
        m_thumbs.released = true;
        endCoordinator(m_state);
    }
    CoordinatorHarness(const CoordinatorHarness&) = delete;
    CoordinatorHarness& operator=(const CoordinatorHarness&) = delete;

    // A mounted volume as the probe would describe a Seagate hard disk.
    static MountedVolume volume(const std::string& uuid, const std::string& name)
    {
        MountedVolume v;
        v.url = "/media/user/" + name;
        v.uuid = uuid;
        v.name = name;
        v.capacity = 1000;
        v.available = 100;
        v.detectedKind = DriveKind::hdd;
        v.manufacturer = Manufacturer::seagate;
        v.suggestedIcon = IconStyle::seagate;
        v.filesystem = "ext4";
        return v;
    }

    // Lets the fakes' held runs go, and stops the coordinator's tasks and waits for them while the
    // test's fixture is still whole: a test's callback on a worker may read any of its members.
    bool endTasks()
    {
        m_scanner.released = true;
        m_thumbs.released = true;
        return stopTasks(m_state.get());
    }

    // Makes the coordinator and waits for its start-up. Its background work runs at normal
    // priority, so that the suite's failure bound measures the work on a busy machine.
    AppState& start()
    {
        // A coordinator still running would outlive its successor's start and, as it goes, take
        // the damage and prompt handlers that start installed.
        EXPECT_TRUE(endCoordinator(m_state));
        m_state = std::make_unique<AppState>(
            AppState::Services{*m_db, m_watcher, m_access, m_prompts, m_scheduler, m_clock, *m_settings, m_scanner,
                               m_thumbs, m_ejector, m_loginItem, catalogFolder(), BackgroundPriority::even});
        waitForStartUp(*m_state);
        return *m_state;
    }

    std::string catalogFolder() const
    {
        return m_dir.filePath(QStringLiteral("catalog%1").arg(m_generation)).toStdString();
    }
    // The default thumbnails folder of the current catalog.
    std::string thumbsFolder() const { return catalogFolder() + "/Thumbnails"; }

    // Gives the drive a root entry, as its first scan would, and an (empty) thumbnail store, so
    // that a job for it reaches its body even without media files.
    void markScanned(int64_t driveId)
    {
        m_db->sync([&] {
            m_db->connection().run("UPDATE drives SET root_id=? WHERE id=?", {driveId * 1000, driveId});
        });
        for (const Drive& d : m_db->drives()) {
            if (d.id == driveId)
                ThumbnailStore(thumbsFolder() + "/" + ThumbnailLibrary::storeFileName(d.volumeUUID));
        }
    }

    // An archived drive, connected at start, whose index holds one photo of `photoBytes` in its
    // root, as its scan would leave it.
    static constexpr int64_t photoBytes = 2 * 1024 * 1024;
    int64_t driveWithPhoto(const std::string& uuid)
    {
        const MountedVolume v = volume(uuid, uuid);
        const int64_t id = m_db->addDrive(v, v.manufacturer, std::nullopt);
        m_db->sync([&] {
            Connection& c = m_db->connection();
            c.run("UPDATE drives SET snapshot=1 WHERE id=?", {id});
            c.run("INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir, size) VALUES(?, 1, NULL, ?, 1, ?)",
                  {id, uuid, photoBytes});
            const int64_t root = c.lastInsertRowId();
            c.run("INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir, size, uti)"
                  " VALUES(?, 1, ?, 'IMG_0001.JPG', 0, ?, 'image/jpeg')",
                  {id, root, photoBytes});
            c.run("UPDATE drives SET root_id=?, file_count=1, folder_count=0, total_size=? WHERE id=?",
                  {root, photoBytes, id});
        });
        m_watcher.mountedAtStart.push_back(v);
        return id;
    }

    // A thumbnail job for the drive reached its body (waits for it).
    bool thumbnailJobRan(int64_t driveId)
    {
        return waitUntil([&] { return m_thumbs.ran(driveId); });
    }
    // No thumbnail job for the drive is registered, nor has one reached its body.
    bool noThumbnailJob(int64_t driveId)
    {
        return !(m_state && m_state->hasThumbnailTask(driveId)) && !m_thumbs.ran(driveId);
    }

    // Drops the coordinator and goes on with a new, empty catalog and new settings, each in a
    // file of its own; the fakes keep what they hold.
    void startOver()
    {
        ++m_generation;
        endCoordinator(m_state);
        m_db = Database::open(m_dir.filePath(QStringLiteral("catalog%1").arg(m_generation)).toStdString(),
                              BackgroundPriority::even);
        m_settings = std::make_unique<Settings>(m_dir.filePath(QStringLiteral("settings%1.ini").arg(m_generation)));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Settings> m_settings;
    FakeVolumeEvents m_watcher;
    FakeVolumeAccess m_access;
    FakePrompts m_prompts;
    FakeScheduler m_scheduler;
    FakeClock m_clock;
    FakeScanner m_scanner;
    FakeThumbnailJobBody m_thumbs;
    FakeEjector m_ejector;
    FakeLoginItem m_loginItem;
    std::unique_ptr<AppState> m_state;

private:
    int m_generation = 0;
};

// The harness as a test fixture. A fixture's own teardown ends with this one, so that the tasks
// have ended before the fixture's members go.
class CoordinatorFixture : public testing::Test, public CoordinatorHarness {
protected:
    void TearDown() override { EXPECT_TRUE(endTasks()) << "a background task did not end"; }
};

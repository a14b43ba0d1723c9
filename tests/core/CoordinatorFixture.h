/*
 * Runs an AppState against a real Database and Settings file in a temporary folder, with fakes for
 * its other services. A test first prepares the catalog and the fakes, then calls start() to build
 * the coordinator over them. The pending operations do no work here: they append a line of text to
 * m_calls, which called() searches for an exact match.
 */
#pragma once

#include "catalog/Database.h"
#include "core/AppState.h"
#include "platform/Settings.h"
#include "support/CoreFakes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A coordinator over a real catalog in a temporary folder, with fake services.
class CoordinatorFixture : public testing::Test {
protected:
    CoordinatorFixture()
        : m_db(Database::open(m_dir.filePath(QStringLiteral("catalog")).toStdString()))
        , m_settings(m_dir.filePath(QStringLiteral("settings.ini")))
    {
    }
    ~CoordinatorFixture() override
    {
        // Lets a scan that a test still holds go on, before the coordinator is torn down.
        m_scanner.released = true;
        // m_calls is declared after m_state and would be destroyed first, so the coordinator goes
        // here, while its callbacks can still append.
        m_state.reset();
    }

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

    AppState& start()
    {
        m_state = std::make_unique<AppState>(
            AppState::Services{*m_db, m_watcher, m_access, m_prompts, m_scheduler, m_clock, m_settings, m_scanner},
            AppState::PendingOperations{
                [this] { m_calls.push_back("checkDriveAges"); },
                [this](int64_t id) { m_calls.push_back("startThumbnails " + std::to_string(id)); },
                [this](int64_t id) { m_calls.push_back("stopThumbnails " + std::to_string(id)); },
            });
        return *m_state;
    }

    bool called(const std::string& call) const
    {
        return std::find(m_calls.begin(), m_calls.end(), call) != m_calls.end();
    }

    // Declared first because the database and settings paths come from it; it is also destroyed
    // last, after both have closed their files.
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
    Settings m_settings;
    FakeVolumeEvents m_watcher;
    FakeVolumeAccess m_access;
    FakePrompts m_prompts;
    FakeScheduler m_scheduler;
    FakeClock m_clock;
    FakeScanner m_scanner;
    std::unique_ptr<AppState> m_state;
    std::vector<std::string> m_calls;
};

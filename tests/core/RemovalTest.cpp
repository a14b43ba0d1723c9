/*
 * Puts drives into a catalog, lets the coordinator remove them, and checks that the window's list,
 * the catalog row, the access grant and the thumbnail store each go at the right moment. Smaller
 * tests cover reveals, a drive's live location and launch at login. Drives and their volumes are
 * set up before start(), which builds the state the test then talks to. Removal goes on in the
 * background, so tests look once right after the call and again after waiting for its end.
 */
#include "core/TaskBoard.h"
#include "support/CoordinatorHarness.h"
#include "support/QueueLatch.h"
#include "thumbnails/ThumbnailLibrary.h"

#include <QFile>
#include <QSignalSpy>

namespace {

class RemovalTest : public CoordinatorFixture {
protected:
    // Has to run before start(): the volume is put into the list the watcher reports as mounted at
    // that point.
    int64_t connectedDrive(const MountedVolume& v)
    {
        const int64_t id = m_db->addDrive(v, v.manufacturer, std::nullopt);
        markScanned(id);
        m_watcher.mountedAtStart.push_back(v);
        return id;
    }
    std::string storeFile(const std::string& uuid) const
    {
        return thumbsFolder() + "/" + ThumbnailLibrary::storeFileName(uuid);
    }
    // Reads the rows themselves, where listed() asks the coordinator. The two differ during a
    // removal: the drive has left the window while its row still waits to be deleted.
    bool inCatalog(int64_t id)
    {
        const std::vector<Drive> drives = m_db->drives();
        return std::any_of(drives.begin(), drives.end(), [&](const Drive& d) { return d.id == id; });
    }
    bool listed(int64_t id) const { return m_state->drive(id).has_value(); }
    // Waits until the removal's background work has ended and was handled.
    bool removalEnded(int64_t id)
    {
        // Also true when no removal was asked for, so it says something only after removeDrive().
        return waitUntil([&] { return !m_state->tasks().isRunning(TaskKind::removal, id); });
    }
};

TEST_F(RemovalTest, ADriveRemovedDuringItsScanIsGoneForGoodWithoutOutcomeOrThumbnails)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    const int64_t other = connectedDrive(volume("B", "Video"));
    AppState& state = start();
    state.setSelection(SidebarItem::drive(id));
    // A held scan cannot end by itself, so the removal is sure to meet it while it runs.
    m_scanner.hold = true;
    state.startScan(id, true);
    ASSERT_TRUE(waitUntil([&] { return state.hasScanTask(id); }));
    QSignalSpy fileTypes(&state, &AppState::fileTypesChanged);

    // A copy, because the state no longer has the drive when the second request below needs it.
    const Drive removed = *state.drive(id);
    {
        // The row's deletion waits behind other catalog work; the cancelled scan ends first.
        QueueLatch latch(m_db->queue());
        state.removeDrive(removed);
        // Gone from the window at once, its grant with it; the window shows the overview.
        EXPECT_FALSE(listed(id));
        EXPECT_TRUE(listed(other));
        EXPECT_EQ(m_access.forgotten, std::vector<std::string>{"A"});
        EXPECT_EQ(state.selection(), SidebarItem::overview());
        EXPECT_GE(fileTypes.count(), 1);
        // A second request while the first runs does nothing.
        state.removeDrive(removed);
        EXPECT_EQ(m_access.forgotten.size(), 1u);

        // The scan's end reloads the drives and starts thumbnails: neither brings it back.
        ASSERT_TRUE(waitUntil([&] { return !state.hasScanTask(id); }));
        settle();
        // The latch still holds the deletion back, so the removal is unfinished although the scan
        // has ended.
        EXPECT_TRUE(state.isRemoving(id));
        EXPECT_FALSE(listed(id));
        EXPECT_TRUE(noThumbnailJob(id));
    }
    // The latch went with its block, so the row can be deleted now.
    ASSERT_TRUE(removalEnded(id));
    settle();
    EXPECT_FALSE(listed(id));
    EXPECT_FALSE(inCatalog(id));
    EXPECT_FALSE(state.isRemoving(id));
    // The scan was cut short by the removal; an outcome left under this key would belong to a
    // drive that no longer exists.
    EXPECT_FALSE(state.finishedTasks().contains({id, TaskKey::Step::scan}));
    EXPECT_EQ(state.errorMessage(), std::nullopt);
    EXPECT_TRUE(noThumbnailJob(id));
    // Its store goes once nothing holds it; its volume is listed as not archived.
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(QString::fromStdString(storeFile("A"))); }));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(storeFile("B"))));
    const std::vector<MountedVolume> unarchived = state.unarchivedVolumes();
    ASSERT_EQ(unarchived.size(), 1u);
    EXPECT_EQ(unarchived[0].uuid, "A");
    // Nothing brings it back.
    state.startScan(id, true);
    // Both requests name an id without a row, and the reload reads the rows afresh: none may
    // recreate the drive.
    state.startThumbnails(id);
    state.reloadDrives();
    EXPECT_FALSE(listed(id));
    EXPECT_TRUE(noThumbnailJob(id));
}

TEST_F(RemovalTest, ADeletionTheCatalogRefusesBringsTheDriveBackWithTheReason)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    const int64_t other = connectedDrive(volume("B", "Video"));
    // SQLite's RAISE(ABORT) makes the DELETE fail with the given text and undoes the statement, so
    // the row survives. The trigger is in place before the coordinator starts.
    m_db->sync([&] {
        m_db->connection().exec("CREATE TRIGGER keep_drives BEFORE DELETE ON drives "
                                "BEGIN SELECT RAISE(ABORT, 'drives are kept'); END");
    });
    AppState& state = start();
    state.setSelection(SidebarItem::drive(other));
    state.removeDrive(*state.drive(id));
    // The window does not wait for the catalog: the drive leaves at once, even though its deletion
    // is about to fail.
    EXPECT_FALSE(listed(id));
    // Another drive's window stays.
    EXPECT_EQ(state.selection(), SidebarItem::drive(other));
    ASSERT_TRUE(removalEnded(id));
    ASSERT_TRUE(state.errorMessage());
    // The message joins a prefix with the catalog's own reason, here the trigger's text, so both
    // parts are checked.
    EXPECT_TRUE(state.errorMessage()->startsWith(QStringLiteral("Database error: ")))
        << state.errorMessage()->toStdString();
    EXPECT_TRUE(state.errorMessage()->contains(QStringLiteral("drives are kept")));
    EXPECT_TRUE(listed(id));
    EXPECT_FALSE(state.isRemoving(id));
    // Grant and store went first and stay gone.
    EXPECT_EQ(m_access.forgotten, std::vector<std::string>{"A"});
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(QString::fromStdString(storeFile("A"))); }));
}

TEST_F(RemovalTest, RevealsOpenTheDriveAtTheEntrysFolder)
{
    AppState& state = start();
    // searchText, selection and request are the values expected after reveal has run.
    struct Case {
        const char* what;
        std::function<void()> reveal;
        QString searchText;
        std::optional<SidebarItem> selection;
        std::optional<RevealRequest> request;
    };
    // Entry 30 on drive 7, with the parent folder left to the case. No drive 7 is in the catalog;
    // the reveals are judged by the state they set.
    const auto result = [](std::optional<int64_t> parent) {
        SearchResult r;
        r.entry.id = 30;
        r.entry.driveId = 7;
        r.entry.parentId = parent;
        return r;
    };
    const auto place = [](std::optional<int64_t> parent) { return SharedItem::Place{7, 30, parent, "A › B"}; };
    // With parent 12 both kinds of reveal clear the search, open drive 7 and ask for entry 30 in
    // folder 12. Without a parent no folder can be shown and the search text stays; a search hit
    // then leaves the selection alone, while a shared copy still opens its drive.
    const std::vector<Case> cases = {
        {"a search hit", [&] { state.revealResult(result(12)); }, QString(), SidebarItem::drive(7),
         RevealRequest{7, 12, 30}},
        {"a volume's root found by search", [&] { state.revealResult(result(std::nullopt)); }, QStringLiteral("photos"),
         SidebarItem::stats(), std::nullopt},
        {"a shared copy", [&] { state.revealPlace(place(12)); }, QString(), SidebarItem::drive(7),
         RevealRequest{7, 12, 30}},
        {"a shared copy in a root", [&] { state.revealPlace(place(std::nullopt)); }, QStringLiteral("photos"),
         SidebarItem::drive(7), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One state serves all cases, so each starts from the same search, selection and empty
        // request.
        state.setSearchText(QStringLiteral("photos"));
        state.setSelection(SidebarItem::stats());
        state.setReveal(std::nullopt);
        c.reveal();
        EXPECT_EQ(state.searchText(), c.searchText);
        EXPECT_EQ(state.selection(), c.selection);
        EXPECT_EQ(state.reveal(), c.request);
    }
}

TEST_F(RemovalTest, TheLiveLocationIsTheMountPointWhileConnected)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    // In the catalog but not among the mounted volumes, so it has no live location.
    const int64_t away = m_db->addDrive(volume("B", "Away"), std::nullopt, std::nullopt);
    // In a sandbox without a grant the volume is still read at its own place.
    m_access.withoutAccess.insert("A");
    AppState& state = start();
    EXPECT_EQ(state.volumeURL(*state.drive(id)), "/media/user/Photos");
    EXPECT_EQ(state.volumeURL(*state.drive(away)), std::nullopt);
}

TEST_F(RemovalTest, LaunchAtLoginFollowsTheSystemAndAFailureIsShown)
{
    AppState& state = start();
    // Changes from the start are let through before the spy counts.
    settle();
    QSignalSpy changed(&state, &AppState::changed);
    EXPECT_FALSE(state.launchAtLogin());
    state.setLaunchAtLogin(true);
    settle();
    EXPECT_TRUE(state.launchAtLogin());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(state.errorMessage(), std::nullopt);

    // With a refusal set the switch fails: the reason ends up in the message and the value stays
    // true.
    m_loginItem.refusal = QStringLiteral("Not a directory");
    state.setLaunchAtLogin(false);
    settle();
    EXPECT_EQ(state.errorMessage(), QStringLiteral("Could not change Launch at Login: Not a directory"));
    EXPECT_TRUE(state.launchAtLogin());
    EXPECT_GE(changed.count(), 2);
    // A change made elsewhere shows at the next read.
    m_loginItem.enabled = false;
    EXPECT_FALSE(state.launchAtLogin());
}

} // namespace

/*
 * Runs scans through the coordinator with a scanner that tests can hold, release, fail or give a
 * result, and checks what the state shows before, during and after. Tests of the main fixture
 * usually add a connected drive, call start(), then begin() and finish(), and read the outcome,
 * the error message and the thumbnail jobs. Outcomes expire through a scheduler the tests fire by
 * hand, so no real time has to pass. Two tests go further down, one using the real scanner on a
 * folder and one a catalog file damaged on disk. The last suite covers requests that must not lead
 * to a scan.
 */
#include "core/TaskBoard.h"
#include "support/CoordinatorHarness.h"
#include "support/EndCoordinator.h"
#include "support/Numbered.h"
#include "volumes/ScanError.h"
#include "volumes/Scanner.h"

#include <QLocale>
#include <QSignalSpy>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Order matters to the helpers: drives are connected before start(), hold() comes before begin(),
// and a held scan is released or cancelled before finish(), which would otherwise wait for an end
// that cannot come.
class ScansTest : public CoordinatorFixture {
protected:
    // A drive of the archive, connected at start.
    int64_t connectedDrive(const MountedVolume& v)
    {
        const int64_t id = m_db->addDrive(v, v.manufacturer, std::nullopt);
        markScanned(id);
        m_watcher.mountedAtStart.push_back(v);
        return id;
    }
    // Asks for a scan and waits until it has started, or was refused.
    void begin(int64_t id)
    {
        // The second argument says that a person asked; with false, missing access is not
        // requested. An ASSERT in this helper leaves the helper alone, so the calling test goes on
        // after a failure.
        m_state->startScan(id, true);
        ASSERT_TRUE(waitUntil([&] { return !m_state->isStartingScan(id); }));
    }
    // Waits until the scan has ended and its end was handled.
    void finish(int64_t id)
    {
        // Both conditions are needed: between the request and the start of the task there is no
        // scan task yet, and asking for that alone would take a scan not yet begun for one that
        // has ended.
        ASSERT_TRUE(waitUntil([&] { return !m_state->isStartingScan(id) && !m_state->hasScanTask(id); }));
        settle();
    }
    void hold()
    {
        // Clears the release as well, so that letting an earlier scan go does not let the next one
        // through.
        m_scanner.released = false;
        m_scanner.hold = true;
    }
    std::optional<TaskOutcome> outcome(int64_t id) const
    {
        // Outcomes are kept per drive and step. Nothing is returned for a scan that was cancelled,
        // or whose outcome expired or was dismissed.
        const auto it = m_state->finishedTasks().find({id, TaskKey::Step::scan});
        return it == m_state->finishedTasks().end() ? std::nullopt : std::optional<TaskOutcome>(it->second);
    }
};

TEST_F(ScansTest, ASuccessfulScanShowsItsFileCountForFiveSeconds)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    AppState& state = start();
    // Drops what the start scheduled, so the timers fired below come from this test's own steps.
    m_scheduler.calls.clear();
    // Keeps the first thumbnail job running until the scan stops it.
    m_thumbs.hold = true;
    state.startThumbnails(id);
    ASSERT_TRUE(thumbnailJobRan(id));
    hold();
    begin(id);
    EXPECT_TRUE(state.isScanning(*state.drive(id)));
    // The scan stops the drive's thumbnail job first.
    EXPECT_FALSE(state.hasThumbnailTask(id));
    EXPECT_TRUE(waitUntil([&] { return m_thumbs.sawStop(id); }));
    m_scanner.released = true;
    finish(id);
    EXPECT_FALSE(state.scans().contains(id));
    ASSERT_TRUE(outcome(id));
    EXPECT_FALSE(outcome(id)->failed);
    EXPECT_EQ(outcome(id)->summary, QStringLiteral("12,345 files"));
    EXPECT_TRUE(state.hasThumbnailTask(id));
    // One run was asked for before the scan and the second was started by the scan's end, hence 2.
    EXPECT_TRUE(waitUntil([&] { return m_thumbs.runsFor(id) == 2; }));
    EXPECT_EQ(state.errorMessage(), std::nullopt);
    // Runs the expiry scheduled for 5000 ms by hand.
    m_scheduler.fireAfter(5000);
    EXPECT_FALSE(outcome(id));
}

TEST_F(ScansTest, ProgressReachesTheStateWhileTheScanRuns)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    m_scanner.hold = true;
    AppState& state = start();
    state.startScan(id, true);
    // Waits for the count of 1 and not just for the entry, which may be there before the first
    // report. The scan is held, so the report is seen while it still runs.
    ASSERT_TRUE(waitUntil([&] { return state.scans().contains(id) && state.scans().at(id).files == 1; }));
    EXPECT_EQ(state.scans().at(id).currentFolder, "DCIM");
    m_scanner.released = true;
    finish(id);
}

TEST_F(ScansTest, OneScanPerDriveAndNoneForAnOfflineOrUnknownDrive)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    const int64_t offline = m_db->addDrive(volume("B", "Shelf"), std::nullopt, std::nullopt);
    m_scanner.hold = true;
    AppState& state = start();
    // Four requests give one run: the second finds the first under way, the third names a drive
    // that is not connected, and 999 is no drive at all. The refusals are silent, so no message
    // appears.
    state.startScan(id, true);
    state.startScan(id, true);
    state.startScan(offline, true);
    state.startScan(999, true);
    m_scanner.released = true;
    finish(id);
    EXPECT_EQ(m_scanner.runsSoFar().size(), 1u);
    EXPECT_FALSE(state.scans().contains(offline));
    EXPECT_EQ(state.errorMessage(), std::nullopt);
}

TEST_F(ScansTest, WithoutAccessOnlyAPersonsRequestAsksForIt)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    m_access.withoutAccess.insert("A");
    hold();
    AppState& state = start();
    // Not asked for by a person, as with a scan the program starts itself: it is given up without
    // a prompt.
    state.startScan(id, false);
    EXPECT_TRUE(m_access.requested.empty());
    EXPECT_FALSE(state.isStartingScan(id));
    // This time access is requested but not granted. The refusal is complete when the call
    // returns, so nothing has to be waited for.
    state.startScan(id, true);
    EXPECT_EQ(m_access.requested, std::vector<std::string>{"A"});
    EXPECT_FALSE(state.isStartingScan(id));
    // From here a request is granted, and the same call leads to a scan.
    m_access.grantOnRequest = true;
    begin(id);
    EXPECT_TRUE(state.hasScanTask(id));
    m_scanner.released = true;
    finish(id);
}

TEST_F(ScansTest, AFailedScanShowsTheErrorForFifteenSecondsAndStartsNoThumbnails)
{
    MountedVolume v = volume("A", "Photos");
    const int64_t id = connectedDrive(v);
    // A name that differs from the volume's shows which of the two the message uses: "Archive",
    // not "Photos".
    m_db->updateDrive(id, "Archive", "", DriveKind::hdd);
    m_scanner.failure = "Database error: disk I/O error";
    AppState& state = start();
    begin(id);
    finish(id);
    ASSERT_TRUE(outcome(id));
    EXPECT_TRUE(outcome(id)->failed);
    EXPECT_EQ(outcome(id)->summary, QStringLiteral("Database error: disk I/O error"));
    // The characters around the name are Unicode's first strong isolate and pop directional
    // isolate. They keep a name written right to left from reordering the sentence around it.
    EXPECT_EQ(state.errorMessage(), QStringLiteral("Scanning \u2068Archive\u2069 failed: Database error: disk I/O error"));
    EXPECT_TRUE(noThumbnailJob(id));
    // The time for a successful outcome passes and the failure stays; its own expiry comes at
    // 15000 ms.
    m_scheduler.fireAfter(5000);
    EXPECT_TRUE(outcome(id));
    m_scheduler.fireAfter(15000);
    EXPECT_FALSE(outcome(id));
}

TEST_F(ScansTest, ACancelledScanShowsNoOutcomeAndRestartsThumbnails)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    m_scanner.hold = true;
    AppState& state = start();
    // Clears any message left by the start, so the check at the end speaks for the cancelled scan
    // alone.
    state.setErrorMessage(std::nullopt);
    begin(id);
    state.cancelScan(id);
    finish(id);
    EXPECT_FALSE(outcome(id));
    // A cancelled scan hands the drive back to thumbnails, where a failed one does not.
    EXPECT_TRUE(thumbnailJobRan(id));
    EXPECT_EQ(state.errorMessage(), std::nullopt);
}

TEST_F(ScansTest, ANewScanTakesTheOldOutcomeAwayAndKeepsItsOwnFullTime)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    start();
    // fireFirst below takes the earliest call with the given delay, so calls from the start must
    // not be in the way.
    m_scheduler.calls.clear();
    begin(id);
    finish(id);
    ASSERT_TRUE(outcome(id));
    hold();
    begin(id);
    // The old outcome goes when the new scan begins, not when it ends.
    EXPECT_FALSE(outcome(id));
    m_scanner.released = true;
    finish(id);
    ASSERT_TRUE(outcome(id));
    m_scheduler.fireFirst(5000); // the first outcome's expiry
    // The first expiry is still scheduled although its outcome is gone. It must not take the
    // second outcome, which has its own timer.
    EXPECT_TRUE(outcome(id));
    m_scheduler.fireFirst(5000);
    EXPECT_FALSE(outcome(id));
}

TEST_F(ScansTest, OutcomesWithTheSameTimeStampExpireSeparately)
{
    AppState& state = start();
    // Same drive, same step and same time, so the time stamp cannot tell an expiry which outcome
    // it belongs to. The first timer has to leave "second" in place, although it fires for the
    // same key.
    state.recordOutcome(7, TaskKey::Step::thumbnails, {false, QStringLiteral("first"), m_clock.current});
    state.recordOutcome(7, TaskKey::Step::thumbnails, {false, QStringLiteral("second"), m_clock.current});
    m_scheduler.fireFirst(5000);
    ASSERT_EQ(state.finishedTasks().size(), 1u);
    EXPECT_EQ(state.finishedTasks().begin()->second.summary, QStringLiteral("second"));
    state.dismissOutcome(7, TaskKey::Step::thumbnails);
    EXPECT_TRUE(state.finishedTasks().empty());
    m_scheduler.fireFirst(5000); // an expiry of a dismissed outcome touches nothing
    EXPECT_TRUE(state.finishedTasks().empty());
}

TEST_F(ScansTest, NothingReadButUnreadableItemsAsksTheUserToCheckAccess)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    // No files and one item that could not be read.
    m_scanner.result = ScanProgress{0, 0, 0, "", 1};
    AppState& state = start();
    begin(id);
    finish(id);
    // The scan still counts as ended: it has a summary and thumbnails start. The hint about access
    // comes in the error message.
    EXPECT_EQ(outcome(id)->summary, QStringLiteral("0 files"));
    EXPECT_TRUE(thumbnailJobRan(id));
    ASSERT_TRUE(state.errorMessage());
    EXPECT_TRUE(state.errorMessage()->startsWith(QStringLiteral("Cairnkeeper couldn't read \u2068Photos\u2069.")));
}

TEST_F(ScansTest, ATimeMachineVolumeGetsItsNoticeOncePerState)
{
    MountedVolume v = volume("TM", "Backups");
    v.isTimeMachine = true;
    v.isEncrypted = true;
    v.filesystem = "APFS";
    const int64_t id = connectedDrive(v);
    // Three items were unreadable, but files were read as well, so no message about access is
    // expected.
    m_scanner.result = ScanProgress{10, 2, 100, "", 3};
    AppState& state = start();
    begin(id);
    finish(id);
    EXPECT_EQ(m_prompts.timeMachine, std::vector<QString>{QStringLiteral("\u2068Backups\u2069")});
    // The stored notice describes the state it was shown for: 1 for encrypted, then the file
    // system. The next scan finds the same state and stays quiet.
    EXPECT_EQ(state.drive(id)->tmNotice, "tm|1|APFS");
    EXPECT_TRUE(noThumbnailJob(id));
    EXPECT_EQ(state.errorMessage(), std::nullopt);

    begin(id);
    finish(id);
    EXPECT_EQ(m_prompts.timeMachine.size(), 1u);

    // Encryption is part of that state, so this change makes the notice due again. The watcher's
    // entry is replaced directly, and the next scan gets the new description.
    v.isEncrypted = false;
    m_watcher.volumes[v.url] = v;
    m_scanner.failure = "Database error: disk I/O error";
    begin(id);
    finish(id);
    EXPECT_EQ(m_prompts.timeMachine.size(), 2u);
    EXPECT_TRUE(outcome(id)->failed);
    // The notice appears although the scan failed, and no error message is added to it.
    EXPECT_EQ(state.errorMessage(), std::nullopt);
}

TEST_F(ScansTest, AFailureOfARemovedDriveNamesTheDrive)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    m_scanner.hold = true;
    m_scanner.failure = "Database error: gone";
    AppState& state = start();
    begin(id);
    // Deletes the row directly, not through removeDrive(), so the scan goes on and fails later. By
    // then the name can no longer be looked up and the message says "the drive".
    m_db->deleteDrive(id);
    m_scanner.released = true;
    finish(id);
    EXPECT_EQ(state.errorMessage(), QStringLiteral("Scanning the drive failed: Database error: gone"));
}

TEST_F(ScansTest, EveryFinishedScanEmptiesTheStatisticsCaches)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    AppState& state = start();
    // Put in by hand, so that there is something to empty.
    state.driveFileTypes()[id] = {};
    QSignalSpy fileTypes(&state, &AppState::fileTypesChanged);
    m_scanner.hold = true;
    begin(id);
    // Even a cancelled scan has to empty the caches.
    state.cancelScan(id);
    finish(id);
    EXPECT_TRUE(state.driveFileTypes().empty());
    EXPECT_EQ(state.fileTypes(), std::nullopt);
    EXPECT_EQ(state.duplicates(), std::nullopt);
    EXPECT_EQ(fileTypes.count(), 1);
}

TEST_F(ScansTest, AFinishedScanIsAnnouncedAsOneChangeWhileEachFieldSignalsExactly)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    AppState& state = start();
    hold();
    // The thumbnail job the end starts is a change of its own, whenever it ends: held, it cannot
    // fall into the count on a machine where it ends late.
    m_thumbs.hold = true;
    begin(id);
    // The scanner's first report is its own turn; only the end is counted.
    ASSERT_TRUE(waitUntil([&] { return state.scans().count(id) && state.scans().at(id).files == 1; }));
    // Lets the signals of the first report pass before the spies are set up.
    settle();
    QSignalSpy whole(&state, &AppState::changed);
    QSignalSpy scans(&state, &AppState::scansChanged);
    QSignalSpy outcomes(&state, &AppState::finishedTasksChanged);
    QSignalSpy drives(&state, &AppState::drivesChanged);
    m_scanner.released = true;
    finish(id);
    // The end changes the scans, the outcomes and the drives. Each has its own signal once, while
    // the general one comes once for all of them together.
    EXPECT_EQ(whole.count(), 1);
    EXPECT_EQ(scans.count(), 1);
    EXPECT_EQ(outcomes.count(), 1);
    EXPECT_EQ(drives.count(), 1);
}

// The real scanner over a plain folder standing for the volume.
class FolderScanner final : public DriveScanner {
public:
    // Keeps a reference to the catalog, which has to outlive it.
    explicit FolderScanner(Database& db) : m_db(db) { }
    ScanProgress scan(int64_t driveId, const std::string& rootPath, const std::string& volumeName, DriveKind,
                      const ProgressHandler& progress, std::stop_token stop) override
    {
        // A new scanner for each run, bound to one drive and folder. The drive's kind is not
        // passed on.
        Scanner scanner(driveId, rootPath, volumeName, m_db);
        return scanner.scan(stop, progress);
    }

private:
    Database& m_db;
};

TEST_F(ScansTest, ACatalogFilledWhileTheScanInsertsSaysWhereAndThatThePreviousIndexWasKept)
{
    const std::string root = m_dir.filePath(QStringLiteral("Photos")).toStdString();
    // Makes empty files; it is their long names that take up room in the catalog.
    const auto files = [&](const std::string& folder, int count) {
        std::filesystem::create_directories(root + "/" + folder);
        for (int n = 0; n < count; ++n)
            std::ofstream(root + "/" + folder + "/a file with a long name, number " + std::to_string(n) + ".txt");
    };
    files("first", 10);
    MountedVolume v = volume("A", "Photos");
    // The scanner reads whatever the volume's location names, here the folder made above.
    v.url = root;
    const int64_t id = connectedDrive(v);
    FolderScanner scanner(*m_db);
    // Built by hand because the services must hold this scanner instead of the fixture's.
    m_state = std::make_unique<AppState>(AppState::Services{*m_db, m_watcher, m_access, m_prompts, m_scheduler, m_clock,
                                                            *m_settings, scanner, m_thumbs, m_ejector, m_loginItem,
                                                            catalogFolder(), BackgroundPriority::even});
    AppState& state = *m_state;
    waitForStartUp(state);
    begin(id);
    finish(id);
    ASSERT_TRUE(outcome(id));
    ASSERT_FALSE(outcome(id)->failed) << outcome(id)->summary.toStdString();

    // Room for a row or two more, far less than the rescan's rows need.
    files("more", 3000);
    // SQLite reports a full database when it would grow past max_page_count. With 50 pages in use
    // the limit becomes 52, too few for 3010 entries. The limit belongs to the connection, so it
    // is set on the one the catalog itself uses.
    m_db->sync([&] {
        const int64_t pages = m_db->connection().scalar("PRAGMA page_count").value_or(0);
        m_db->connection().exec("PRAGMA max_page_count=" + std::to_string(pages + 2));
    });
    begin(id);
    finish(id);
    ASSERT_TRUE(outcome(id));
    EXPECT_TRUE(outcome(id)->failed);
    // Built with the same error type the catalog raises, so the text names the real file of this
    // test.
    EXPECT_EQ(outcome(id)->summary,
              DBError("database or disk is full", SQLITE_FULL, Database::fileIn(catalogFolder()), "catalog file")
                      .errorDescription() +
                  QStringLiteral(" The previous index was kept."));
    // The folder now holds 3010 files, but the failed rescan left the row as the first scan wrote
    // it.
    EXPECT_EQ(state.drive(id)->fileCount, 10);
    // The scanner the coordinator uses goes with this test.
    EXPECT_TRUE(endCoordinator(m_state));
}

TEST_F(ScansTest, ACatalogThatCannotTakeTheScanSaysWhereAndWhatWasKept)
{
    const QString damaged = DBError("database disk image is malformed", SQLITE_CORRUPT, "/home/u/Cairnkeeper/catalog.sqlite",
                                    "catalog file")
                                .errorDescription();
    // The error is an exception_ptr because the cases throw different types. Outcome and message
    // are listed apart because they do not relate the same way: when the disk is full the message
    // puts "Scanning … failed" before the outcome, but when the old index is left over it says
    // that the new one is in place.
    struct Case {
        const char* what;
        const char* uuid;
        std::exception_ptr error;
        QString outcome;
        QString message;
    } cases[] = {
        {"the catalog's disk is full", "A",
         std::make_exception_ptr(DBError("database or disk is full", SQLITE_FULL, "/home/u/Cairnkeeper/catalog.sqlite",
                                         "catalog file")),
         QStringLiteral("The disk that holds the catalog file is full (database or disk is full): free some space in "
                        "“\u2068/home/u/Cairnkeeper\u2069”. The previous index was kept."),
         QStringLiteral("Scanning \u2068Archive\u2069 failed: The disk that holds the catalog file is full (database or "
                        "disk is full): free some space in “\u2068/home/u/Cairnkeeper\u2069”. The previous index was kept.")},
        {"the old index could not be removed from a damaged catalog", "B",
         std::make_exception_ptr(ScanError::previousIndexLeft(damaged)),
         QStringLiteral("The previous index could not be removed: ") + damaged,
         QStringLiteral("\u2068Archive\u2069 was scanned and its new index is in place. The previous index could not be "
                        "removed: ") + damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a drive of its own, so an outcome of the case before cannot be mistaken
        // for this one's.
        MountedVolume v = volume(c.uuid, c.uuid);
        const int64_t id = connectedDrive(v);
        m_db->updateDrive(id, "Archive", "", DriveKind::hdd);
        m_scanner.error = c.error;
        AppState& state = start();
        begin(id);
        finish(id);
        ASSERT_TRUE(outcome(id));
        // Failed in both cases, even where the new index is in use, and so no thumbnails are
        // started.
        EXPECT_TRUE(outcome(id)->failed);
        EXPECT_EQ(outcome(id)->summary, c.outcome);
        EXPECT_EQ(state.errorMessage(), c.message);
        EXPECT_TRUE(noThumbnailJob(id));
    }
}

TEST_F(ScansTest, AnOutcomeThatRunsOutLeavesWithTheStandardEaseADismissedOneAtOnce)
{
    AppState& state = start();
    std::vector<ChangeAnimation> seen;
    // Reads the animation while the signal is being sent, since it is back to none afterwards.
    QObject::connect(&state, &AppState::finishedTasksChanged, [&] { seen.push_back(state.animation()); });
    state.recordOutcome(7, TaskKey::Step::scan, {false, QStringLiteral("12 files"), m_clock.current});
    state.recordOutcome(8, TaskKey::Step::scan, {false, QStringLiteral("3 files"), m_clock.current});
    state.dismissOutcome(8, TaskKey::Step::scan);
    m_scheduler.fireFirst(5000);
    // Four signals: two outcomes recorded, one dismissed, and the expiry of drive 7's outcome,
    // whose timer was set first. Only that last one is eased.
    EXPECT_EQ(seen, (std::vector<ChangeAnimation>{ChangeAnimation::none, ChangeAnimation::none, ChangeAnimation::none,
                                                  ChangeAnimation::standard}));
    EXPECT_TRUE(state.finishedTasks().empty());
    EXPECT_EQ(state.animation(), ChangeAnimation::none);
}

TEST_F(ScansTest, AScanThatEndedBeforeItsDriveWasUnpluggedKeepsItsResult)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    AppState& state = start();
    hold();
    begin(id);
    // The loop below sleeps and does not use waitUntil, which would run the event loop and handle
    // the end before the drive is unplugged.
    m_scanner.released = true;
    // The worker has posted its end; the main thread has not handled it yet.
    while (state.tasks().runningBodies() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Now the unplugging is known before the scan's end is handled. The scan was complete by then,
    // so its result must win over the loss of the drive.
    m_watcher.unmount("/media/user/Photos");
    finish(id);
    ASSERT_TRUE(outcome(id));
    EXPECT_FALSE(outcome(id)->failed);
    EXPECT_EQ(state.errorMessage(), std::nullopt);
}

TEST_F(ScansTest, ADescriptionThatArrivesLateStartsNothingStale)
{
    const MountedVolume v = volume("A", "Photos");
    const int64_t id = connectedDrive(v);
    AppState& state = start();
    // A scan first asks the watcher for the volume's description. Holding that back opens the gap
    // in which the drive or the program can go away.
    m_watcher.holdDescriptions = true;

    // Unplugged while the description was on its way.
    state.startScan(id, true);
    state.startScan(id, true);
    // The second request found the first still waiting and did not ask again.
    EXPECT_EQ(m_watcher.descriptions, 1);
    m_watcher.unmount(v.url);
    m_watcher.releaseDescriptions();
    settle();
    EXPECT_FALSE(state.hasScanTask(id));

    // Quitting meanwhile.
    m_watcher.mount(v);
    // The volume must be known as connected again, or the next request would be refused for that
    // reason and prove nothing about quitting.
    settle();
    state.startScan(id, true);
    state.beginShutdown();
    m_watcher.releaseDescriptions();
    settle();
    EXPECT_FALSE(state.hasScanTask(id));
    EXPECT_TRUE(m_scanner.runsSoFar().empty());
}

TEST_F(ScansTest, TheScannerIsToldTheDrivesKindChosenByHandOrDetected)
{
    const std::optional<DriveKind> none;
    // detected is what the volume reports, chosenByHand what a person set; handed and walkers are
    // what is expected from the two.
    const struct {
        const char* drive;
        std::optional<DriveKind> detected;
        std::optional<DriveKind> chosenByHand;
        DriveKind handed;
        int walkers;
    } cases[] = {
        {"a hard disk", DriveKind::hdd, none, DriveKind::hdd, 1},
        {"a solid-state drive", DriveKind::ssd, none, DriveKind::ssd, Scanner::solidStateWalkers},
        {"a card reader", MountedVolume::guessSolidState({"Generic", "STORAGE DEVICE"}, std::nullopt, true), none,
         DriveKind::ssd, Scanner::solidStateWalkers},
        {"a disk image that tells nothing", none, none, DriveKind::ssd, Scanner::solidStateWalkers},
        {"solid state, a hard disk by hand", DriveKind::ssd, DriveKind::hdd, DriveKind::hdd, 1},
        {"a hard disk, solid state by hand", DriveKind::hdd, DriveKind::ssd, DriveKind::ssd,
         Scanner::solidStateWalkers},
    };
    std::vector<int64_t> ids;
    for (const auto& c : cases) {
        // Numbered so that every drive has its own identity and name, since all of them are
        // connected at once.
        MountedVolume v = volume(numbered("uuid-", int(ids.size())), numbered("Drive ", int(ids.size())));
        v.detectedKind = c.detected;
        const int64_t id = connectedDrive(v);
        if (c.chosenByHand)
            m_db->updateDrive(id, "", "", *c.chosenByHand);
        ids.push_back(id);
    }
    start();
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].drive);
        begin(ids[i]);
        finish(ids[i]);
        // The last run belongs to the scan just finished, as the drives are scanned one after
        // another.
        const auto runs = m_scanner.runsSoFar();
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.back().driveId, ids[i]);
        EXPECT_EQ(runs.back().kind, cases[i].handed);
        EXPECT_EQ(Scanner::walkersFor(runs.back().kind), cases[i].walkers);
    }
}

} // namespace

namespace {

// Adds no helpers, so its tests put drives and volumes in place themselves.
class ScanGuardsTest : public CoordinatorFixture {
};

TEST_F(ScanGuardsTest, AnotherVolumeAtTheDrivesPlaceIsNotScannedAsTheDrive)
{
    const MountedVolume mine = volume("A", "Photos");
    const int64_t id = m_db->addDrive(mine, mine.manufacturer, std::nullopt);
    m_watcher.mountedAtStart.push_back(mine);
    AppState& state = start();
    // Swapped for another drive before the watcher said so.
    MountedVolume stranger = volume("B", "Photos");
    // The same place as the drive's volume but another uuid and name.
    stranger.name = "Stranger";
    // Changes what the watcher finds there without announcing it, so the coordinator still takes
    // the drive for connected when the scan is asked for.
    m_watcher.volumes[mine.url] = stranger;
    state.startScan(id, true);
    ASSERT_TRUE(waitUntil([&] { return !state.isStartingScan(id); }));
    EXPECT_FALSE(state.hasScanTask(id));
    // The stranger must leave no trace: its name is not taken over for the drive, and it is not
    // listed as mounted.
    EXPECT_EQ(state.drive(id)->name, "Photos");
    EXPECT_FALSE(state.mounted().contains("B"));
    EXPECT_TRUE(m_scanner.runsSoFar().empty());
}

TEST_F(ScanGuardsTest, NothingNewStartsOnceTheApplicationQuits)
{
    const MountedVolume v = volume("A", "Photos");
    const int64_t id = m_db->addDrive(v, v.manufacturer, std::nullopt);
    markScanned(id);
    m_watcher.mountedAtStart.push_back(v);
    m_scanner.hold = true;
    AppState& state = start();
    state.startScan(id, true);
    ASSERT_TRUE(waitUntil([&] { return state.hasScanTask(id); }));
    // Shutdown comes before the cancelling, because the end of a cancelled scan would otherwise
    // start thumbnails.
    state.beginShutdown();
    state.cancelScan(id);
    ASSERT_TRUE(waitUntil([&] { return !state.hasScanTask(id); }));
    // The cancelled scan ends without restarting thumbnails, and nothing new begins.
    EXPECT_TRUE(noThumbnailJob(id));
    state.startScan(id, true);
    EXPECT_FALSE(state.isStartingScan(id));
    EXPECT_FALSE(state.hasScanTask(id));
    m_watcher.mount(volume("N", "New"));
    EXPECT_TRUE(m_prompts.notices.empty());
    // Work put off for 2000 ms must find that the program is quitting too.
    m_scheduler.fireAfter(2000);
    EXPECT_TRUE(noThumbnailJob(id));
}

// A catalog damaged before the start is found by the check at the start, before anything is
// written into it: the person is told once, and a scan then fails for that reason, its outcome
// saying what the message said.
TEST_F(ScansTest, ADamagedCatalogIsToldOfOnceAndItsScansFailForThatReason)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    // 3000 rows spread the entries table over several pages, so one in the middle can be damaged.
    m_db->sync([&] {
        m_db->connection().run("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<3000) "
                               "INSERT INTO entries(drive_id, snapshot, name, is_dir) SELECT ?, 0, 'file '||x, 0 FROM n",
                               {id});
    });
    // Brings the rows into the main file, since the damage is written there and not into the log.
    ASSERT_TRUE(m_db->checkpoint(failureBoundMs));
    const std::string file = m_db->file();
    // The catalog is closed before its file is changed from outside.
    m_db.reset();
    {
        Connection raw(file);
        std::vector<int64_t> leaves;
        // SQLite's dbstat table tells which pages of the file hold the rows of entries.
        raw.query("SELECT pageno FROM dbstat WHERE name='entries' AND pagetype='leaf' ORDER BY pageno", {},
                  [&](const Row& row) { leaves.push_back(row.int64(0)); });
        ASSERT_GT(leaves.size(), 2u);
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        // Pages are numbered from 1, so page n begins at (n - 1) times the page size: page 5 of
        // 4096 bytes starts at 16384.
        out.seekp((leaves[leaves.size() / 2] - 1) * raw.scalar("PRAGMA page_size").value_or(4096));
        out << std::string(4096, 'x');
    }
    m_db = Database::open(catalogFolder(), BackgroundPriority::even);

    AppState& state = start();
    ASSERT_TRUE(waitUntil([&] { return state.errorMessage().has_value(); }));
    const QString told = *state.errorMessage();
    EXPECT_TRUE(told.contains(QStringLiteral("is damaged"))) << told.toStdString();
    // Cleared, so that telling it a second time would show.
    state.setErrorMessage(std::nullopt);

    // Whatever the step that fails, in a damaged catalog it fails because of the damage.
    m_scanner.failure = "database disk image is malformed";
    begin(id);
    finish(id);
    ASSERT_TRUE(outcome(id));
    EXPECT_TRUE(outcome(id)->failed);
    // The scanner's own text is replaced by the one the check gave at the start.
    EXPECT_EQ(outcome(id)->summary, told);
    EXPECT_EQ(state.errorMessage(), std::nullopt);
    // A later write is refused with an error as well, and that does not bring the message back.
    EXPECT_THROW(m_db->setMetaValue("after", "damage"), DBError);
    EXPECT_EQ(state.errorMessage(), std::nullopt);
}

} // namespace

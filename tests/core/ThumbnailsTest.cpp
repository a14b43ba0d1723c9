/*
 * Exercises the life of thumbnail jobs and the files and images they leave, through a coordinator
 * fixture whose scanner, clock, scheduler, watcher and prompts the tests steer. A test arranges
 * drives and settings, calls start() to get the AppState, asks it for work, then waits for what
 * worker threads post back before checking. The hold and released flags of m_thumbs keep a job's
 * body alive for as long as a test needs to act against it. Tasks are unregistered at once when
 * stopped while their bodies may run on, so registration and running bodies are checked
 * separately. Later fixtures add store files on disk and image loading to the same base.
 */
#include "catalog/DBError.h"
#include "core/TaskBoard.h"
#include "core/ThumbnailImageCache.h"
#include "thumbnails/HeicCodec.h"
#include "support/CoordinatorHarness.h"
#include "support/EndCoordinator.h"
#include "thumbnails/ThumbnailSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include <sys/stat.h>

namespace {

// The members are public because case lambdas in the first test call connectedDrive through a
// ThumbnailsTest&, which protected access from the test's generated subclass would not allow.
class ThumbnailsTest : public CoordinatorFixture {
public:
    // An archived, scanned drive whose volume is connected at start.
    int64_t connectedDrive(const MountedVolume& v)
    {
        // Call this before start(): the volume is put in the list of those mounted at start, and
        // no mount event is sent for it.
        const int64_t id = m_db->addDrive(v, v.manufacturer, std::nullopt);
        markScanned(id);
        m_watcher.mountedAtStart.push_back(v);
        return id;
    }
    std::optional<TaskOutcome> outcome(int64_t id) const
    {
        // Finished tasks are keyed by drive and step, so a scan's outcome for the same drive isn't
        // found here. The result is a copy, so read it anew after each change.
        const auto it = m_state->finishedTasks().find({id, TaskKey::Step::thumbnails});
        return it == m_state->finishedTasks().end() ? std::nullopt : std::optional<TaskOutcome>(it->second);
    }
    // Waits until the drive's job has ended and its end was handled.
    bool ended(int64_t id)
    {
        // Neither condition is enough alone. A stopped job is unregistered while its body still
        // runs, and a body can have returned while its end is still queued. The count covers all
        // drives, so another drive's held job makes this wait fail too.
        return waitUntil([&] { return !m_state->hasThumbnailTask(id) && m_state->tasks().runningBodies() == 0; });
    }
    // Waits for every job body to return without delivering what they posted.
    void bodiesReturnedUndelivered()
    {
        // Plain sleeping keeps this thread out of its event loop, so posted ends stay queued.
        // There is no timeout: a body that is still held would keep this looping forever, so stop
        // or release it first.
        while (m_state->tasks().runningBodies() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST_F(ThumbnailsTest, AJobStartsOnlyWhenEveryConditionHolds)
{
    struct Case {
        const char* what;
        std::function<int64_t(ThumbnailsTest&)> arrange;
    };
    // Each case breaks one condition and leaves the others met, so a job that does start points at
    // the one check that let it through.
    const std::vector<Case> cases = {
        {"thumbnails off",
         [](ThumbnailsTest& t) {
             t.m_settings->setValue(QStringLiteral("thumbsEnabled"), false);
             return t.connectedDrive(volume("A", "A"));
         }},
        {"never scanned",
         [](ThumbnailsTest& t) {
             const MountedVolume v = volume("A", "A");
             const int64_t id = t.m_db->addDrive(v, v.manufacturer, std::nullopt);
             t.m_watcher.mountedAtStart.push_back(v);
             return id;
         }},
        {"switched off",
         [](ThumbnailsTest& t) {
             // "A" comes second in an unsorted list, so the drive has to be found at any position.
             t.m_settings->setValue(QStringLiteral("thumbsOffDrives"),
                                    QStringList{QStringLiteral("Z"), QStringLiteral("A")});
             return t.connectedDrive(volume("A", "A"));
         }},
        {"not connected",
         [](ThumbnailsTest& t) {
             // The drive is set up as connected and the volume then taken away, so the missing
             // connection is all that sets it apart from a drive whose job would start.
             const int64_t id = t.connectedDrive(volume("A", "A"));
             t.m_watcher.mountedAtStart.clear();
             return id;
         }},
        {"no access",
         [](ThumbnailsTest& t) {
             t.m_access.withoutAccess.insert("A");
             return t.connectedDrive(volume("A", "A"));
         }},
        {"unknown drive", [](ThumbnailsTest&) { return int64_t(4242); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        // Emptied for each case, so none can pass because of a volume, a refused access or a run
        // that an earlier case left behind.
        m_watcher.mountedAtStart.clear();
        m_access.withoutAccess.clear();
        m_thumbs.forgetRuns();
        const int64_t id = c.arrange(*this);
        AppState& state = start();
        QSignalSpy version(&state, &AppState::thumbsVersionChanged);
        state.startThumbnails(id);
        // Checked right after the call and again once queued work has run, so a job started later
        // by a posted step would show as well.
        EXPECT_TRUE(noThumbnailJob(id));
        settle();
        EXPECT_TRUE(noThumbnailJob(id));
        // Even a job with nothing to do raises the version when it ends, so silence here means
        // that none ran to its end.
        EXPECT_EQ(version.count(), 0);
        EXPECT_TRUE(state.finishedTasks().empty());
    }
}

TEST_F(ThumbnailsTest, ARegisteredOrScanningDriveGetsNoSecondJob)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    // Held, the first job is still registered when the second start comes. Otherwise it could have
    // ended by then and a second run would be right.
    m_thumbs.hold = true;
    AppState& state = start();
    state.startThumbnails(id);
    ASSERT_TRUE(thumbnailJobRan(id));
    state.startThumbnails(id);
    settle();
    EXPECT_EQ(m_thumbs.runsFor(id), 1);

    // A scan stops the job; while it runs no job starts.
    m_scanner.hold = true;
    state.startScan(id, false);
    ASSERT_TRUE(waitUntil([&] { return state.hasScanTask(id); }));
    EXPECT_FALSE(state.hasThumbnailTask(id));
    state.startThumbnails(id);
    EXPECT_FALSE(state.hasThumbnailTask(id));
    // Lets the scan's body end. The thumbnail job needs no release: without holdThroughStop, being
    // stopped ends its hold.
    m_scanner.released = true;
}

TEST_F(ThumbnailsTest, AJobWithNothingToDoLeavesNoRowAndNoOutcomeButRaisesTheVersion)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    // With a total of zero there is nothing to report, so the end leaves neither a progress row
    // nor an outcome.
    m_thumbs.progress = ThumbnailJobProgress{0, 0, 0, 0};
    AppState& state = start();
    QSignalSpy jobs(&state, &AppState::thumbJobsChanged);
    const int64_t before = state.thumbsVersion();
    state.startThumbnails(id);
    ASSERT_TRUE(ended(id));
    settle();
    // At least one signal is asked for, not an exact number, because how many progress changes are
    // announced is left open.
    EXPECT_GE(jobs.count(), 1);
    EXPECT_TRUE(state.thumbJobs().empty());
    EXPECT_FALSE(outcome(id));
    // Exactly one step up: the end alone raises the version when no thumbnail was created, so
    // views look again even after an empty job.
    EXPECT_EQ(state.thumbsVersion(), before + 1);
}

TEST_F(ThumbnailsTest, AFinishedJobShowsItsTotalForFiveSeconds)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    m_thumbs.hold = true;
    // The first two numbers are the work done and its total, both 1,234. The last two add up to
    // the same: 1000 + 234.
    m_thumbs.progress = ThumbnailJobProgress{1234, 1234, 1000, 234};
    AppState& state = start();
    state.startThumbnails(id);
    // The job is held after reporting, so its progress can be read before the end takes the row
    // away.
    ASSERT_TRUE(waitUntil([&] { return state.thumbJobs().contains(id); }));
    EXPECT_EQ(state.thumbJobs().at(id), (ThumbnailJobProgress{1234, 1234, 1000, 234}));
    EXPECT_TRUE(state.hasActiveTask(*state.drive(id)));
    // Forgets the calls scheduled so far, so the 5000 ms call fired below is one that the job's
    // end scheduled.
    m_scheduler.calls.clear();
    m_thumbs.released = true;
    ASSERT_TRUE(ended(id));
    settle();
    ASSERT_TRUE(outcome(id));
    EXPECT_FALSE(outcome(id)->failed);
    EXPECT_EQ(outcome(id)->summary, QStringLiteral("1,234 thumbnails"));
    EXPECT_TRUE(state.thumbJobs().empty());
    // Runs the scheduled removal at once, without five seconds of real waiting.
    m_scheduler.fireAfter(5000);
    EXPECT_FALSE(outcome(id));
}

TEST_F(ThumbnailsTest, AStoreErrorFailsWithItsDescriptionForFifteenSeconds)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    // The job stops at 3 of 10 with an error, so a summary built from its progress would be wrong;
    // the error's description has to take its place.
    m_thumbs.progress = ThumbnailJobProgress{3, 10, 3, 0};
    m_thumbs.error = std::make_exception_ptr(DBError("disk I/O error"));
    AppState& state = start();
    m_scheduler.calls.clear();
    state.startThumbnails(id);
    ASSERT_TRUE(ended(id));
    settle();
    ASSERT_TRUE(outcome(id));
    EXPECT_TRUE(outcome(id)->failed);
    EXPECT_EQ(outcome(id)->summary, DBError("disk I/O error").errorDescription());
    EXPECT_FALSE(outcome(id)->summary.contains(QStringLiteral("thumbnails")));
    // A failure stays longer than a success: firing the 5000 ms calls must leave it, and the 15000
    // ms call takes it away.
    m_scheduler.fireAfter(5000);
    EXPECT_TRUE(outcome(id));
    m_scheduler.fireAfter(15000);
    EXPECT_FALSE(outcome(id));

    // The next start takes the old outcome away.
    m_thumbs.error = nullptr;
    m_thumbs.hold = true;
    // Entered by hand because the failure's own outcome has just been removed. Nothing waits
    // between the start and the check, so startThumbnails itself has to clear it, and the hold
    // keeps the job from ending with an outcome of its own.
    state.recordOutcome(id, TaskKey::Step::thumbnails, {true, QStringLiteral("old"), m_clock.current});
    state.startThumbnails(id);
    EXPECT_FALSE(outcome(id));
    m_thumbs.released = true;
}

TEST_F(ThumbnailsTest, AFullStorageShowsTheLimitUntilConnectedDrivesStartAgain)
{
    struct Case {
        const char* limit;
        QString notice;
    };
    // The null limit leaves the setting unset and shows the default of 20 GB. Units are decimal
    // and a limit below one gigabyte is shown in megabytes: 0.5 GB reads as 500 MB.
    const std::vector<Case> cases = {
        {nullptr,
         QStringLiteral("Thumbnail storage is full (20 GB). Raise the limit in Settings › Thumbnails to continue.")},
        {"0.5",
         QStringLiteral("Thumbnail storage is full (500 MB). Raise the limit in Settings › Thumbnails to continue.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice.toStdString());
        startOver();
        m_watcher.mountedAtStart.clear();
        if (c.limit)
            m_settings->setValue(QStringLiteral("thumbsLimitGB"), QString::fromLatin1(c.limit));
        const int64_t id = connectedDrive(volume("A", "Photos"));
        m_thumbs.outcome = ThumbnailJob::Outcome::storageFull;
        AppState& state = start();
        state.startThumbnails(id);
        ASSERT_TRUE(ended(id));
        settle();
        EXPECT_EQ(state.thumbNotice(), c.notice);
        // A full storage is told through the notice shared by all drives, not as an outcome on the
        // drive's row.
        EXPECT_FALSE(outcome(id));
        // Changed before the restart, so the new job doesn't run into the limit and bring the
        // notice back. The notice is checked at once, since starting the connected drives is what
        // clears it.
        m_thumbs.outcome = ThumbnailJob::Outcome::finished;
        state.startThumbnailsForConnectedDrives();
        EXPECT_EQ(state.thumbNotice(), std::nullopt);
        ASSERT_TRUE(ended(id));
    }
}

TEST_F(ThumbnailsTest, AStoppedJobsLateEndLeavesTheNewerJobAlone)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    m_thumbs.hold = true;
    // Nothing created, so only ends raise the version.
    m_thumbs.progress = ThumbnailJobProgress{1, 10, 0, 0};
    AppState& state = start();
    state.startThumbnails(id);
    ASSERT_TRUE(waitUntil([&] { return state.thumbJobs().contains(id); }));
    // Stopping takes the task and its progress row away within the call; the two checks that
    // follow don't wait.
    state.stopThumbnails(id);
    EXPECT_FALSE(state.hasThumbnailTask(id));
    EXPECT_TRUE(state.thumbJobs().empty());
    // The stopped body returns; its end is still on its way when the next job starts.
    bodiesReturnedUndelivered();
    // Read after the first body has returned but before its end is delivered, so that end falls
    // inside the counted range.
    const int64_t before = state.thumbsVersion();
    state.startThumbnails(id);
    // Both parts are needed: the run count shows that the second body has begun, and the row shows
    // that its own progress has arrived.
    ASSERT_TRUE(waitUntil([&] { return m_thumbs.runsFor(id) == 2 && state.thumbJobs().contains(id); }));
    settle();
    // The first job's end was delivered during settle(). If ends were matched by drive alone, it
    // would have removed the second job's task and row.
    EXPECT_TRUE(state.hasThumbnailTask(id));
    EXPECT_EQ(state.thumbJobs().at(id), (ThumbnailJobProgress{1, 10, 0, 0}));
    EXPECT_FALSE(outcome(id));
    // The late end still tells the views that stored thumbnails may have changed.
    EXPECT_EQ(state.thumbsVersion(), before + 1);
    m_thumbs.released = true;
    ASSERT_TRUE(ended(id));
}

TEST_F(ThumbnailsTest, ACatalogErrorSkipsTheRunAndLeavesTheStoreAsItIs)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    {
        // The inner block closes this store before start(), and the store is opened afresh at the
        // end to count what is left.
        ThumbnailStore store(thumbsFolder() + "/A.thumbs");
        MediaFile file;
        file.path = "DCIM/a.jpg";
        file.name = "a.jpg";
        store.insert({{file, 256, QByteArray("heic")}});
    }
    AppState& state = start();
    // Dropped after start(), so the start still finds the table and the error falls to the job
    // that follows.
    m_db->sync([&] { m_db->connection().run("DROP TABLE entries"); });
    state.startThumbnails(id);
    ASSERT_TRUE(ended(id));
    settle();
    // The error comes before the run, so m_thumbs is not reached. Unlike a store error, it leaves
    // no outcome on the drive.
    EXPECT_EQ(m_thumbs.runsFor(id), 0);
    EXPECT_FALSE(outcome(id));
    ThumbnailStore store(thumbsFolder() + "/A.thumbs");
    // The one row is still there: a failed catalog read is not mistaken for a drive without files,
    // whose thumbnails could be dropped.
    EXPECT_EQ(store.all().size(), 1u);
}

TEST_F(ThumbnailsTest, AJobGetsTheSettingsOfItsStart)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    m_settings->setValue(QStringLiteral("thumbsSize"), QStringLiteral("l"));
    m_settings->setValue(QStringLiteral("thumbsLimitGB"), QStringLiteral("1e300"));
    AppState& state = start();
    state.startThumbnails(id);
    ASSERT_TRUE(ended(id));
    ASSERT_EQ(m_thumbs.runsSoFar().size(), 1u);
    EXPECT_EQ(m_thumbs.runsSoFar()[0].volumeUUID, "A");
    // The size setting "l" arrives as 512 pixels, and 1e300 gigabytes arrives as the largest
    // int64_t instead of overflowing.
    EXPECT_EQ(m_thumbs.runsSoFar()[0].px, 512);
    EXPECT_EQ(m_thumbs.runsSoFar()[0].limitBytes, std::numeric_limits<int64_t>::max());
}

TEST_F(ThumbnailsTest, SwitchingADriveOffStopsItsJobAndOnStartsIt)
{
    const int64_t id = connectedDrive(volume("M", "Photos"));
    // The stored list is out of order on purpose. Switching "M" off writes it back sorted, with
    // "M" in the middle, and switching it on takes out that one entry and keeps the rest.
    m_settings->setValue(QStringLiteral("thumbsOffDrives"), QStringList{QStringLiteral("Z"), QStringLiteral("A")});
    m_thumbs.hold = true;
    AppState& state = start();
    state.startThumbnails(id);
    ASSERT_TRUE(thumbnailJobRan(id));
    QSignalSpy changed(&state, &AppState::changed);
    state.setThumbnailsEnabled(false, *state.drive(id));
    EXPECT_EQ(m_settings->textList(QStringLiteral("thumbsOffDrives")),
              (QStringList{QStringLiteral("A"), QStringLiteral("M"), QStringLiteral("Z")}));
    EXPECT_FALSE(state.hasThumbnailTask(id));
    // The task is gone at once, but the body notices the stop on its own thread, so this part has
    // to be waited for.
    EXPECT_TRUE(waitUntil([&] { return m_thumbs.sawStop(id) && changed.count() > 0; }));
    state.setThumbnailsEnabled(true, *state.drive(id));
    EXPECT_EQ(m_settings->textList(QStringLiteral("thumbsOffDrives")),
              (QStringList{QStringLiteral("A"), QStringLiteral("Z")}));
    // Switching on starts the job within the call, although the drive's first body was stopped
    // only just before.
    EXPECT_TRUE(state.hasThumbnailTask(id));
    m_thumbs.released = true;
    ASSERT_TRUE(ended(id));
}

TEST_F(ThumbnailsTest, TimeLeftAppearsAfterEightSecondsOfWork)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    m_thumbs.hold = true;
    m_thumbs.progress = ThumbnailJobProgress{50, 250, 50, 0};
    AppState& state = start();
    state.startThumbnails(id);
    ASSERT_TRUE(waitUntil([&] { return state.thumbJobs().contains(id); }));
    // The clock moves only when the test moves it. At exactly 8 seconds there is still no
    // estimate; it takes more than that.
    m_clock.current.secondsSince1970 += 8;
    EXPECT_EQ(state.thumbnailTimeLeft(id), std::nullopt);
    m_clock.current.secondsSince1970 += 2;
    ASSERT_TRUE(state.thumbnailTimeLeft(id));
    // After 10 seconds 50 of 250 are done, which is 5 a second; the remaining 200 take 40 seconds.
    EXPECT_DOUBLE_EQ(*state.thumbnailTimeLeft(id), 40.0);
    EXPECT_EQ(state.thumbnailTimeLeft(id + 1), std::nullopt);
    m_thumbs.released = true;
    ASSERT_TRUE(ended(id));
}

TEST_F(ThumbnailsTest, StoppingAllJobsLetsQuitWaitForEveryBody)
{
    const int64_t a = connectedDrive(volume("A", "Photos"));
    const int64_t b = connectedDrive(volume("B", "Films"));
    m_thumbs.hold = true;
    // Without this a stop would end the hold, and the bodies could be gone before the count below
    // is taken.
    m_thumbs.holdThroughStop = true;
    AppState& state = start();
    // The start's own work (the catalog's clean-up, the names read for search) is counted among the
    // bodies too: on a loaded machine it can still be running here.
    ASSERT_TRUE(waitUntil([&] { return state.tasks().runningBodies() == 0; }));
    state.startThumbnailsForConnectedDrives();
    ASSERT_TRUE(waitUntil([&] { return m_thumbs.running == 2; }));
    // Shutdown is begun before the jobs are stopped, so none can start again in between; the
    // refused start at the end of the test checks that.
    state.beginShutdown();
    state.stopAllThumbnails();
    state.tasks().stopAll();
    // Both tasks are unregistered while both bodies still run, so the task list can't tell when
    // quitting is possible. The count of running bodies can.
    EXPECT_FALSE(state.hasThumbnailTask(a));
    EXPECT_FALSE(state.hasThumbnailTask(b));
    // Stopped, the bodies still finish their slice; quitting waits for them.
    EXPECT_EQ(state.tasks().runningBodies(), 2);
    m_thumbs.released = true;
    // A bound that only a hang reaches: on a loaded machine the bodies can take seconds to end.
    EXPECT_TRUE(state.tasks().waitForAll(60'000));
    EXPECT_TRUE(m_thumbs.sawStop(a));
    EXPECT_TRUE(m_thumbs.sawStop(b));
    state.startThumbnails(a);
    EXPECT_FALSE(state.hasThumbnailTask(a));
}

TEST(ThumbnailLimit, GigabytesBecomeBytesWithinRange)
{
    struct Case {
        double gigabytes;
        int64_t bytes;
    };
    constexpr int64_t most = std::numeric_limits<int64_t>::max();
    // A gigabyte is 10^9 bytes. Negative values give 0, and NaN gives the default of 20 GB. The
    // largest int64_t is about 9.22e18, so 9.2e9 gigabytes still fits while 9.3e9 is capped. The
    // cap must come before the conversion, because casting a double outside the integer's range is
    // undefined in C++.
    const std::vector<Case> cases = {
        {20, 20'000'000'000},
        {0.5, 500'000'000},
        {0, 0},
        {-3, 0},
        {-std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 20'000'000'000},
        {std::numeric_limits<double>::infinity(), most},
        {9.3e9, most},
        {1e300, most},
        {9.2e9, 9'200'000'000'000'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gigabytes);
        EXPECT_EQ(ThumbnailSettings::limitBytes(c.gigabytes), c.bytes);
    }
}

} // namespace

namespace {

// Adds helpers for the store files on disk and for a job that goes on writing after it was
// stopped, which is what deleting and moving have to wait for.
class ThumbnailFilesTest : public ThumbnailsTest {
protected:
    static bool fileExists(const std::string& path)
    {
        // Names are bytes, some not UTF-8.
        struct stat info { };
        // Takes the path's bytes as they are, where QFile would pass them through a QString. lstat
        // looks at the entry itself, so a link with a missing target counts as existing.
        return ::lstat(path.c_str(), &info) == 0;
    }
    static void writeFile(const std::string& path, const QByteArray& bytes = "journal")
    {
        // The name goes through UTF-8 here, so use this for names that are valid UTF-8. An
        // existing file is overwritten. A failed ASSERT leaves this helper but not the test that
        // called it.
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Starts the drive's job and keeps it going, also once stopped, until released.
    void holdJob(int64_t id)
    {
        // Needs start() first, as it works on m_state. It returns once the body has run, so a
        // delete or move asked for next meets a live job.
        m_thumbs.hold = true;
        m_thumbs.holdThroughStop = true;
        m_state->startThumbnails(id);
        ASSERT_TRUE(thumbnailJobRan(id));
    }
    void release() { m_thumbs.released = true; }
};

TEST_F(ThumbnailFilesTest, DeletingADrivesThumbnailsWaitsForItsStoppedJob)
{
    const int64_t id = connectedDrive(volume("A/1", "Photos"));
    const int64_t other = connectedDrive(volume("B", "Films"));
    // A "/" can't stand in a file name, so the store of "A/1" is named with "_" in its place.
    const std::string store = thumbsFolder() + "/A_1.thumbs";
    writeFile(store + "-journal");
    AppState& state = start();
    holdJob(id);
    const int64_t before = state.thumbsVersion();
    state.deleteThumbnails(*state.drive(id));
    EXPECT_FALSE(state.hasThumbnailTask(id));
    settle();
    // The stopped job still writes its slice: the store stays, and no job starts meanwhile.
    EXPECT_TRUE(fileExists(store));
    state.startThumbnails(id);
    EXPECT_FALSE(state.hasThumbnailTask(id));
    // Other drives are not held up.
    state.startThumbnails(other);
    EXPECT_TRUE(state.hasThumbnailTask(other));
    // Stopped, but its body is held until release() like the first one.
    state.stopThumbnails(other);

    release();
    // Starts are refused while the deletion is pending, so asking again until one is accepted
    // finds the moment it is over.
    ASSERT_TRUE(waitUntil([&] {
        state.startThumbnails(id);
        return state.hasThumbnailTask(id);
    }));
    EXPECT_GT(state.thumbsVersion(), before);
    EXPECT_FALSE(fileExists(store));
    EXPECT_FALSE(fileExists(store + "-journal"));
    EXPECT_TRUE(fileExists(thumbsFolder() + "/B.thumbs"));
}

TEST_F(ThumbnailFilesTest, DeletingAllThumbnailsWaitsForEveryJobAndTakesUnarchivedStoresToo)
{
    const int64_t a = connectedDrive(volume("A", "Photos"));
    connectedDrive(volume("B", "Films"));
    // No archived drive has the key "Gone", so a deletion that went through the drives alone would
    // miss this store. The text file shows that the folder's other contents stay.
    writeFile(thumbsFolder() + "/Gone.thumbs");
    writeFile(thumbsFolder() + "/Gone.thumbs-journal");
    writeFile(thumbsFolder() + "/notes.txt");
    AppState& state = start();
    holdJob(a);
    const int64_t before = state.thumbsVersion();
    state.deleteAllThumbnails();
    settle();
    EXPECT_TRUE(fileExists(thumbsFolder() + "/A.thumbs"));
    EXPECT_TRUE(fileExists(thumbsFolder() + "/Gone.thumbs"));
    // The pending deletion blocks the start for connected drives as well, so no new job can write
    // into a store about to go.
    state.startThumbnailsForConnectedDrives();
    EXPECT_FALSE(state.hasThumbnailTask(a));

    release();
    // The stopped job's end raises the version, then the deletion does.
    ASSERT_TRUE(waitUntil([&] { return state.thumbsVersion() == before + 2; }));
    EXPECT_TRUE(ThumbnailLibrary::storeFiles(thumbsFolder()).empty());
    EXPECT_FALSE(fileExists(thumbsFolder() + "/Gone.thumbs-journal"));
    EXPECT_TRUE(fileExists(thumbsFolder() + "/notes.txt"));
}

TEST_F(ThumbnailFilesTest, MovingToTheFolderInUseChangesNothing)
{
    connectedDrive(volume("A", "Photos"));
    AppState& state = start();
    const int64_t before = state.thumbsVersion();
    // Another spelling of the folder in use, with ".." and a trailing slash. Compared as plain
    // text it would look like a new place and the stores would be moved onto themselves.
    state.moveThumbnails(thumbsFolder() + "/../Thumbnails/");
    settle();
    EXPECT_EQ(state.thumbsVersion(), before);
    EXPECT_TRUE(m_access.savedLocations.empty());
    EXPECT_TRUE(fileExists(thumbsFolder() + "/A.thumbs"));
}

TEST_F(ThumbnailFilesTest, AMoveWaitsForTheStoppedJobThenCarriesStoresAndJournals)
{
    const int64_t a = connectedDrive(volume("A", "Photos"));
    const std::string target = m_dir.filePath(QStringLiteral("elsewhere/deep")).toStdString();
    // A stale journal at the target would be taken by the moved store for its own.
    QDir().mkpath(QString::fromStdString(target));
    // The content differs from the journal written at the source below, so reading the target's
    // journal afterwards tells which of the two is there.
    writeFile(target + "/A.thumbs-journal", "stale");
    AppState& state = start();
    holdJob(a);
    // As a crash in the middle of a write leaves it (an open store would have taken it up).
    writeFile(thumbsFolder() + "/A.thumbs-journal", "hot");
    // No job opens the moved store (and replays its journal) before it is looked at.
    m_settings->setValue(QStringLiteral("thumbsEnabled"), false);
    const int64_t before = state.thumbsVersion();
    state.moveThumbnails(target);
    settle();
    EXPECT_TRUE(fileExists(thumbsFolder() + "/A.thumbs"));
    state.startThumbnails(a);
    EXPECT_FALSE(state.hasThumbnailTask(a));

    release();
    // The location is saved after the files were moved, so once it appears the file checks below
    // need no waiting of their own.
    ASSERT_TRUE(waitUntil([&] { return m_access.savedLocations.size() == 1; }));
    EXPECT_GE(state.thumbsVersion(), before + 2);
    EXPECT_FALSE(fileExists(thumbsFolder() + "/A.thumbs"));
    EXPECT_TRUE(fileExists(target + "/A.thumbs"));
    QFile journal(QString::fromStdString(target + "/A.thumbs-journal"));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    // "hot" shows that the journal travelled with its store and replaced the stale one.
    EXPECT_EQ(journal.readAll(), QByteArray("hot"));
    EXPECT_EQ(m_settings->text(QStringLiteral("thumbsLocation")), QString::fromStdString(target));
    EXPECT_EQ(m_access.savedLocations, (std::vector<std::optional<std::string>>{target}));
    EXPECT_EQ(state.thumbnailLibrary().directory(), target);
    EXPECT_EQ(state.errorMessage(), std::nullopt);

    // Back to the default folder: the setting goes, and the jobs start again.
    m_settings->setValue(QStringLiteral("thumbsEnabled"), true);
    ASSERT_TRUE(waitUntil([&] { return state.tasks().runningBodies() == 0; }));
    state.moveThumbnails(thumbsFolder());
    ASSERT_TRUE(waitUntil([&] { return fileExists(thumbsFolder() + "/A.thumbs"); }));
    ASSERT_TRUE(waitUntil([&] { return m_access.savedLocations.size() == 2; }));
    // The default folder is stored as no setting at all, and the saved location is nullopt to
    // match.
    EXPECT_FALSE(m_settings->contains(QStringLiteral("thumbsLocation")));
    EXPECT_EQ(m_access.savedLocations.back(), std::nullopt);
    // Two runs in all: the held one, and the one started after the move back. The first move
    // started none because thumbnails were off then.
    EXPECT_TRUE(waitUntil([&] { return m_thumbs.runsFor(a) == 2; }));
}

TEST_F(ThumbnailFilesTest, FileWorkAskedDuringAHeldMoveRunsAfterItInTheFolderItLeft)
{
    struct Case {
        const char* what;
        std::function<void(AppState&, const std::string& target)> askMeanwhile;
        // Where the store of drive A lies in the end ("" for nowhere), and the stored location.
        bool storeAtTarget;
        bool storeAtDefault;
        bool locationKept;
    };
    // Each request is made while the first move still waits for the held job, so it acts on what
    // that move leaves. "Delete all" empties the target and keeps it as the location; "move back"
    // brings the store home and drops the setting; the repeated target finds nothing to do.
    const std::vector<Case> cases = {
        {"delete all", [](AppState& state, const std::string&) { state.deleteAllThumbnails(); }, false, false, true},
        // Compared when its turn comes: by then the folder in use is the target, not the default.
        {"move back",
         [](AppState& state, const std::string&) { state.moveThumbnails(state.defaultThumbnailsFolder()); }, false,
         true, false},
        {"move to the same target again",
         [](AppState& state, const std::string& target) { state.moveThumbnails(target); }, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        m_thumbs.forgetRuns();
        // holdJob doesn't reset this flag, and the previous case's release() left it true, so the
        // job would not be held.
        m_thumbs.released = false;
        const int64_t a = connectedDrive(volume("A", "Photos"));
        // The case's name is part of the folder, as in "elsewhere-delete-all", so no case finds
        // files of an earlier one at its target.
        const std::string target =
            m_dir.filePath(QStringLiteral("elsewhere-%1").arg(QString::fromLatin1(c.what).replace(' ', '-'))).toStdString();
        AppState& state = start();
        EXPECT_EQ(state.defaultThumbnailsFolder(), thumbsFolder());
        holdJob(a);
        state.moveThumbnails(target);
        c.askMeanwhile(state, target);
        settle();
        release();
        // For "move back" the files lie at the end just as they did at the beginning. The saved
        // location tells the two apart: it appears when the first move is done, and from then on
        // the store is at the target until it comes back.
        ASSERT_TRUE(waitUntil([&] {
            return state.tasks().runningBodies() == 0 && !state.hasThumbnailTask(a) && m_access.savedLocations.size() >= 1
                && fileExists(target + "/A.thumbs") == c.storeAtTarget
                && fileExists(thumbsFolder() + "/A.thumbs") == c.storeAtDefault;
        }));
        settle();
        EXPECT_EQ(fileExists(target + "/A.thumbs"), c.storeAtTarget);
        EXPECT_EQ(fileExists(thumbsFolder() + "/A.thumbs"), c.storeAtDefault);
        EXPECT_EQ(m_settings->contains(QStringLiteral("thumbsLocation")), c.locationKept);
        EXPECT_EQ(state.errorMessage(), std::nullopt);
        // Ends this case's state before the next startOver(). The saved locations are cleared
        // after it because the wait above counts them from zero.
        EXPECT_TRUE(endCoordinator(m_state));
        m_access.savedLocations.clear();
    }
}

TEST_F(ThumbnailFilesTest, AFailedMoveKeepsTheLocationAndSaysWhy)
{
    connectedDrive(volume("A", "Photos"));
    // A regular file stands where the target's parent folder should be, so the folder
    // "plain-file/sub" can't be made.
    writeFile(m_dir.filePath(QStringLiteral("plain-file")).toStdString(), "x");
    AppState& state = start();
    const int64_t before = state.thumbsVersion();
    state.moveThumbnails(m_dir.filePath(QStringLiteral("plain-file/sub")).toStdString());
    // A failed move raises the version too, which makes it usable as the sign that the attempt is
    // over.
    ASSERT_TRUE(waitUntil([&] { return state.thumbsVersion() > before; }));
    ASSERT_TRUE(state.errorMessage());
    EXPECT_TRUE(state.errorMessage()->startsWith(QStringLiteral("The thumbnails couldn't be moved: ")));
    // The text must go on after the prefix, but the reason itself comes from elsewhere and is not
    // pinned down.
    EXPECT_GT(state.errorMessage()->size(), QStringLiteral("The thumbnails couldn't be moved: ").size());
    EXPECT_FALSE(m_settings->contains(QStringLiteral("thumbsLocation")));
    EXPECT_TRUE(m_access.savedLocations.empty());
    EXPECT_TRUE(fileExists(thumbsFolder() + "/A.thumbs"));
}

} // namespace

namespace {

TEST_F(ThumbnailFilesTest, AMoveToAnotherFileSystemCopiesThenRemovesTheSource)
{
    // On Linux /dev/shm is usually a file system in memory, apart from the one that holds the
    // test's folder.
    QTemporaryDir other(QStringLiteral("/dev/shm/cairnkeeper-XXXXXX"));
    struct stat here {
    }, there{};
    // With equal device numbers a plain rename would do and the copy would not be tested. Across
    // file systems rename fails, so the bytes have to be copied and the source removed.
    if (!other.isValid() || ::stat(m_dir.path().toLocal8Bit().constData(), &here) != 0 ||
        ::stat(other.path().toLocal8Bit().constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    connectedDrive(volume("A", "Photos"));
    QFile source(QString::fromStdString(thumbsFolder() + "/A.thumbs"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    source.close();
    // Keeps a job from writing to the store before or after the move, so its bytes can be compared
    // with those read above.
    m_settings->setValue(QStringLiteral("thumbsEnabled"), false);
    AppState& state = start();
    const std::string target = other.filePath(QStringLiteral("Thumbs")).toStdString();
    state.moveThumbnails(target);
    ASSERT_TRUE(waitUntil([&] { return m_access.savedLocations.size() == 1; }));
    EXPECT_EQ(state.errorMessage(), std::nullopt);
    EXPECT_FALSE(fileExists(thumbsFolder() + "/A.thumbs"));
    QFile moved(QString::fromStdString(target + "/A.thumbs"));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), bytes);
}

} // namespace

namespace {

// Covers reading thumbnails back as images: the probe of the cache, the requests that load from
// the store, and answers that arrive after a deletion or after their view is gone.
class ThumbnailImagesTest : public ThumbnailsTest {
protected:
    // Stores a thumbnail of the given size for `path` in the drive's store.
    void storeImage(const std::string& uuid, const std::string& path, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // Really encoded, so a request has to decode the stored bytes and the image's size can be
        // compared at the end.
        const std::optional<QByteArray> heic = HeicCodec::encode(image);
        ASSERT_TRUE(heic);
        ThumbnailStore store(thumbsFolder() + "/" + ThumbnailLibrary::storeFileName(uuid));
        MediaFile file;
        file.path = path;
        file.name = path;
        store.insert({{file, 256, *heic}});
    }
    // The count is needed because an empty last means both "not answered yet" and "answered
    // without an image".
    struct Answers {
        int count = 0;
        std::optional<QImage> last;
    };
    AppState::ThumbnailAnswer recordInto(Answers& answers)
    {
        // Holds a reference, so the Answers must outlive the request.
        return [&answers](std::optional<QImage> image) {
            ++answers.count;
            answers.last = std::move(image);
        };
    }
};

TEST_F(ThumbnailImagesTest, ARequestReadsOnceAndAnswersEveryViewThenTheCacheHasIt)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    storeImage("A", "DCIM/a.jpg", QSize(64, 48));
    AppState& state = start();
    const Drive drive = *state.drive(id);
    // The thumbnail is in the store but not yet in the cache. The probe reports it as absent and
    // loads nothing itself.
    EXPECT_EQ(state.thumbnailImage(drive, "DCIM/a.jpg"), std::nullopt);

    QObject first, second;
    Answers a, b, missing;
    // Two views ask for the same path and each gets its own answer. The path without a thumbnail
    // is answered as well, with nullopt, so a view is not left waiting.
    state.requestThumbnail(drive, "DCIM/a.jpg", &first, recordInto(a));
    state.requestThumbnail(drive, "DCIM/a.jpg", &second, recordInto(b));
    state.requestThumbnail(drive, "DCIM/none.jpg", &first, recordInto(missing));
    ASSERT_TRUE(waitUntil([&] { return a.count == 1 && b.count == 1 && missing.count == 1; }));
    ASSERT_TRUE(a.last);
    EXPECT_EQ(a.last->size(), QSize(64, 48));
    ASSERT_TRUE(b.last);
    EXPECT_EQ(missing.last, std::nullopt);
    ASSERT_TRUE(state.thumbnailImage(drive, "DCIM/a.jpg"));
    EXPECT_EQ(state.thumbnailImage(drive, "DCIM/a.jpg")->size(), QSize(64, 48));
    // One entry after three requests: the shared path is kept once, and the missing one is not
    // cached.
    EXPECT_EQ(state.thumbnailImageCache().count(), 1);

    // A job's end empties the cache.
    state.startThumbnails(id);
    ASSERT_TRUE(ended(id));
    EXPECT_EQ(state.thumbnailImage(drive, "DCIM/a.jpg"), std::nullopt);
}

TEST_F(ThumbnailImagesTest, TheCacheProbeReturnsAtOnceWhileAJobHoldsTheStoreLock)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    storeImage("A", "a.jpg", QSize(32, 32));
    AppState& state = start();
    const std::shared_ptr<ThumbnailStore> store = state.thumbnailLibrary().store("A", false);
    ASSERT_TRUE(store);
    // Held to the end of the test, as a job does while it writes a batch. The probe has to give
    // its answer without waiting for this lock.
    const ThumbnailStore::Guard held = store->lock();
    EXPECT_EQ(state.thumbnailImage(*state.drive(id), "a.jpg"), std::nullopt);
}

TEST_F(ThumbnailImagesTest, AnAnswerReadBeforeDeleteAllIsDropped)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    storeImage("A", "a.jpg", QSize(32, 32));
    AppState& state = start();
    const Drive drive = *state.drive(id);
    const std::shared_ptr<ThumbnailStore> store = state.thumbnailLibrary().store("A", false);
    ASSERT_TRUE(store);
    Answers answers;
    QObject view;
    {
        // The read waits for the store, as behind a job's batch write.
        const ThumbnailStore::Guard held = store->lock();
        // The order matters: the read is asked for while the store is locked, the deletion is
        // completed meanwhile, and leaving the block then lets the read go on. Its result belongs
        // to a store that was deleted.
        state.requestThumbnail(drive, "a.jpg", &view, recordInto(answers));
        const int64_t before = state.thumbsVersion();
        state.deleteAllThumbnails();
        ASSERT_TRUE(waitUntil([&] { return state.thumbsVersion() > before; }));
    }
    ASSERT_TRUE(waitUntil([&] { return answers.count == 1; }));
    // The view still gets an answer, but without the image, and nothing enters the cache.
    // Otherwise a deleted thumbnail would be shown again.
    EXPECT_EQ(answers.last, std::nullopt);
    EXPECT_EQ(state.thumbnailImageCache().count(), 0);
    EXPECT_EQ(state.thumbnailImage(drive, "a.jpg"), std::nullopt);
}

TEST_F(ThumbnailImagesTest, AViewGoneBeforeTheAnswerHearsNothing)
{
    const int64_t id = connectedDrive(volume("A", "Photos"));
    storeImage("A", "a.jpg", QSize(32, 32));
    AppState& state = start();
    const std::shared_ptr<ThumbnailStore> store = state.thumbnailLibrary().store("A", false);
    Answers gone, stays;
    QObject view;
    {
        const ThumbnailStore::Guard held = store->lock();
        auto* cell = new QObject;
        state.requestThumbnail(*state.drive(id), "a.jpg", cell, recordInto(gone));
        // Deleted while the lock holds the read back, so the answer is bound to come after the
        // view is gone.
        delete cell;
        // Asks for the same path, to show that the lost view doesn't take the answer from one that
        // still waits.
        state.requestThumbnail(*state.drive(id), "a.jpg", &view, recordInto(stays));
    }
    ASSERT_TRUE(waitUntil([&] { return stays.count == 1; }));
    // Gives a wrong answer to the deleted view time to arrive before its count is checked.
    settle();
    EXPECT_EQ(gone.count, 0);
    EXPECT_TRUE(stays.last);
}

TEST(ThumbnailImageCacheTest, ShedsTheLeastRecentlyUsedByCountAndByBytes)
{
    QImage tiny(4, 4, QImage::Format_RGB32);
    ThumbnailImageCache counted;
    // The bound is inclusive, so this inserts one more than the limit. The oldest, "0", has to go
    // and "1" becomes the oldest left.
    for (int i = 0; i <= ThumbnailImageCache::countLimit; ++i)
        counted.insert(QString::number(i), tiny, counted.generation());
    EXPECT_EQ(counted.count(), ThumbnailImageCache::countLimit);
    EXPECT_FALSE(counted.find(QStringLiteral("0")));
    EXPECT_TRUE(counted.find(QStringLiteral("1")));

    // A 4 by 4 image at 4 bytes a pixel takes 64 bytes, so the budget is 192 bytes and holds three
    // of them. The count limit plays no part here.
    ThumbnailImageCache budgeted(3 * tiny.sizeInBytes());
    for (const char* key : {"a", "b", "c"})
        budgeted.insert(QString::fromLatin1(key), tiny, 0);
    // Finding counts as a use: the order from oldest becomes b, c, a. Adding "d" would make 256
    // bytes, so "b" is shed and "a" stays.
    EXPECT_TRUE(budgeted.find(QStringLiteral("a")));
    budgeted.insert(QStringLiteral("d"), tiny, 0);
    EXPECT_EQ(budgeted.count(), 3);
    EXPECT_TRUE(budgeted.find(QStringLiteral("a")));
    EXPECT_FALSE(budgeted.find(QStringLiteral("b")));
    EXPECT_EQ(budgeted.bytes(), 3 * tiny.sizeInBytes());

    // A load begun before an emptying stores nothing.
    const uint64_t before = budgeted.generation();
    // Clearing changes the generation, so an insert carrying the earlier value is refused and
    // returns false.
    budgeted.clear();
    EXPECT_FALSE(budgeted.insert(QStringLiteral("e"), tiny, before));
    EXPECT_EQ(budgeted.count(), 0);
}

} // namespace

namespace {

TEST_F(ThumbnailFilesTest, UnusedStoresAreOfferedOnceAndArchivedOnesNever)
{
    // Archived drives whose keys need care: a "/" (its file has "_") and bytes that are not UTF-8.
    connectedDrive(volume("A/1", "Photos"));
    // Split in two because "B" is a hex digit: written together, it would be read as part of the
    // \xfe escape.
    connectedDrive(volume("\xff\xfe"
                          "B",
                          "Films"));
    // The two unused stores hold 1500 and 500 bytes, which gives the offer of 2 files and 2000
    // bytes below. The journal is not counted in it but is deleted with its store.
    writeFile(thumbsFolder() + "/Gone.thumbs", QByteArray(1500, 'x'));
    writeFile(thumbsFolder() + "/Gone.thumbs-journal");
    // Close to the archived "A_1" in name but belonging to no archived drive, so it has to be
    // offered.
    writeFile(thumbsFolder() + "/A_2.thumbs", QByteArray(500, 'x'));
    // The archived drives' stores are there before start(), so their survival below means
    // something.
    ASSERT_TRUE(fileExists(thumbsFolder() + "/A_1.thumbs"));
    ASSERT_TRUE(fileExists(thumbsFolder() +
                           "/\xff\xfe"
                           "B.thumbs"));
    m_prompts.deleteUnused = true;
    AppState& state = start();
    state.deleteUnusedThumbnails();
    ASSERT_TRUE(waitUntil([&] { return !fileExists(thumbsFolder() + "/Gone.thumbs"); }));
    // The first store gone means the deleting has begun, not that it has ended.
    ASSERT_TRUE(waitUntil([&] { return state.tasks().runningBodies() == 0; }));
    EXPECT_EQ(m_prompts.unusedAsked, (std::vector<std::pair<int, int64_t>>{{2, 2000}}));
    EXPECT_FALSE(fileExists(thumbsFolder() + "/A_2.thumbs"));
    EXPECT_FALSE(fileExists(thumbsFolder() + "/Gone.thumbs-journal"));
    EXPECT_TRUE(fileExists(thumbsFolder() + "/A_1.thumbs"));
    EXPECT_TRUE(fileExists(thumbsFolder() +
                           "/\xff\xfe"
                           "B.thumbs"));

    writeFile(thumbsFolder() + "/Later.thumbs");
    state.deleteUnusedThumbnails();
    ASSERT_TRUE(waitUntil([&] { return state.tasks().runningBodies() == 0; }));
    settle();
    // Still the one question from before: the new unused store is neither offered nor deleted in
    // the same run.
    EXPECT_EQ(m_prompts.unusedAsked.size(), 1u);
    EXPECT_TRUE(fileExists(thumbsFolder() + "/Later.thumbs"));
}

TEST_F(ThumbnailFilesTest, KeepLeavesUnusedStoresAndNothingUnusedAsksNothing)
{
    connectedDrive(volume("A", "Photos"));
    AppState& state = start();
    state.deleteUnusedThumbnails();
    ASSERT_TRUE(waitUntil([&] { return state.tasks().runningBodies() == 0; }));
    settle();
    EXPECT_TRUE(m_prompts.unusedAsked.empty());

    // A fresh state, since the offer is made once per run. The mounted list is cleared so that
    // drive "A" is not in it twice.
    startOver();
    m_watcher.mountedAtStart.clear();
    connectedDrive(volume("A", "Photos"));
    writeFile(thumbsFolder() + "/Gone.thumbs");
    AppState& again = start();
    again.deleteUnusedThumbnails();
    // Waiting for the question comes first, because running bodies could also be zero before the
    // search for unused stores has reported. The prompt is left at its default answer here, which
    // keeps the files.
    ASSERT_TRUE(waitUntil([&] { return m_prompts.unusedAsked.size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return again.tasks().runningBodies() == 0; }));
    settle();
    EXPECT_TRUE(fileExists(thumbsFolder() + "/Gone.thumbs"));
}

} // namespace

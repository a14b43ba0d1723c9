/*
 * Drives AppState, which coordinates the application, against a real catalog and test doubles for
 * the volume watcher, scheduler, scanner, thumbnails and prompts. A test first fills the catalog,
 * the settings and m_watcher.mountedAtStart, because start() reads them. It then sends mounts and
 * unmounts through the watcher and releases delayed work with m_scheduler.fireAfter, so no timer
 * is waited for. Scans, thumbnails and clean-up still run in the background, so their effects are
 * awaited with waitUntil or settle, and a double's hold flag keeps a job running while the test
 * looks at it.
 */
#include "core/AppState.h"
#include "core/TaskBoard.h"
#include "platform/MimeTypeRegistry.h"

#include "support/CoordinatorHarness.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <limits>
#include <semaphore>
#include <thread>

namespace {

class AppStateTest : public CoordinatorFixture {
protected:
    // A drive of the archive, scanned `scannedAgo` seconds before the fake clock's now.
    int64_t addDrive(const MountedVolume& v, std::optional<double> scannedAgo)
    {
        const int64_t id = m_db->addDrive(v, std::nullopt, std::nullopt);
        // The time is set relative to the fake clock, so an age of 86400 seconds is exact however
        // long the test takes. Without a value the column is left alone, and the drive counts as
        // never scanned.
        if (scannedAgo) {
            m_db->sync([&] {
                m_db->connection().run("UPDATE drives SET last_scan_at=? WHERE id=?",
                                       {m_clock.current.secondsSince1970 - *scannedAgo, id});
            });
        }
        return id;
    }
};

TEST_F(AppStateTest, StartUpLoadsTheArchiveAndReportsMountedDrivesAsConnectedWithoutANotice)
{
    const MountedVolume known = volume("K", "Known");
    const MountedVolume stranger = volume("S", "Stranger");
    const int64_t id = addDrive(known, 10);
    m_db->createGroup("Work");
    m_db->ignoreVolume(volume("I", "Ignored"));
    markScanned(id);
    // Bought three years ago: the age check reminds of it.
    m_db->setPurchaseDate(id, Date{m_clock.current.secondsSince1970 - 3 * 366 * 86400.0});
    // Both volumes are present before the application starts. The unknown one must not raise a
    // notice, unlike a volume plugged in later.
    m_watcher.mountedAtStart = {known, stranger};

    AppState& state = start();
    EXPECT_TRUE(m_watcher.started);
    EXPECT_EQ(m_access.restored, 1);
    ASSERT_EQ(state.drives().size(), 1u);
    EXPECT_TRUE(state.isConnected(state.drives()[0]));
    EXPECT_EQ(state.groups().size(), 1u);
    EXPECT_EQ(state.ignored(), std::set<std::string>{"I"});
    EXPECT_EQ(state.mounted().size(), 2u);
    EXPECT_TRUE(m_prompts.notices.empty());
    EXPECT_TRUE(state.promptQueue().empty());
    EXPECT_EQ(state.selection(), SidebarItem::overview());
    // Nothing is stored for the main section here, so these are the defaults; the index is what
    // parseMainGroupIndex gives for an absent value.
    EXPECT_EQ(state.mainGroupName(), QStringLiteral("MAIN"));
    EXPECT_EQ(state.mainGroupIndex(), std::numeric_limits<int64_t>::max());
    // Two volumes are mounted but only the stranger is listed, since the other already belongs to
    // a drive of the archive.
    EXPECT_EQ(state.visibleUnarchivedVolumes().size(), 1u);

    // Thumbnails of the known drive start 2 s later; the age check after 3 s and then hourly.
    EXPECT_TRUE(m_prompts.reminders.empty());
    EXPECT_FALSE(state.hasThumbnailTask(id));
    // Releases the thumbnail start. The job must not exist before this, as start() only schedules
    // it.
    m_scheduler.fireAfter(2000);
    EXPECT_TRUE(state.hasThumbnailTask(id));
    EXPECT_TRUE(thumbnailJobRan(id));
    m_scheduler.fireAfter(3000);
    ASSERT_EQ(m_prompts.reminders.size(), 1u);
    // The purchase lies 3 × 366 = 1098 days back, a little over three years. The highest milestone
    // reached is therefore 2.
    EXPECT_EQ(m_prompts.reminders[0].milestone, 2);
    // Exactly one repeating call of an hour: a second registration would run each check twice.
    const auto hourly = std::count_if(m_scheduler.calls.begin(), m_scheduler.calls.end(),
                                      [](const auto& c) { return c.repeating && c.milliseconds == 3600 * 1000; });
    EXPECT_EQ(hourly, 1);
}

TEST_F(AppStateTest, StartUpRemovesStaleRowsInTheBackground)
{
    const int64_t id = addDrive(volume("K", "Known"), 10);
    // Plants one row under snapshot 3, which is not the drive's current number, and one mark for a
    // drive 77 that does not exist.
    m_db->sync([&] {
        m_db->connection().run("INSERT INTO entries(drive_id, snapshot, name, is_dir) VALUES(?, 3, 'old', 0)", {id});
        m_db->connection().run("INSERT INTO pending_deletes(drive_id) VALUES(77)");
    });
    start();
    // Adds both counts, so a single 0 shows that the stale row and the mark are both gone. It
    // reads through sync because the clean-up may be using the same connection at that moment.
    const auto rowsLeft = [&] {
        return m_db->sync([&] {
            return *m_db->connection().scalar("SELECT COUNT(*) FROM entries") +
                   *m_db->connection().scalar("SELECT COUNT(*) FROM pending_deletes");
        });
    };
    // start() does not wait for the clean-up, so its result has to be awaited.
    EXPECT_TRUE(waitUntil([&] { return rowsLeft() == 0; }));
}

// The application makes the type registry at its start on the coordinator's board, not on the
// main thread; the registry made there answers as one that reads the database for every name.
TEST_F(AppStateTest, TypesWarmedUpInTheBackgroundGiveTheDatabasesAnswers)
{
    AppState& state = start();
    // The key under which warmUpTypes puts its task on the board. The two must agree, or the check
    // right after the call finds no task running.
    constexpr int64_t typesKey = -2;
    EXPECT_FALSE(state.tasks().isRunning(TaskKind::cleanup, typesKey));
    state.warmUpTypes();
    // Its end comes back through the event loop, so it is still the board's task here.
    EXPECT_TRUE(state.tasks().isRunning(TaskKind::cleanup, typesKey));
    // Waiting lets the event loop run, and that delivers the end of the task. Only then is the
    // shared registry looked at.
    ASSERT_TRUE(waitUntil([&] { return !state.tasks().isRunning(TaskKind::cleanup, typesKey); }));

    const TypeRegistry& warmed = TypeRegistry::shared();
    // The reference for the comparison: it has caching switched off. As no expected type is
    // written out, the test holds whatever MIME database the machine has.
    const MimeTypeRegistry uncached(MimeTypeRegistry::Caching::off);
    for (const char* name : {"IMG_0001.JPG", "clip.MTS", "00001.ts", "backup.tar.gz", "Makefile", "IMG_2017.CR2",
                             "frame.3fr", "notes", "Report.DOCX", "song.flac", "disk.iso", ".hidden"}) {
        SCOPED_TRACE(name);
        const std::optional<std::string> type = warmed.identifierForFileName(name);
        EXPECT_EQ(type, uncached.identifierForFileName(name));
        // Both registries found no type for this name, so there is nothing further to compare.
        if (!type)
            continue;
        EXPECT_EQ(warmed.description(*type), uncached.description(*type));
        for (const TypeRegistry::BaseType base : {TypeRegistry::BaseType::image, TypeRegistry::BaseType::movie,
                                                  TypeRegistry::BaseType::archive, TypeRegistry::BaseType::text})
            EXPECT_EQ(warmed.conformsTo(*type, base), uncached.conformsTo(*type, base));
        EXPECT_EQ(warmed.isRawImage(*type), uncached.isRawImage(*type));
    }
}

TEST_F(AppStateTest, TheMainSectionComesFromTheCatalog)
{
    // Both values are stored as text before start() reads them; the index has to come out as the
    // number 2.
    m_db->setMetaValue("mainGroupName", "");
    m_db->setMetaValue("mainGroupIndex", "2");
    AppState& state = start();
    EXPECT_EQ(state.mainGroupName(), QString());
    EXPECT_EQ(state.mainGroupIndex(), 2);
}

TEST(AppStateParsing, MainGroupIndexAcceptsOnlyASignAndDigitsInRange)
{
    constexpr int64_t last = std::numeric_limits<int64_t>::max();
    // The whole string must be an optional sign and digits; a space, a letter or a point anywhere
    // makes it invalid. Numbers outside the 64-bit range are not clamped to the nearer end: one
    // below the minimum gives the maximum, like any other invalid value.
    const std::pair<std::optional<std::string>, int64_t> cases[] = {
        {"2", 2},
        {"-1", -1},
        {"+3", 3},
        {"0", 0},
        {"007", 7},
        {"9223372036854775807", last},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", last},
        {"-9223372036854775809", last},
        {" 2", last},
        {"2a", last},
        {"", last},
        {"+", last},
        {"-", last},
        {"1.5", last},
        {std::nullopt, last},
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(AppState::parseMainGroupIndex(stored), expected) << stored.value_or("(absent)");
}

// One mount and the single reaction expected to it. The flags describe the volume, the policy and
// askOnConnect go into the settings as text, and what labels the case in a failure.
struct MountCase {
    const char* what;
    // Whether the volume belongs to a drive of the archive. Only then do scannedAgo and the policy
    // matter.
    bool known;
    std::optional<double> scannedAgo; // for a known drive; none = never scanned
    const char* policy;
    // True if the volume is there when the application starts, false if it is plugged in
    // afterwards. It decides between cases that are otherwise alike, such as the two for
    // everyConnect.
    bool initial;
    bool timeMachine;
    bool diskImage;
    bool ignored;
    const char* askOnConnect; // nullptr: absent
    const char* expected;     // the operation asked for, or "" for none
};

TEST_F(AppStateTest, MountsOfKnownAndUnknownVolumes)
{
    // A period is over as soon as its full length has passed: 86400 seconds are due under daily,
    // 86399.5 are not. A week is 7 × 86400 = 604800 and a month 30 × 86400 = 2592000. A known
    // drive with no scan due gets its thumbnails instead; an unknown volume gets a prompt or
    // nothing.
    const MountCase cases[] = {
        {"manual never rescans", true, 10, "manual", false, false, false, false, nullptr, "thumbnails"},
        {"never scanned is due under once", true, std::nullopt, "once", true, false, false, false, nullptr, "scan"},
        {"never scanned is not due under manual", true, std::nullopt, "manual", false, false, false, false, nullptr,
         "thumbnails"},
        {"everyConnect ignores drives mounted at launch", true, 10, "everyConnect", true, false, false, false, nullptr,
         "thumbnails"},
        {"everyConnect rescans a plugged drive", true, 10, "everyConnect", false, false, false, false, nullptr, "scan"},
        {"daily, not yet a day", true, 86399.5, "daily", false, false, false, false, nullptr, "thumbnails"},
        {"daily, a day", true, 86400, "daily", true, false, false, false, nullptr, "scan"},
        {"weekly, a week", true, 604800, "weekly", false, false, false, false, nullptr, "scan"},
        {"weekly, six days", true, 6 * 86400, "weekly", false, false, false, false, nullptr, "thumbnails"},
        {"monthly, thirty days", true, 2592000, "monthly", false, false, false, false, nullptr, "scan"},
        {"Time Machine is never rescanned", true, std::nullopt, "everyConnect", false, true, false, false, nullptr,
         "thumbnails"},
        {"unknown volume plugged in is offered", false, {}, "manual", false, false, false, false, nullptr, "prompt"},
        {"unknown volume at launch is not", false, {}, "manual", true, false, false, false, nullptr, ""},
        {"disk image is not", false, {}, "manual", false, false, true, false, nullptr, ""},
        {"ignored volume is not", false, {}, "manual", false, false, false, true, nullptr, ""},
        {"askOnConnect off", false, {}, "manual", false, false, false, false, "false", ""},
        {"askOnConnect not a boolean", false, {}, "manual", false, false, false, false, "NO", "prompt"},
    };
    for (const MountCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new, empty catalog and new settings.
        startOver();
        // The doubles keep their records from one case to the next. A notice or scheduled call
        // left over would be counted for the wrong case.
        m_prompts.notices.clear();
        m_watcher.volumes.clear();
        m_thumbs.forgetRuns();
        m_scheduler.calls.clear();
        m_settings->setValue(QStringLiteral("rescanPolicy"), QString::fromLatin1(c.policy));
        // A null pointer leaves the setting absent, which is not the same as storing a value. Of
        // the values used here only "false" turns the question off; "NO" is not taken as a boolean
        // and leaves it on.
        if (c.askOnConnect)
            m_settings->setValue(QStringLiteral("askOnConnect"), QString::fromLatin1(c.askOnConnect));
        MountedVolume v = volume("V", "Vol");
        v.isTimeMachine = c.timeMachine;
        v.isDiskImage = c.diskImage;
        // Stays 0 for an unknown volume, which has no drive row to refer to.
        int64_t id = 0;
        if (c.known) {
            id = addDrive(v, c.scannedAgo);
            markScanned(id);
        }
        if (c.ignored)
            m_db->ignoreVolume(v);
        // mountedAtStart has to be filled before start(), while a later mount is sent after it;
        // that order is all that separates the two kinds of case.
        if (c.initial)
            m_watcher.mountedAtStart = {v};
        else
            m_watcher.mountedAtStart.clear();
        // Held, so a policy scan is still seen running below.
        m_scanner.hold = true;
        AppState& state = start();
        if (!c.initial)
            m_watcher.mount(v);
        // Lets the events of the mount be handled first, so that the thumbnail start is already
        // scheduled when its two seconds are released.
        settle();
        m_scheduler.fireAfter(2000);

        // The volume counts as mounted in each case, even when it is ignored or nothing is offered
        // for it.
        EXPECT_TRUE(state.mounted().contains("V"));
        const std::string expected = c.expected;
        // Where thumbnails are expected, this asks whether the job ran. In the other cases it asks
        // whether there is none, so a job started by mistake turns the value true and fails the
        // check below.
        const bool thumbnails = expected == "thumbnails" ? thumbnailJobRan(id) : !noThumbnailJob(id);
        // The id of an unknown volume is 0, so c.known keeps that placeholder from counting as a
        // scan.
        EXPECT_EQ(state.scans().contains(id) && c.known, expected == "scan");
        EXPECT_EQ(thumbnails, expected == "thumbnails");
        EXPECT_EQ(m_prompts.notices.size(), expected == "prompt" ? 1u : 0u);
        if (expected == "scan") {
            // The scan appears in the state before the scanner has recorded its run, so wait for
            // the record before reading its root.
            ASSERT_TRUE(waitUntil([&] { return !m_scanner.runsSoFar().empty(); }));
            EXPECT_EQ(m_scanner.runsSoFar()[0].root, "/media/user/Vol");
        }
    }
}

TEST_F(AppStateTest, AMountRefreshesTheKnownDrive)
{
    MountedVolume v = volume("K", "Old name");
    addDrive(v, 10);
    AppState& state = start();
    // The identifier is still K, so this is the same drive under another name. With nothing
    // available on it, the used space becomes its whole capacity, 1000.
    v.name = "New name";
    v.available = 0;
    m_watcher.mount(v);
    EXPECT_EQ(state.drives().at(0).name, "New name");
    EXPECT_EQ(state.drives().at(0).used, 1000);
}

TEST_F(AppStateTest, ADriveWhoseRootCannotBeReadIsConnectedAndSaysWhy)
{
    MountedVolume v = volume("K", "Photos");
    const int64_t id = addDrive(v, 10);
    markScanned(id);
    // A policy that would rescan it at once.
    m_settings->setValue(QStringLiteral("rescanPolicy"), QStringLiteral("everyConnect"));
    AppState& state = start();
    // Set on the mounted volume, not in the catalog: the drive is known and plugged in, but its
    // root directory gives an I/O error.
    v.rootError = EIO;
    m_watcher.mount(v);
    EXPECT_TRUE(state.isConnected(*state.drive(id)));
    EXPECT_EQ(state.errorMessage(),
              QStringLiteral("\u2068Photos\u2069 is connected but can't be read (Input/output error). Its index was kept."));
    // Nothing that would only meet the same error is started.
    m_scheduler.fireAfter(2000);
    settle();
    // The everyConnect policy would have started a scan on this mount, and the thumbnail delay has
    // been released, so both stay away because of the error alone.
    EXPECT_TRUE(m_scanner.runsSoFar().empty());
    EXPECT_TRUE(noThumbnailJob(id));
}

TEST_F(AppStateTest, UnpluggingDuringAScanCancelsItAndKeepsThePreviousIndex)
{
    MountedVolume v = volume("K", "Photos");
    const int64_t id = addDrive(v, 10);
    // Gives the drive a name that differs from the volume's, so the message below shows which of
    // the two is used: the catalog's.
    m_db->updateDrive(id, "Archive", "", DriveKind::ssd);
    m_watcher.mountedAtStart = {v};
    // Keeps the scan from finishing, so that it is still running when the drive is unplugged.
    m_scanner.hold = true;
    AppState& state = start();
    state.startScan(id, false);
    ASSERT_TRUE(waitUntil([&] { return state.hasScanTask(id); }));
    // Created after the scan has started, so it counts only messages caused by the unplugging.
    QSignalSpy errors(&state, &AppState::errorMessageChanged);

    // The path ends in a slash here, and the volume must be found all the same.
    m_watcher.unmount("/media/user/Photos/");
    EXPECT_FALSE(state.mounted().contains("K"));
    EXPECT_EQ(m_access.stopped, std::vector<std::string>{"K"});
    EXPECT_FALSE(state.hasThumbnailTask(id));
    // The scan ends as cancelled: no outcome, and the disconnect is what the user is told.
    ASSERT_TRUE(waitUntil([&] { return !state.hasScanTask(id); }));
    EXPECT_EQ(state.errorMessage(),
              QStringLiteral("“\u2068Archive\u2069” was disconnected during the scan. The previous index was kept."));
    // One change only: the cancelled scan must not replace the disconnect message with one of its
    // own or add a second.
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(state.finishedTasks().empty());
    EXPECT_FALSE(state.scans().contains(id));
}

TEST_F(AppStateTest, UnpluggingWithoutAScanShowsNothingAndAnUnknownPathChangesNothing)
{
    MountedVolume v = volume("K", "Photos");
    const int64_t id = addDrive(v, 10);
    markScanned(id);
    m_watcher.mountedAtStart = {v};
    // Holds the thumbnail job open, so that the unmount below finds one to stop.
    m_thumbs.hold = true;
    AppState& state = start();
    state.startThumbnails(id);
    ASSERT_TRUE(thumbnailJobRan(id));
    // No volume is mounted at this path, so both the mounted list and the running job must stay as
    // they are.
    m_watcher.unmount("/media/user/Other");
    EXPECT_TRUE(state.mounted().contains("K"));
    EXPECT_TRUE(state.hasThumbnailTask(id));
    m_watcher.unmount("/media/user/Photos");
    EXPECT_FALSE(state.mounted().contains("K"));
    // The drive's thumbnail job is stopped with it.
    EXPECT_FALSE(state.hasThumbnailTask(id));
    // The task leaves the board at once, but the job notices the stop request on its own thread a
    // little later.
    EXPECT_TRUE(waitUntil([&] { return m_thumbs.sawStop(id); }));
    EXPECT_EQ(state.errorMessage(), std::nullopt);
}

TEST_F(AppStateTest, UnarchivedVolumesInFileManagerOrderWhateverTheLocale)
{
    // In the C locale, collation goes by bytes and would put "Disk 10" before "disk 2". The
    // expected order ignores case and compares digits as numbers, 2 before 10, so it can't come
    // from the locale.
    const char* locale = setlocale(LC_COLLATE, "C");
    (void)locale;
    m_watcher.mountedAtStart = {volume("1", "Disk 10"), volume("2", "disk 2"), volume("3", "Backup")};
    AppState& state = start();
    std::vector<std::string> names;
    for (const MountedVolume& v : state.unarchivedVolumes())
        names.push_back(v.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Backup", "disk 2", "Disk 10"}));
}

TEST_F(AppStateTest, SectionsAndSearchScope)
{
    const MountedVolume a = volume("A", "a"), b = volume("B", "b"), c = volume("C", "c");
    const int64_t ida = addDrive(a, 1), idb = addDrive(b, 1), idc = addDrive(c, 1);
    const int64_t group = m_db->createGroup("G");
    // Moves B out of the main section, which holds the drives without a group and is asked for
    // with std::nullopt.
    m_db->setGroup(idb, group);
    m_watcher.mountedAtStart = {c};
    AppState& state = start();

    const auto ids = [](const std::vector<Drive>& drives) {
        std::vector<int64_t> list;
        for (const Drive& d : drives)
            list.push_back(d.id);
        return list;
    };
    EXPECT_EQ(ids(state.drivesInSection(std::nullopt)), (std::vector<int64_t>{ida, idc}));
    EXPECT_EQ(ids(state.drivesInSection(group)), std::vector<int64_t>{idb});
    // C is the only mounted drive, so it moves ahead of A. The setting takes effect on the next
    // call, with no reload in between.
    m_settings->setValue(QStringLiteral("connectedFirst"), true);
    EXPECT_EQ(ids(state.drivesInSection(std::nullopt)), (std::vector<int64_t>{idc, ida}));

    // No id means that all drives are searched. A drive limits the search only while it is
    // selected and the search over all drives is off; turning that off again brings the limit
    // back.
    EXPECT_EQ(state.searchScopeDriveId(), std::nullopt);
    state.setSelection(SidebarItem::drive(ida));
    EXPECT_EQ(state.searchScopeDriveId(), ida);
    state.setSearchAllDrives(true);
    EXPECT_EQ(state.searchScopeDriveId(), std::nullopt);
    state.setSearchAllDrives(false);
    state.setSelection(SidebarItem::stats());
    EXPECT_EQ(state.searchScopeDriveId(), std::nullopt);
    EXPECT_EQ(state.drive(999), std::nullopt);
}

TEST_F(AppStateTest, EveryChangeIsAnnouncedAfterTheValueIsStored)
{
    AppState& state = start();
    QSignalSpy whole(&state, &AppState::changed);
    QString seen;
    // Reads the value from inside the signal. If the signal went out before the value was stored,
    // seen would hold the old text.
    QObject::connect(&state, &AppState::searchTextChanged, [&] { seen = state.searchText(); });
    state.setSearchText(QStringLiteral("holiday"));
    EXPECT_EQ(seen, QStringLiteral("holiday"));
    settle();
    // Counted after the event loop has run: one new search text leads to exactly one general
    // change signal.
    EXPECT_EQ(whole.count(), 1);
    state.startGroupEditor({1, 2});
    EXPECT_TRUE(state.groupEditorShown());
    EXPECT_EQ(state.groupEditorAssign(), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(state.groupEditorTarget(), std::nullopt);
}

TEST_F(AppStateTest, AFailedReloadKeepsTheListAndShowsTheError)
{
    addDrive(volume("A", "a"), 1);
    AppState& state = start();
    ASSERT_EQ(state.drives().size(), 1u);
    // Takes the table away so that the next query fails. The list read at the start must survive,
    // since an empty one would look as if the drives were gone.
    m_db->sync([&] { m_db->connection().exec("ALTER TABLE drives RENAME TO gone"); });
    state.reloadDrives();
    EXPECT_EQ(state.drives().size(), 1u);
    ASSERT_TRUE(state.errorMessage());
    // Only the beginning is compared, as more text may follow the database's own message.
    EXPECT_TRUE(state.errorMessage()->startsWith(QStringLiteral("Database error: no such table: drives")));
}

TEST_F(AppStateTest, AnUnmountTakesOnlyTheVolumeWhoseMountPointHasTheSameBytes)
{
    // Mount points need not be valid text; two that would decode alike are still two.
    MountedVolume a = volume("A", "a");
    a.url = "/media/u/\xff";
    MountedVolume b = volume("B", "b");
    // Neither byte is valid UTF-8, so as text both paths could end in the same replacement
    // character. A comparison after decoding would then take B away together with A.
    b.url = "/media/u/\xfe";
    m_watcher.mountedAtStart = {a, b};
    AppState& state = start();
    m_watcher.unmount("/media/u/\xff/");
    EXPECT_FALSE(state.mounted().contains("A"));
    EXPECT_TRUE(state.mounted().contains("B"));
}

TEST_F(AppStateTest, ReloadsDoNotWaitForAWriterHoldingTheCatalog)
{
    const int64_t id = addDrive(volume("A", "a"), 1);
    AppState& state = start();
    // Two signals fix the order: holding says that the update is made but not committed, letGo
    // allows the commit.
    std::binary_semaphore holding{0};
    std::binary_semaphore letGo{0};
    std::atomic<bool> writerDone{false};
    // A writer in the middle of a long transaction, as a large scan's last one is.
    std::thread writer([&] {
        m_db->sync([&] {
            m_db->transaction([&] {
                m_db->connection().run("UPDATE drives SET note='written' WHERE id=?", {id});
                holding.release();
                // Waits for a limited time only. If a reload did block on the writer, the writer
                // would finish by itself and the check of writerDone would fail, where otherwise
                // the test would hang.
                letGo.try_acquire_for(std::chrono::milliseconds(failureBoundMs));
            });
        });
        writerDone = true;
    });
    holding.acquire();
    state.reloadDrives();
    state.reloadGroups();
    // Answered while the writer still holds the catalog, with what was committed before it.
    EXPECT_FALSE(writerDone);
    ASSERT_EQ(state.drives().size(), 1u);
    // The update is still uncommitted, so the reload has to show the note as it was before.
    EXPECT_EQ(state.drives()[0].note, "");
    letGo.release();
    // After the join the transaction is committed, so the next reload must see the new note.
    writer.join();
    state.reloadDrives();
    EXPECT_EQ(state.drives()[0].note, "written");
}

} // namespace

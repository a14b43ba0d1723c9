/*
 * Plugs fake volumes into a running coordinator and answers its prompts, to pin how a volume
 * becomes an archived drive. Mounted volumes queue for a notice, one at a time, and an answer
 * brings up the next one that is still connected. Adding may first ask for details or a purchase
 * date, then stores the drive and starts its scan; ignoring stores the volume's UUID. Modal
 * questions are answered inside the call that asks them, so their answers have to be set before
 * it.
 */
#include "support/CoordinatorHarness.h"

namespace {

using Choice = UserPrompts::ConnectChoice;

class NewDrivesTest : public CoordinatorFixture {
protected:
    // The coordinator already runs when a test begins, so drives that a test writes straight to
    // m_db need reloadDrives() before the coordinator is asked about them.
    void SetUp() override { start(); }
    // Searches the coordinator's list, not the catalog, and returns a copy that stays valid when
    // the list is reloaded.
    std::optional<Drive> driveOf(const std::string& uuid) const
    {
        for (const Drive& d : m_state->drives())
            if (d.volumeUUID == uuid)
                return d;
        return std::nullopt;
    }
};

TEST_F(NewDrivesTest, NoticesComeOneAfterTheOther)
{
    m_watcher.mount(volume("A", "First"));
    m_watcher.mount(volume("B", "Second"));
    EXPECT_EQ(m_prompts.notices, std::vector<std::string>{"A"});
    m_prompts.answer(Choice::dismiss);
    EXPECT_EQ(m_prompts.notices, (std::vector<std::string>{"A", "B"}));
    m_prompts.answer(Choice::dismiss);
    EXPECT_TRUE(m_state->promptQueue().empty());
    EXPECT_TRUE(m_state->drives().empty());
}

TEST_F(NewDrivesTest, AVolumeUnpluggedBeforeItsTurnIsSkipped)
{
    m_watcher.mount(volume("A", "First"));
    m_watcher.mount(volume("B", "Second"));
    m_watcher.mount(volume("C", "Third"));
    // B leaves while A's notice is still open, so the queue goes from A straight to C.
    m_watcher.unmount("/media/user/Second");
    m_prompts.answer(Choice::dismiss);
    EXPECT_EQ(m_prompts.notices, (std::vector<std::string>{"A", "C"}));
}

TEST_F(NewDrivesTest, AnswersAfterUnplugging)
{
    m_watcher.mount(volume("A", "First"));
    m_watcher.unmount("/media/user/First");
    m_prompts.answer(Choice::add);
    EXPECT_TRUE(m_state->drives().empty());

    m_watcher.mount(volume("B", "Second"));
    m_watcher.unmount("/media/user/Second");
    // Adding needs the volume to be there, but ignoring needs only its UUID. The answer therefore
    // still counts after unplugging and reaches both the coordinator's set and the catalog.
    m_prompts.answer(Choice::ignore);
    EXPECT_EQ(m_state->ignored(), std::set<std::string>{"B"});
    EXPECT_EQ(m_db->ignoredVolumes(), std::vector<std::string>{"B"});
}

TEST_F(NewDrivesTest, AddingWithoutQuestionsTakesTheDetectedValuesAndScans)
{
    MountedVolume v = volume("A", "Backup");
    // With the detected kind removed, the ssd expected below has to come from something other than
    // that field.
    v.detectedKind.reset();
    m_watcher.mount(v);
    m_prompts.answer(Choice::add);
    EXPECT_TRUE(m_prompts.asked.empty());
    const std::optional<Drive> d = driveOf("A");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->kind, DriveKind::ssd);
    EXPECT_EQ(d->manufacturer, Manufacturer::seagate);
    EXPECT_EQ(d->iconStyle, IconStyle::seagate);
    EXPECT_EQ(d->purchasedAt, std::nullopt);
    EXPECT_TRUE(m_state->isStartingScan(d->id));
    // The scan is only starting when the answer returns; its run shows up later, so it has to be
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return !m_scanner.runsSoFar().empty(); }));
    EXPECT_EQ(m_scanner.runsSoFar()[0].root, "/media/user/Backup");
    EXPECT_EQ(m_scanner.runsSoFar()[0].name, "Backup");
}

TEST_F(NewDrivesTest, OnlyThePurchaseDateIsAskedWhenSoSet)
{
    m_settings->setValue(QStringLiteral("askPurchaseDate"), true);
    // True in the first field calls the adding off. False with no date, as further down, adds the
    // drive without one.
    m_prompts.purchase = {true, std::nullopt};
    m_state->addVolume(volume("A", "One"));
    EXPECT_EQ(m_prompts.asked, std::vector<std::string>{"purchase A"});
    EXPECT_FALSE(driveOf("A"));

    m_prompts.purchase = {false, std::nullopt};
    m_state->addVolume(volume("A", "One"));
    ASSERT_TRUE(driveOf("A"));
    EXPECT_EQ(driveOf("A")->purchasedAt, std::nullopt);
    // Without a purchase date there is no age to check, so nothing is scheduled.
    EXPECT_EQ(m_scheduler.pending(500), 0);

    // A date two years back: the age check follows half a second later.
    m_prompts.purchase = {false, Date{m_clock.current.secondsSince1970 - 3 * 365 * 86400.0}};
    m_state->addVolume(volume("B", "Two"));
    EXPECT_EQ(driveOf("B")->purchasedAt, m_prompts.purchase.date);
    EXPECT_EQ(m_scheduler.pending(500), 1);
    EXPECT_TRUE(m_prompts.reminders.empty());
    m_scheduler.fireAfter(500);
    ASSERT_EQ(m_prompts.reminders.size(), 1u);
    EXPECT_EQ(m_prompts.reminders[0].milestone, 2);
}

TEST_F(NewDrivesTest, DetailsAreAskedButNeverForADiskImage)
{
    m_settings->setValue(QStringLiteral("askDetailsOnConnect"), true);
    m_settings->setValue(QStringLiteral("askPurchaseDate"), true);
    MountedVolume image = volume("IMG", "Image");
    // Both questions are switched on, so the empty list of questions below is due to this flag
    // alone.
    image.isDiskImage = true;
    m_state->addVolume(image);
    EXPECT_TRUE(m_prompts.asked.empty());
    EXPECT_TRUE(driveOf("IMG"));

    // No details means the question was cancelled, and the volume is not added.
    m_prompts.details = std::nullopt;
    m_state->addVolume(volume("A", "One"));
    EXPECT_EQ(m_prompts.asked, std::vector<std::string>{"details A"});
    EXPECT_FALSE(driveOf("A"));

    m_prompts.details = DriveDetails{Manufacturer::lacie, DriveKind::ssd, IconStyle::rugged, Date{1'600'000'000}};
    m_state->addVolume(volume("A", "One"));
    const std::optional<Drive> d = driveOf("A");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->manufacturer, Manufacturer::lacie);
    EXPECT_EQ(d->kind, DriveKind::ssd);
    // The date comes from the details answer, although the separate purchase date question is
    // switched on too.
    EXPECT_EQ(d->purchasedAt, Date{1'600'000'000});
}

TEST_F(NewDrivesTest, AnIgnoredVolumeAddedLaterIsNoLongerIgnored)
{
    const MountedVolume v = volume("A", "One");
    m_state->ignoreVolume(v);
    EXPECT_TRUE(m_state->ignored().contains("A"));
    m_state->addVolume(v);
    EXPECT_FALSE(m_state->ignored().contains("A"));
    EXPECT_TRUE(m_db->ignoredVolumes().empty());
}

TEST_F(NewDrivesTest, AFailedInsertIsReportedAndNothingStarts)
{
    m_db->sync([&] {
        // RAISE(ABORT) makes SQLite fail the insert with this text, which then ends the message
        // shown to the user.
        m_db->connection().exec("CREATE TRIGGER refuse BEFORE INSERT ON drives BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    });
    m_state->addVolume(volume("A", "One"));
    // U+2068 and U+2069 isolate the name's writing direction, so a right-to-left name cannot
    // reorder the words around it.
    EXPECT_EQ(m_state->errorMessage(), QStringLiteral("Could not add “\u2068One\u2069”: Database error: disk full"));
    EXPECT_TRUE(m_state->scans().empty());
}

TEST_F(NewDrivesTest, TheAddDrivePanelTakesTheWholeVolume)
{
    m_watcher.volumes["/media/user/Photos"] = volume("P", "Photos");
    // A folder deep inside the volume is chosen. Access is stored for that very folder, while the
    // drive added is the volume that holds it.
    m_prompts.chosenFolder = "/media/user/Photos/DCIM/100CANON";
    m_state->addDriveFromPanel();
    settle();
    EXPECT_EQ(m_access.stored, std::vector<std::string>{"/media/user/Photos/DCIM/100CANON"});
    ASSERT_TRUE(driveOf("P"));

    // The label now differs from the volume name, which shows that the message below uses the
    // label.
    m_db->updateDrive(driveOf("P")->id, "Holiday", "", DriveKind::hdd);
    m_state->reloadDrives();
    m_prompts.chosenFolder = "/media/user/Photos";
    m_state->addDriveFromPanel();
    settle();
    EXPECT_EQ(m_state->errorMessage(), QStringLiteral("“\u2068Holiday\u2069” is already in your archive."));

    // No volume is registered for this folder, so it counts as no external drive and the message
    // names it by its last component.
    m_prompts.chosenFolder = "/home/user/Documents";
    m_state->addDriveFromPanel();
    settle();
    EXPECT_EQ(m_state->errorMessage(),
              QStringLiteral("“\u2068Documents\u2069” isn't an external drive. Choose a drive under \u2068%1\u2069.")
                  .arg(QString::fromStdString(m_prompts.panelStart)));

    const auto before = m_state->drives().size();
    m_prompts.chosenFolder.reset();
    m_state->addDriveFromPanel();
    settle();
    EXPECT_EQ(m_state->drives().size(), before);
}

TEST_F(NewDrivesTest, AskingAgainForIgnoredVolumesForgetsThemUnlessTheCatalogKeepsThem)
{
    m_state->ignoreVolume(volume("A", "First"));
    m_state->ignoreVolume(volume("B", "Second"));
    ASSERT_EQ(m_state->ignored(), (std::set<std::string>{"A", "B"}));
    m_db->sync([&] {
        m_db->connection().exec("CREATE TRIGGER refuse BEFORE DELETE ON ignored_volumes "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
    // Empties the coordinator's set but not the catalog. Both names can then return only if the
    // failed deletion makes the coordinator read the catalog again.
    m_state->setIgnored({});
    m_state->askAgainForIgnored();
    // What the catalog still holds stays ignored.
    EXPECT_EQ(m_state->ignored(), (std::set<std::string>{"A", "B"}));
    EXPECT_EQ(m_state->errorMessage(), QStringLiteral("Database error: refused"));

    m_db->sync([&] { m_db->connection().exec("DROP TRIGGER refuse"); });
    // Clears the first failure's message, so that the last check shows the second try set none.
    m_state->setErrorMessage(std::nullopt);
    m_state->askAgainForIgnored();
    EXPECT_TRUE(m_state->ignored().empty());
    EXPECT_TRUE(m_db->ignoredVolumes().empty());
    EXPECT_EQ(m_state->errorMessage(), std::nullopt);
}

TEST_F(NewDrivesTest, AMountDuringAnyModalQuestionWaitsForIt)
{
    const struct {
        const char* question;
        std::function<void(NewDrivesTest&)> ask;
    } cases[] = {
        {"details of a queued volume",
         [](NewDrivesTest& t) {
             t.m_settings->setValue(QStringLiteral("askDetailsOnConnect"), true);
             t.m_prompts.details = DriveDetails{std::nullopt, DriveKind::hdd, IconStyle::auto_, std::nullopt};
             t.m_watcher.mount(volume("A", "First"));
             t.m_prompts.answer(Choice::add);
         }},
        {"purchase date of a volume added from the overview",
         [](NewDrivesTest& t) {
             t.m_settings->setValue(QStringLiteral("askPurchaseDate"), true);
             t.m_prompts.purchase = {false, std::nullopt};
             t.m_state->addVolume(volume("A", "First"));
         }},
        {"the Add Drive panel",
         [](NewDrivesTest& t) {
             t.m_prompts.chosenFolder.reset();
             t.m_state->addDriveFromPanel();
         }},
        {"the Time Machine notice", [](NewDrivesTest& t) { t.m_prompts.timeMachineNotice(QStringLiteral("Backups")); }},
        {"the age reminder",
         [](NewDrivesTest& t) {
             // The purchase date set below lies 100'000'000 seconds back, about 1157 days and so a
             // little more than three years.
             const int64_t id = t.m_db->addDrive(volume("R", "Old"), std::nullopt, std::nullopt);
             // Three years old.
             t.m_db->setPurchaseDate(id, Date{t.m_clock.current.secondsSince1970 - 100'000'000});
             t.m_state->reloadDrives();
             t.m_state->checkDriveAges();
         }},
        {"the eject alert",
         [](NewDrivesTest& t) {
             const MountedVolume v = volume("E", "Leaving");
             // The drive is in the archive before its volume mounts, so the mount connects a known
             // drive, which can then be ejected.
             const int64_t id = t.m_db->addDrive(v, std::nullopt, std::nullopt);
             t.m_state->reloadDrives();
             t.m_watcher.mount(v);
             t.m_state->eject(*t.m_state->drive(id));
             t.m_ejector.answer(false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        startOver();
        start();
        m_prompts.notices.clear();
        m_watcher.volumes.clear();
        // Stays false if the hook is never run, so a case that asks no question fails instead of
        // passing unnoticed.
        bool heldBack = false;
        // The check is made inside the hook, while the question is open. After c.ask() returns,
        // B's notice may already be there, and it would be too late to tell whether it had waited.
        m_prompts.whileAsking = [&] {
            m_watcher.mount(volume("B", "Second"));
            // A notice now would sit unclickable under the question.
            heldBack = std::find(m_prompts.notices.begin(), m_prompts.notices.end(), "B") == m_prompts.notices.end();
            m_prompts.whileAsking = nullptr;
        };
        c.ask(*this);
        EXPECT_TRUE(heldBack);
        // Once the question has closed, B gets its notice.
        ASSERT_TRUE(waitUntil([&] { return std::find(m_prompts.notices.begin(), m_prompts.notices.end(), "B") != m_prompts.notices.end(); }));
        EXPECT_FALSE(m_prompts.isAsking());
        if (m_prompts.pending)
            m_prompts.answer(Choice::dismiss);
    }
}

} // namespace

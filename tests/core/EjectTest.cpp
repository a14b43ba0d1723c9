/*
 * Runs the coordinator's eject against fakes that hold each request until the test answers it. An
 * eject marks the drive as ejecting, stops its thumbnail job and sends the unmount request once
 * that job has ended or the wait limit has fired. A refusal opens an alert, and the scripted
 * choice gives up, tries again or forces. A test therefore prepares volumes, answers and holds
 * first, then ejects, then answers the request, and looks at the state between these steps.
 */
#include "catalog/IsolatedName.h"
#include "core/TaskBoard.h"
#include "support/CoordinatorHarness.h"

#include <QSignalSpy>

namespace {

using EjectChoice = UserPrompts::EjectChoice;

// connectedDrive comes before start(), because it only lists the volume for the start to find.
// ejectDrive and runningJob work on the running coordinator and come after it.
class EjectTest : public CoordinatorFixture {
protected:
    // An archived, scanned drive whose volume is connected at start; its label is its name in the
    // messages.
    int64_t connectedDrive(const std::string& uuid, const std::string& name, const std::string& label = "")
    {
        const MountedVolume v = volume(uuid, name);
        const int64_t id = m_db->addDrive(v, v.manufacturer, std::nullopt);
        // Without a label the messages name the drive by its volume name, so tests expect
        // "Photos"; with the label "Holiday" they expect that instead.
        if (!label.empty())
            m_db->updateDrive(id, label, "", DriveKind::hdd);
        markScanned(id);
        m_watcher.mountedAtStart.push_back(v);
        return id;
    }
    void ejectDrive(int64_t id) { m_state->eject(*m_state->drive(id)); }
    // Must equal the mount point that volume() gives, since eject requests and unmount notices are
    // matched by this path.
    static std::string at(const std::string& name) { return "/media/user/" + name; }
    static QString named(const char* name) { return isolatedName(std::string(name)); }
    // A thumbnail job of the drive that keeps running, stopped or not, until released.
    void runningJob(int64_t id)
    {
        m_thumbs.hold = true;
        // Without this the job would end at the stop request, and the eject would have nothing
        // left to wait for.
        m_thumbs.holdThroughStop = true;
        m_state->startThumbnails(id);
        // A fatal assertion in a helper returns from the helper only; the calling test goes on.
        ASSERT_TRUE(thumbnailJobRan(id));
    }
    void releaseJobs()
    {
        m_thumbs.released = true;
        // No running body means just that the job has returned. settle() then lets the coordinator
        // react to it, for example by sending the eject request that waited.
        ASSERT_TRUE(waitUntil([&] { return m_state->tasks().runningBodies() == 0; }));
        settle();
    }
};

// The ejecting mark ends with the ejector's answer, before any unmount notice; being connected
// depends on the watcher's notice.
TEST_F(EjectTest, AConnectedDriveIsUnmountedWithoutAWord)
{
    const int64_t id = connectedDrive("A", "Photos");
    AppState& state = start();
    ejectDrive(id);
    EXPECT_TRUE(state.isEjecting(id));
    EXPECT_EQ(m_ejector.waiting(), std::vector<std::string>{"eject " + at("Photos")});
    m_ejector.answer(true);
    EXPECT_FALSE(state.isEjecting(id));
    EXPECT_TRUE(m_prompts.ejectAlerts.empty());
    EXPECT_EQ(state.errorMessage(), std::nullopt);
    // The system's unmount notice takes the drive offline.
    m_watcher.unmount(at("Photos"));
    EXPECT_FALSE(state.isConnected(*state.drive(id)));
}

TEST_F(EjectTest, NoEjectIsAskedForAnOfflineDriveADriveBeingScannedOrOneBeingEjected)
{
    const int64_t offline = m_db->addDrive(volume("OFF", "Away"), std::nullopt, std::nullopt);
    const int64_t scanned = connectedDrive("S", "Scanned");
    const int64_t twice = connectedDrive("T", "Twice");
    AppState& state = start();

    ejectDrive(offline);
    // Set before the scan starts, so that it cannot finish before the second eject is tried.
    m_scanner.hold = true;
    state.startScan(scanned, true);
    // Asked for but still waiting for its volume's description, then running.
    ejectDrive(scanned);
    ASSERT_TRUE(waitUntil([&] { return state.isScanning(*state.drive(scanned)); }));
    ejectDrive(scanned);
    ejectDrive(twice);
    ejectDrive(twice);
    EXPECT_EQ(m_ejector.waiting(), std::vector<std::string>{"eject " + at("Twice")});
    EXPECT_FALSE(state.isEjecting(offline));
    EXPECT_FALSE(state.isEjecting(scanned));
    EXPECT_TRUE(m_prompts.ejectAlerts.empty());
}

TEST_F(EjectTest, NoScanStartsWhileAnEjectWaitsForTheThumbnailJob)
{
    const int64_t id = connectedDrive("A", "Photos");
    AppState& state = start();
    QSignalSpy ejecting(&state, &AppState::ejectingChanged);
    runningJob(id);
    ejectDrive(id);
    // The signal comes when the eject begins, although no request can go out while the job runs.
    EXPECT_EQ(ejecting.count(), 1);
    // A scan that started in spite of the eject would be held here, and hasScanTask would still
    // show it after releaseJobs().
    m_scanner.hold = true;
    state.startScan(id, true);
    EXPECT_FALSE(state.isStartingScan(id));
    releaseJobs();
    EXPECT_FALSE(state.hasScanTask(id));
    EXPECT_TRUE(m_scanner.runsSoFar().empty());
    EXPECT_EQ(m_ejector.waiting(), std::vector<std::string>{"eject " + at("Photos")});

    // Once the eject was given up, the drive can be scanned again.
    m_prompts.ejectAnswers = {EjectChoice::cancel};
    m_ejector.answer(false);
    EXPECT_EQ(ejecting.count(), 2);
    EXPECT_FALSE(state.isEjecting(id));
    // Lifts the hold set above; otherwise the scan would not end and the wait below would run out.
    m_scanner.released = true;
    state.startScan(id, true);
    ASSERT_TRUE(waitUntil([&] { return !state.isStartingScan(id) && !state.hasScanTask(id); }));
    // One run, not two: the start turned down during the eject is dropped, not kept for later.
    EXPECT_EQ(m_scanner.runsSoFar().size(), 1u);
}

TEST_F(EjectTest, TheDrivesThumbnailJobEndsBeforeTheUnmountAndStartsAgainAfterCancel)
{
    const int64_t id = connectedDrive("A", "Photos");
    AppState& state = start();
    runningJob(id);
    ejectDrive(id);
    // Its open files would make the system refuse: the job is stopped and waited for.
    EXPECT_FALSE(state.hasThumbnailTask(id));
    // Gives a request sent too early the chance to appear, so that the empty list below means
    // something.
    settle();
    EXPECT_TRUE(m_ejector.waiting().empty());
    // Nothing starts a new job meanwhile.
    state.startThumbnails(id);
    state.startThumbnailsForConnectedDrives();
    EXPECT_FALSE(state.hasThumbnailTask(id));
    releaseJobs();
    EXPECT_TRUE(m_thumbs.sawStop(id));
    EXPECT_EQ(m_ejector.waiting(), std::vector<std::string>{"eject " + at("Photos")});
    // The wait's limit passing later changes nothing.
    m_scheduler.fireAfter(AppState::ejectWaitMs);
    EXPECT_EQ(m_ejector.waiting().size(), 1u);

    // Forgetting the first run makes thumbnailJobRan() below prove a new job rather than find the
    // old one.
    m_thumbs.forgetRuns();
    m_thumbs.hold = false;
    // The alert opens and is answered inside answer(false), so the choice has to be in place
    // before that call.
    m_prompts.ejectAnswers = {EjectChoice::cancel};
    m_ejector.answer(false);
    EXPECT_EQ(m_prompts.ejectAlerts, std::vector<QString>{named("Photos")});
    EXPECT_FALSE(state.isEjecting(id));
    EXPECT_TRUE(thumbnailJobRan(id));
}

TEST_F(EjectTest, AJobThatDoesNotEndHoldsTheUnmountUpForTenSecondsAtMost)
{
    const int64_t id = connectedDrive("A", "Photos");
    start();
    runningJob(id);
    ejectDrive(id);
    settle();
    EXPECT_TRUE(m_ejector.waiting().empty());
    // The fake scheduler runs the delayed call at once, so the test covers the limit without
    // waiting for it.
    m_scheduler.fireAfter(AppState::ejectWaitMs);
    EXPECT_EQ(m_ejector.waiting(), std::vector<std::string>{"eject " + at("Photos")});
    // Its end, when it comes, asks for nothing more.
    releaseJobs();
    EXPECT_EQ(m_ejector.waiting().size(), 1u);
}

TEST_F(EjectTest, TryAgainEjectsAgainWhileTheVolumeIsThereAndDoesNothingOnceItIsGone)
{
    const int64_t id = connectedDrive("A", "Photos");
    AppState& state = start();
    // One choice for each refusal. The first sends a new request, which is waiting again at once;
    // the second finds the volume gone, so no request follows and no error is set.
    m_prompts.ejectAnswers = {EjectChoice::tryAgain, EjectChoice::tryAgain};
    ejectDrive(id);
    m_ejector.answer(false);
    EXPECT_EQ(m_ejector.waiting(), std::vector<std::string>{"eject " + at("Photos")});
    EXPECT_TRUE(state.isEjecting(id));

    // The second refusal; the drive is unplugged by hand while its alert is open.
    m_prompts.whileAsking = [&] { m_watcher.unmount(at("Photos")); };
    m_ejector.answer(false);
    EXPECT_EQ(m_prompts.ejectAlerts, (std::vector<QString>{named("Photos"), named("Photos")}));
    EXPECT_TRUE(m_ejector.waiting().empty());
    EXPECT_FALSE(state.isEjecting(id));
    EXPECT_EQ(state.errorMessage(), std::nullopt);
}

TEST_F(EjectTest, ForceEjectFollowsTheChoiceAndItsFailureNamesTheDriveByItsLabel)
{
    // `forced` is the answer to the forced request and goes unused when `requests` is empty.
    // `requests` is what waits after the alert has closed, and `thumbnailsAgain` is true only
    // where the drive stays connected.
    struct Case {
        const char* what;
        bool forced;
        bool unplugDuringAlert;
        std::vector<std::string> requests;
        std::optional<QString> message;
        bool thumbnailsAgain;
    };
    const QString failed =
        QStringLiteral("“%1” couldn't be ejected, not even by force. Quit the apps that use it, or shut down the "
                       "computer before unplugging it.")
            .arg(named("Holiday"));
    const std::vector<Case> cases = {
        {"forced", true, false, {"force " + at("Photos")}, std::nullopt, false},
        {"refused even by force", false, false, {"force " + at("Photos")}, failed, true},
        {"unplugged before the force", true, true, {}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        // connectedDrive appends to this list, so without clearing it the same volume would be
        // listed again in each round. The lists below are cleared so that exact comparisons see
        // one case alone.
        m_watcher.mountedAtStart.clear();
        m_prompts.ejectAlerts.clear();
        m_ejector.requests.clear();
        m_thumbs.forgetRuns();
        const int64_t id = connectedDrive("A", "Photos", "Holiday");
        AppState& state = start();
        m_prompts.ejectAnswers = {EjectChoice::forceEject};
        m_prompts.whileAsking = [&] {
            if (c.unplugDuringAlert)
                m_watcher.unmount(at("Photos"));
        };
        ejectDrive(id);
        m_ejector.answer(false);
        EXPECT_EQ(m_prompts.ejectAlerts, std::vector<QString>{named("Holiday")});
        EXPECT_EQ(m_ejector.waiting(), c.requests);
        // In the unplugged case the alert leads to no request, so there is nothing to answer.
        if (!m_ejector.requests.empty())
            m_ejector.answer(c.forced);
        EXPECT_FALSE(state.isEjecting(id));
        EXPECT_EQ(state.errorMessage(), c.message);
        // Started again, at once, only when the drive stays.
        EXPECT_EQ(state.hasThumbnailTask(id), c.thumbnailsAgain);
        // The hook holds references to locals of this test, while m_prompts belongs to the fixture
        // and outlives them.
        m_prompts.whileAsking = nullptr;
    }
}

TEST_F(EjectTest, TheAlertAndAFailedForceSayTheCauseTheSystemGave)
{
    using Cause = EjectRefusal::Cause;
    const int64_t id = connectedDrive("A", "Photos", "Holiday");
    AppState& state = start();
    const EjectRefusal refusals[] = {{Cause::noService, QStringLiteral("no system bus")},
                                     {Cause::notAuthorized, QStringLiteral("Not authorized to perform operation")},
                                     {Cause::busy, QStringLiteral("Target is busy")},
                                     {Cause::other, QStringLiteral("Error unmounting: bad superblock")}};
    // No choice is scripted, so each round ends as a cancel. The drive is then no longer ejecting
    // and the next round can eject it again without a new start.
    for (const EjectRefusal& refusal : refusals) {
        SCOPED_TRACE(refusal.message.toStdString());
        m_prompts.ejectRefusals.clear();
        ejectDrive(id);
        // After the thumbnail job that the last cancel started again has let go.
        ASSERT_TRUE(waitUntil([&] { return !m_ejector.requests.empty(); }));
        m_ejector.answer(std::optional<EjectRefusal>(refusal));
        EXPECT_EQ(m_prompts.ejectRefusals, std::vector<EjectRefusal>{refusal});
        EXPECT_FALSE(state.isEjecting(id));
    }

    // A forced eject the system did not authorise says so, not that apps still use the drive.
    m_prompts.ejectAnswers = {EjectChoice::forceEject};
    ejectDrive(id);
    ASSERT_TRUE(waitUntil([&] { return !m_ejector.requests.empty(); }));
    // This refuses the ordinary eject. The scripted choice sends the forced request before the
    // call returns, so the next answer goes to that one, and its cause picks the second sentence
    // of the message.
    m_ejector.answer(false);
    m_ejector.answer(std::optional<EjectRefusal>({Cause::notAuthorized, QStringLiteral("Not authorized")}));
    EXPECT_EQ(state.errorMessage(),
              QStringLiteral("“%1” couldn't be ejected, not even by force. The system didn't allow your account to "
                             "eject the drive. Ask an administrator for the right to eject drives.")
                  .arg(named("Holiday")));
}

TEST_F(EjectTest, ARefusalWhileAnotherIsAskedAboutWaitsForItsAlertToClose)
{
    const int64_t a = connectedDrive("A", "Photos");
    const int64_t b = connectedDrive("B", "Video");
    AppState& state = start();
    ejectDrive(a);
    ejectDrive(b);
    ASSERT_EQ(m_ejector.requests.size(), 2u);
    // Counts alerts that are open at once. If B's alert opened inside A's, `open` would reach 2
    // and `mostOpen` would keep it. When B waits, `open` goes 1, 0, 1, 0 and `mostOpen` stays 1.
    int open = 0;
    int mostOpen = 0;
    m_prompts.whileAsking = [&] {
        ++open;
        mostOpen = std::max(mostOpen, open);
        // B's refusal arrives while A's alert runs its event loop.
        if (!m_ejector.requests.empty())
            m_ejector.answer(false);
        --open;
    };
    m_ejector.answer(false);
    EXPECT_EQ(mostOpen, 1);
    EXPECT_EQ(m_prompts.ejectAlerts, (std::vector<QString>{named("Photos"), named("Video")}));
    EXPECT_FALSE(state.isEjecting(a));
    EXPECT_FALSE(state.isEjecting(b));
}

TEST_F(EjectTest, AVolumeGoneBeforeTheUnmountEndsTheEjectSilently)
{
    const int64_t id = connectedDrive("A", "Photos");
    AppState& state = start();
    runningJob(id);
    ejectDrive(id);
    // The job is still held here, so the volume goes while the eject waits. When the job ends, the
    // coordinator has to notice that nothing is left to unmount.
    m_watcher.unmount(at("Photos"));
    releaseJobs();
    EXPECT_TRUE(m_ejector.waiting().empty());
    EXPECT_FALSE(state.isEjecting(id));
    EXPECT_TRUE(m_prompts.ejectAlerts.empty());
    EXPECT_EQ(state.errorMessage(), std::nullopt);
}

} // namespace

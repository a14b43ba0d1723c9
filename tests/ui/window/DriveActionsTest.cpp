#include "ui/window/DriveActions.h"
#include "ui/window/DriveCard.h"
#include "ui/window/DriveControlsBinder.h"
#include "ui/window/ScanControls.h"

#include "catalog/Drive.h"
#include "support/CoordinatorHarness.h"
#include "support/FailureBound.h"
#include "ui/kit/GlyphButton.h"
#include "ui/kit/LinearProgress.h"
#include "ui/kit/TechButton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The id 7 and the 1,000,000 used bytes are relied on below: handlers must report 7, and expected
// progress fractions are scanned bytes divided by 1,000,000. An unscanned drive keeps the defaults
// for its scan date and root folder.
Drive driveWith(bool scanned)
{
    Drive d;
    d.id = 7;
    d.used = 1'000'000;
    if (scanned) {
        d.lastScanAt = Date{1'700'000'000};
        d.rootId = 70;
    }
    return d;
}

// The first three fields go to the DriveActions constructor in this order. The last one is no
// constructor argument: it decides whether the test installs a settings handler.
struct Placement {
    bool showBrowse;
    qreal buttonWidth;
    bool showsProgress;
    bool settings;
};
constexpr Placement card{true, 32, false, false};
constexpr Placement header{false, 30, true, true};

// Expected look of one case. The progress width and help are compared only when progress is true,
// and browseEnabled only when browseShown is true, so in other rows those values are mere fillers.
struct Shown {
    bool progress;
    int progressWidth;
    const char* progressHelp;
    const char* scanGlyph;
    const char* scanHelp;
    bool scanEnabled;
    bool browseShown;
    bool browseEnabled;
    bool ejectEnabled;
    bool settingsShown;
};

struct ActionsCase {
    const char* name;
    Placement placement;
    bool scanned;
    bool connected;
    bool scanning;
    Shown shown;
};

TEST(DriveActions, ShowWhatTheFactsAllow)
{
    // Read together, the rows give the rules: scan needs a connection, browse needs an earlier
    // scan but no connection, and eject needs a connection and no running scan. An earlier scan
    // turns the help from Scan to Rescan, and a running one turns the button into Cancel.
    const ActionsCase cases[] = {
        {"never scanned, connected",
         card,
         false,
         true,
         false,
         {false, 0, "", "arrow.clockwise", "Scan", true, true, false, true, false}},
        {"never scanned, offline",
         card,
         false,
         false,
         false,
         {false, 0, "", "arrow.clockwise", "Scan", false, true, false, false, false}},
        {"scanned, offline",
         card,
         true,
         false,
         false,
         {false, 0, "", "arrow.clockwise", "Rescan", false, true, true, false, false}},
        {"scanning in a card",
         card,
         true,
         true,
         true,
         {false, 0, "", "xmark", "Cancel", true, true, false, false, false}},
        {"scanning in the header",
         header,
         true,
         true,
         true,
         {true, 42, "1,234 files", "xmark", "Cancel", true, false, false, false, true}},
        {"scanned, connected, in the header",
         header,
         true,
         true,
         false,
         {false, 0, "", "arrow.clockwise", "Rescan", true, false, false, true, true}},
    };
    for (const ActionsCase& c : cases) {
        // Each case gets a new widget, so nothing set for one row can carry over to the next.
        DriveActions actions(c.placement.showBrowse, c.placement.buttonWidth, c.placement.showsProgress);
        // The settings button exists in both placements but becomes visible only once a handler is
        // set, which is what settingsShown checks.
        if (c.placement.settings)
            actions.setOnSettings([] {});
        actions.setDrive(driveWith(c.scanned));
        actions.setConnected(c.connected);
        actions.setScanning(c.scanning);
        if (c.scanning)
            actions.setProgress(ScanProgress{1234, 10, 500'000, "DCIM", 0});
        actions.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&actions, failureBoundMs)) << c.name;

        EXPECT_EQ(actions.progressBar() != nullptr, c.placement.showsProgress) << c.name;
        // Without a progress display progressBar() is null, as in the card rows, so the pointer is
        // tested before it is asked for its visibility.
        EXPECT_EQ(actions.progressBar() && actions.progressBar()->isVisible(), c.shown.progress) << c.name;
        if (c.shown.progress) {
            EXPECT_EQ(actions.progressBar()->width(), c.shown.progressWidth) << c.name;
            EXPECT_EQ(actions.progressBar()->toolTip(), QString::fromUtf8(c.shown.progressHelp)) << c.name;
            // The fraction is optional. This must stop the test when it is empty, since the next
            // line dereferences it.
            ASSERT_TRUE(actions.progressBar()->fraction()) << c.name;
            // 500,000 bytes read of the 1,000,000 used gives 0.5.
            EXPECT_DOUBLE_EQ(*actions.progressBar()->fraction(), 0.5) << c.name;
        }
        EXPECT_EQ(actions.scanButton()->glyph(), QString::fromUtf8(c.shown.scanGlyph)) << c.name;
        EXPECT_EQ(actions.scanButton()->toolTip(), QString::fromUtf8(c.shown.scanHelp)) << c.name;
        // The button shows only a glyph, so its help text must also serve as the accessible name.
        EXPECT_EQ(actions.scanButton()->accessibleName(), QString::fromUtf8(c.shown.scanHelp)) << c.name;
        EXPECT_EQ(actions.scanButton()->isEnabled(), c.shown.scanEnabled) << c.name;
        EXPECT_EQ(actions.browseButton()->isVisible(), c.shown.browseShown) << c.name;
        if (c.shown.browseShown) {
            EXPECT_EQ(actions.browseButton()->isEnabled(), c.shown.browseEnabled) << c.name;
        }
        EXPECT_EQ(actions.ejectButton()->isEnabled(), c.shown.ejectEnabled) << c.name;
        EXPECT_EQ(actions.settingsButton()->isVisible(), c.shown.settingsShown) << c.name;
        if (c.shown.settingsShown) {
            EXPECT_TRUE(actions.settingsButton()->isEnabled()) << c.name;
        }
    }
}

TEST(DriveActions, ProgressIsIndeterminateWithoutUsedBytesAndNeverFull)
{
    // The first argument is the used bytes and the second the bytes scanned so far. With zero or
    // negative used bytes there is nothing to divide by, so the result is empty, not 0.
    EXPECT_EQ(DriveActions::progressFraction(0, 5'000), std::nullopt);
    EXPECT_EQ(DriveActions::progressFraction(-1, 5'000), std::nullopt);
    EXPECT_DOUBLE_EQ(*DriveActions::progressFraction(1, 0), 0);
    EXPECT_DOUBLE_EQ(*DriveActions::progressFraction(1'000, 250), 0.25);
    // The fraction is capped at 0.99, so a scan that is still running never looks complete, even
    // when it reads more than the drive was thought to hold, as in 1,500 of 1,000.
    EXPECT_DOUBLE_EQ(*DriveActions::progressFraction(1'000, 1'000), 0.99);
    EXPECT_DOUBLE_EQ(*DriveActions::progressFraction(1'000, 1'500), 0.99);

    // The same in the header's bar.
    DriveActions actions(false, 30, true);
    Drive empty = driveWith(true);
    empty.used = 0;
    actions.setDrive(empty);
    actions.setConnected(true);
    actions.setScanning(true);
    actions.setProgress(ScanProgress{3, 1, 4096, "", 0});
    EXPECT_EQ(actions.progressBar()->fraction(), std::nullopt);
    Drive small = driveWith(true);
    small.used = 2048;
    // The drive is replaced in the middle of the scan, without setting connected or scanning
    // again. The bar must then use the new size: 8192 / 2048 is 4, which the cap brings down to
    // 0.99.
    actions.setDrive(small);
    actions.setProgress(ScanProgress{4, 1, 8192, "", 0});
    EXPECT_EQ(actions.progressBar()->fraction(), 0.99);
}

TEST(DriveActions, ButtonWidthSetsTheGlyphFrameAndTheButtons)
{
    struct Width {
        qreal buttonWidth;
        qreal glyph;
        int button;
    };
    // The rows fit a glyph frame of the width less 18 but at least 14, and a button 20 wider than
    // the frame, rounded up. So 40 gives 22 and 42, 26 would give 8 and is raised to 14, and 51.2
    // gives 33.2 and then 53.2, rounded to 54.
    for (const Width& w : {Width{26, 14, 34}, Width{40, 22, 42}, Width{20, 14, 34}, Width{51.2, 33.2, 54}}) {
        DriveActions actions(true, w.buttonWidth, false);
        actions.setDrive(driveWith(true));
        actions.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&actions, failureBoundMs));
        for (GlyphButton* button : {actions.scanButton(), actions.browseButton(), actions.ejectButton()}) {
            EXPECT_DOUBLE_EQ(button->frameWidth(), w.glyph) << w.buttonWidth;
            EXPECT_EQ(button->width(), w.button) << w.buttonWidth;
            EXPECT_EQ(button->height(), 21) << w.buttonWidth;
        }
        // Five apart.
        EXPECT_EQ(actions.browseButton()->x() - actions.scanButton()->geometry().right() - 1, 5);
    }
}

TEST(DriveActions, ButtonsCallTheirHandlersWithTheDrive)
{
    // Every handler appends to this one list, so the final comparison checks the order of calls
    // and the absence of extra ones as well as the ids.
    std::vector<std::string> calls;
    DriveActionHandlers handlers;
    handlers.startScan = [&](int64_t id) { calls.push_back("scan " + std::to_string(id)); };
    handlers.cancelScan = [&](int64_t id) { calls.push_back("cancel " + std::to_string(id)); };
    handlers.open = [&](int64_t id) { calls.push_back("open " + std::to_string(id)); };
    handlers.eject = [&](int64_t id) { calls.push_back("eject " + std::to_string(id)); };
    DriveActions actions(true, 32, false);
    actions.setHandlers(handlers);
    actions.setOnSettings([&] { calls.push_back("settings"); });
    actions.setDrive(driveWith(true));
    actions.setConnected(true);
    actions.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&actions, failureBoundMs));

    QTest::mouseClick(actions.scanButton(), Qt::LeftButton);
    QTest::mouseClick(actions.browseButton(), Qt::LeftButton);
    QTest::mouseClick(actions.ejectButton(), Qt::LeftButton);
    QTest::mouseClick(actions.settingsButton(), Qt::LeftButton);
    // The same button now calls cancelScan in place of startScan.
    actions.setScanning(true);
    QTest::mouseClick(actions.scanButton(), Qt::LeftButton);
    // Disabled while scanning: no call.
    QTest::mouseClick(actions.ejectButton(), Qt::LeftButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"scan 7", "open 7", "eject 7", "settings", "cancel 7"}));
}

TEST(ScanControls, OfferTheScanOrShowItsProgress)
{
    // Zero differs from the drive's id 7, so each variable shows whether its handler ran.
    int64_t started = 0;
    int64_t cancelled = 0;
    ScanControls controls;
    controls.setOnStartScan([&](int64_t id) { started = id; });
    controls.setOnCancelScan([&](int64_t id) { cancelled = id; });
    controls.setDrive(driveWith(false));
    controls.setConnected(true);
    controls.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controls, failureBoundMs));

    EXPECT_TRUE(controls.scanButton()->isVisible());
    EXPECT_EQ(controls.scanButton()->text(), QStringLiteral("Scan"));
    EXPECT_TRUE(controls.scanButton()->isEnabled());
    EXPECT_EQ(controls.scanButton()->toolTip(), QStringLiteral("Read the drive's folders and files into the archive"));
    QTest::mouseClick(controls.scanButton(), Qt::LeftButton);
    EXPECT_EQ(started, 7);

    controls.setConnected(false);
    EXPECT_FALSE(controls.scanButton()->isEnabled());
    EXPECT_EQ(controls.scanButton()->toolTip(), QStringLiteral("Connect this drive to scan it"));
    // A scanned drive changes the label to Rescan even while it is offline; connection affects
    // only whether the button is enabled and its help.
    controls.setDrive(driveWith(true));
    EXPECT_EQ(controls.scanButton()->text(), QStringLiteral("Rescan"));

    controls.setConnected(true);
    controls.setScanning(true);
    // 250,000 of 1,000,000 bytes gives the 0.25 below. During a scan the bar, the file count and
    // the cancel button take the place of the scan button.
    controls.setProgress(ScanProgress{12345, 3, 250'000, "", 0});
    EXPECT_FALSE(controls.scanButton()->isVisible());
    EXPECT_TRUE(controls.progressBar()->isVisible());
    EXPECT_EQ(controls.progressBar()->width(), 90);
    EXPECT_EQ(controls.progressBar()->fraction(), 0.25);
    EXPECT_EQ(controls.fileCount(), QStringLiteral("12,345 files"));
    EXPECT_EQ(controls.cancelButton()->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(controls.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled, 7);

    controls.setScanning(false);
    EXPECT_TRUE(controls.scanButton()->isVisible());
    EXPECT_FALSE(controls.progressBar()->isVisible());
}

using DriveControlsBinderTest = CoordinatorFixture;

// Two widgets are bound to the same state and drive. The scan is started from one and cancelled
// from the other, so each must follow changes it did not cause itself.
TEST_F(DriveControlsBinderTest, TheHeadersActionsFollowTheCoordinatorThroughAScan)
{
    const MountedVolume v = volume("A", "Photos");
    const int64_t id = m_db->addDrive(v, v.manufacturer, std::nullopt);
    markScanned(id);
    AppState& state = start();

    DriveActions actions(false, 30, true);
    // The drive is looked up when the button is clicked, not when the handler is installed.
    actions.setOnSettings([&] { state.setSettingsDrive(state.drive(id)); });
    new DriveActionsBinder(state, &actions, id);
    ScanControls controls;
    new ScanControlsBinder(state, &controls, id);
    actions.show();
    controls.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&actions, failureBoundMs));
    EXPECT_FALSE(actions.scanButton()->isEnabled());
    EXPECT_FALSE(controls.scanButton()->isEnabled());

    m_watcher.mount(v);
    EXPECT_TRUE(actions.scanButton()->isEnabled());
    EXPECT_TRUE(actions.ejectButton()->isEnabled());
    EXPECT_TRUE(controls.scanButton()->isEnabled());

    // Set before the click, because the checks that follow need the scan to stay open at its first
    // file until it is cancelled.
    m_scanner.hold = true;
    QTest::mouseClick(actions.scanButton(), Qt::LeftButton);
    // The scan progresses asynchronously, hence the wait. The map is tested for emptiness before
    // its first entry is read.
    ASSERT_TRUE(waitUntil([&] { return !state.scans().empty() && state.scans().begin()->second.files == 1; }));
    EXPECT_EQ(actions.scanButton()->glyph(), QStringLiteral("xmark"));
    EXPECT_TRUE(actions.progressBar()->isVisible());
    EXPECT_EQ(actions.progressBar()->toolTip(), QStringLiteral("1 file"));
    EXPECT_FALSE(actions.ejectButton()->isEnabled());
    EXPECT_TRUE(actions.settingsButton()->isEnabled());
    EXPECT_TRUE(controls.cancelButton()->isVisible());
    EXPECT_EQ(controls.fileCount(), QStringLiteral("1 file"));

    QTest::mouseClick(actions.settingsButton(), Qt::LeftButton);
    ASSERT_TRUE(state.settingsDrive());
    EXPECT_EQ(state.settingsDrive()->id, id);

    QTest::mouseClick(controls.cancelButton(), Qt::LeftButton);
    // Both conditions are awaited: the progress entry must be gone and the scan task must have
    // ended before the widgets are checked for their idle look.
    ASSERT_TRUE(waitUntil([&] { return state.scans().empty() && !state.hasScanTask(id); }));
    EXPECT_EQ(actions.scanButton()->glyph(), QStringLiteral("arrow.clockwise"));
    EXPECT_FALSE(actions.progressBar()->isVisible());
    EXPECT_TRUE(controls.scanButton()->isVisible());
    // A cancelled scan must not be recorded as a finished step.
    EXPECT_FALSE(state.finishedTasks().contains({id, TaskKey::Step::scan}));
}

TEST_F(DriveControlsBinderTest, EjectAsksTheSystemForTheDrivesVolumeAndNoScanIsOfferedMeanwhile)
{
    const MountedVolume v = volume("A", "Photos");
    const int64_t id = m_db->addDrive(v, v.manufacturer, std::nullopt);
    markScanned(id);
    // Added before start(), so the drive counts as connected from the beginning and no mount has
    // to be simulated.
    m_watcher.mountedAtStart.push_back(v);
    AppState& state = start();

    DriveActions actions(false, 30, true);
    new DriveActionsBinder(state, &actions, id);
    ScanControls controls;
    new ScanControlsBinder(state, &controls, id);
    actions.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&actions, failureBoundMs));
    ASSERT_TRUE(actions.ejectButton()->isEnabled());
    ASSERT_TRUE(actions.scanButton()->isEnabled());
    ASSERT_TRUE(controls.scanButton()->isEnabled());
    QTest::mouseClick(actions.ejectButton(), Qt::LeftButton);
    // The state marks the drive as ejecting at once, within the click, and both widgets stop
    // offering a scan. The request itself reaches the ejector later, which is why the next step
    // waits.
    EXPECT_TRUE(state.isEjecting(id));
    EXPECT_FALSE(actions.scanButton()->isEnabled());
    EXPECT_FALSE(controls.scanButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !m_ejector.requests.empty(); }));
    EXPECT_EQ(m_ejector.waiting(), std::vector<std::string>{"eject " + v.url});

    // Refused, and left as it is: the drive can be scanned again.
    m_ejector.answer(false);
    EXPECT_FALSE(state.isEjecting(id));
    EXPECT_TRUE(actions.scanButton()->isEnabled());
    EXPECT_TRUE(controls.scanButton()->isEnabled());
}

TEST_F(DriveControlsBinderTest, OpeningShowsTheDrivesBrowser)
{
    const MountedVolume v = volume("A", "Photos");
    const int64_t id = m_db->addDrive(v, v.manufacturer, std::nullopt);
    AppState& state = start();
    // The handlers are made from the state alone, so open can be tested with no widget: it selects
    // the drive in the sidebar.
    driveActionHandlers(state).open(id);
    EXPECT_EQ(state.selection(), SidebarItem::drive(id));

    // A card's double click opens through the same handler.
    state.setSelection(SidebarItem::overview());
    DriveCard card;
    card.setDrive(*state.drive(id));
    card.setActionHandlers(driveActionHandlers(state));
    std::vector<int64_t> selected;
    card.setOnSelect([&](int64_t driveId, Qt::KeyboardModifiers) { selected.push_back(driveId); });
    // The height depends on the width, and the card needs its final size before the icon's
    // position is read for the clicks.
    card.resize(230, card.heightForWidth(230));
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card, failureBoundMs));
    const QPointF at = card.parts().icon.center();
    // The events are sent by hand, to give the card one single click's press and release followed
    // by a double click.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const bool down = type != QEvent::MouseButtonRelease;
        // Qt's buttons argument holds the state after the event, so a release carries no button
        // there although the left one caused it.
        QMouseEvent event(type, at, card.mapToGlobal(at), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&card, &event);
    }
    // The whole sequence selects the card once, not once per press.
    EXPECT_EQ(selected, std::vector<int64_t>{id});
    // The selection was put back to the overview before the clicks, so this holds only if the
    // double click opened the drive.
    EXPECT_EQ(state.selection(), SidebarItem::drive(id));
}

} // namespace

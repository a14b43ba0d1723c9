/*
 * Checks that a choice made in the thumbnail settings pane reaches the stored settings, the
 * running jobs and the store files, and that the pane shows the outcome. Most tests add drives,
 * call startQuiet() so that jobs the coordinator starts by itself end and are forgotten, and then
 * build the pane and count runs. The pane's figures arrive later, announced by usageChanged, so
 * tests wait for that signal or for a state that follows from it. Jobs held with holdJobs() go on
 * even after a stop, and must be released before anything waits for idle(). Two tests without a
 * coordinator cover the texts and the bar's width.
 */
#include "catalog/IsolatedName.h"
#include "core/TaskBoard.h"
#include "platform/Settings.h"
#include "thumbnails/ThumbnailLibrary.h"
#include "thumbnails/ThumbnailSettings.h"
#include "ui/kit/AlertDialog.h"
#include "ui/kit/GlassTextPicker.h"
#include "ui/settings/AppSettingsView.h"
#include "ui/settings/SettingsBox.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/kit/ShortenedLabel.h"
#include "ui/settings/ThumbnailUsage.h"
#include "ui/settings/ThumbnailsPane.h"

#include "support/CoordinatorHarness.h"
#include "support/EndCoordinator.h"
#include "support/FailureBound.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace {

// m_thumbs, which comes with the fixture, scripts the jobs (hold, progress, outcome) and records
// their runs; the helpers here prepare it and wait on it.
class ThumbnailsPaneTest : public CoordinatorFixture {
protected:
    // The default locale holds for the whole process, and the expected texts depend on its
    // separators, as in "1,234 of 5,678" or "2.50 MB".
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override
    {
        // folderChooser() hands out a reference to shared state. A test puts in a lambda that
        // refers to its own locals, which must not be called after that test.
        ThumbnailsPane::folderChooser() = &ThumbnailsPane::openFolderDialog;
        // Must come before the base class ends the coordinator: a body held through its stop would
        // go on running otherwise, also when a test left early on a failed ASSERT.
        m_thumbs.released = true;
        CoordinatorFixture::TearDown();
    }

    // An archived, scanned drive whose volume is connected at start.
    int64_t connectedDrive(const std::string& uuid, const std::string& name)
    {
        // Has to run before start(), because the volume is only entered among those mounted at
        // start. markScanned() also leaves a store for the drive, so the pane finds something in
        // use.
        const MountedVolume v = volume(uuid, name);
        const int64_t id = m_db->addDrive(v, v.manufacturer, std::nullopt);
        markScanned(id);
        m_watcher.mountedAtStart.push_back(v);
        return id;
    }
    // Starts the coordinator and lets the jobs it starts by itself end.
    AppState& startQuiet()
    {
        AppState& state = start();
        EXPECT_TRUE(idle(state));
        // With the coordinator's own runs forgotten, runsFor() counts from zero, and a later 1
        // means exactly one run since then.
        m_thumbs.forgetRuns();
        return state;
    }
    static bool idle(AppState& state)
    {
        // Both conditions are needed: a stopped job's task is gone at once while its body may
        // still be running, so an empty task list alone does not mean that the work has ended.
        return waitUntil([&] {
            for (const Drive& d : state.drives()) {
                if (state.hasThumbnailTask(d.id))
                    return false;
            }
            return state.tasks().runningBodies() == 0;
        });
    }
    // Keeps every job going, also once stopped, until released.
    void holdJobs()
    {
        m_thumbs.hold = true;
        m_thumbs.holdThroughStop = true;
        // Reset as well, because an earlier pass within the same test may have left it true, and
        // the jobs would then not be held.
        m_thumbs.released = false;
    }
    // Shows the pane and waits for its first figures.
    static void showMeasured(ThumbnailsPane& pane)
    {
        // Counts the signal instead of looking at used(), which may rightly be 0 after measuring
        // an empty folder. The connection is made before show() so that the first signal cannot be
        // missed.
        int applied = 0;
        QObject::connect(&pane, &ThumbnailsPane::usageChanged, &pane, [&] { ++applied; });
        pane.show();
        EXPECT_TRUE(waitUntil([&] { return applied > 0; }));
        // The lambda refers to the local counter, so it must be disconnected before this function
        // returns; the pane goes on sending the signal.
        QObject::disconnect(&pane, &ThumbnailsPane::usageChanged, &pane, nullptr);
    }
    static void flip(SettingsToggle* toggle) { QTest::mouseClick(toggle->switchButton(), Qt::LeftButton); }
    // `name` is the file's base name, not the volume's id: the volume "b/c" has its store in
    // "b_c.thumbs". The content is filler, so this is no store to open, only one to measure.
    void writeStore(const std::string& name, qint64 bytes)
    {
        QDir().mkpath(QString::fromStdString(thumbsFolder()));
        QFile file(QString::fromStdString(thumbsFolder() + "/" + name + ".thumbs"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    }
};

TEST(ThumbnailUsageText, SizeEstimatesFollowTheStoredSize)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The stored letter is matched exactly: "L" is not "l", and like the empty text it falls back
    // to the medium size.
    const std::pair<const char*, const char*> cases[] = {
        {"s", "128 × 128 px · about 500.0 MB per 100,000 photos"},
        {"m", "256 × 256 px · about 1.5 GB per 100,000 photos"},
        {"l", "512 × 512 px · about 5.0 GB per 100,000 photos"},
        {"L", "256 × 256 px · about 1.5 GB per 100,000 photos"},
        {"", "256 × 256 px · about 1.5 GB per 100,000 photos"},
    };
    for (const auto& [stored, text] : cases) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(ThumbnailUsage::sizeEstimate(QString::fromUtf8(stored)), QString::fromUtf8(text));
    }
}

// The fill is used / limit × width, held between 4 and the full width as soon as anything is used.
// With a width of 200, 5 GB of 20 GB gives 50, and 30 GB of 20 GB would give 300 but stops at 200.
TEST(ThumbnailUsageText, BarAndTextFollowUseAndLimit)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* what;
        int64_t used;
        double limitGB;
        qreal fill; // of 200
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A gigabyte is 10^9 bytes here. A limit of 1e300 GB stops at the largest 64-bit byte count,
    // 9,223,372,036 whole GB. The text cuts the limit to whole gigabytes while the bar does not:
    // 0.5 GB reads "0 GB", yet the fill is 1000 / 500,000,000 × 200 = 0.0004. A limit of 0 fills
    // the bar instead of dividing by zero.
    const Case cases[] = {
        {"nothing", 0, 20, 0, "0.00 KB of 20 GB used"},
        {"one byte", 1, 20, 4, "0.00 KB of 20 GB used"},
        {"a quarter", 5'000'000'000, 20, 50, "5.00 GB of 20 GB used"},
        {"over the limit", 30'000'000'000, 20, 200, "30.00 GB of 20 GB used"},
        {"a limit of nothing", 1000, 0, 200, "1.00 KB of 0 GB used"},
        {"a stored 30", 15'000'000'000, 30, 100, "15.00 GB of 30 GB used"},
        {"not a number counts 20", 10'000'000'000, nan, 100, "10.00 GB of 20 GB used"},
        {"below nothing counts 0", 1000, -5, 200, "1.00 KB of 0 GB used"},
        {"beyond 64 bits saturates", 1000, 1e300, 4, "1.00 KB of 9,223,372,036 GB used"},
        {"part of a gigabyte", 1000, 0.5, 0.0004, "1.00 KB of 0 GB used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qreal fill = ThumbnailUsage::fillWidth(c.used, c.limitGB, 200);
        // Nothing used must draw no bar at all, so 0 is exempt from the minimum of 4 that even a
        // single byte gets.
        if (c.fill == 0)
            EXPECT_EQ(fill, 0);
        else
            EXPECT_DOUBLE_EQ(fill, std::max<qreal>(4, c.fill));
        EXPECT_EQ(ThumbnailUsage::usageText(c.used, c.limitGB), QString::fromUtf8(c.text));
    }
}

TEST_F(ThumbnailsPaneTest, AFreshPaneShowsTheDefaultsAndStartsOrWritesNothing)
{
    const int64_t a = connectedDrive("A", "Photos");
    AppState& state = startQuiet();
    // Taken before the pane exists: a control that wrote its default back while being filled in
    // would show up as a new key or a raised version.
    const QStringList before = m_settings->keys();
    const int64_t version = state.thumbsVersion();
    ThumbnailsPane pane(state);
    showMeasured(pane);
    // Gives anything the pane may have queued time to run; without it, the checks that nothing was
    // started or written would prove little.
    settle();
    EXPECT_TRUE(pane.enabledToggle()->isOn());
    EXPECT_TRUE(pane.photosToggle()->isOn());
    EXPECT_TRUE(pane.rawToggle()->isOn());
    EXPECT_TRUE(pane.videosToggle()->isOn());
    EXPECT_EQ(pane.sizePicker()->selection(), QStringLiteral("m"));
    EXPECT_EQ(pane.sizeRow()->detail()->text(), QStringLiteral("256 × 256 px · about 1.5 GB per 100,000 photos"));
    EXPECT_EQ(pane.limitPicker()->currentText(), QStringLiteral("20 GB"));
    QStringList limits;
    for (int i = 0; i < pane.limitPicker()->count(); ++i)
        limits << pane.limitPicker()->itemText(i);
    EXPECT_EQ(limits, (QStringList{"5 GB", "10 GB", "20 GB", "50 GB", "100 GB", "250 GB"}));
    EXPECT_EQ(pane.locationRow()->detail()->text(), QString::fromStdString(thumbsFolder()));
    EXPECT_FALSE(pane.useDefaultAction()->isEnabled());
    EXPECT_EQ(pane.changeButton()->menu()->actions().first(), pane.chooseFolderAction());
    // The store markScanned made is empty but for SQLite's own pages.
    EXPECT_GT(pane.used(), 0);
    EXPECT_TRUE(pane.deleteAllButton()->isEnabled());
    ASSERT_NE(pane.drivesBox(), nullptr);
    EXPECT_TRUE(pane.driveRow(a).toggle->isChecked());

    EXPECT_TRUE(m_thumbs.runsSoFar().empty());
    EXPECT_FALSE(state.hasThumbnailTask(a));
    // Showing a default must not store it.
    EXPECT_EQ(m_settings->keys(), before);
    EXPECT_EQ(state.thumbsVersion(), version);
}

TEST_F(ThumbnailsPaneTest, AStoredLimitTheChoicesLackSelectsNoneAndStaysInForce)
{
    m_settings->setValue(QStringLiteral("thumbsLimitGB"), 30.0);
    AppState& state = startQuiet();
    ThumbnailsPane pane(state);
    showMeasured(pane);
    // -1 is a combo box without a selection; the limit in force is then told by the usage text
    // alone.
    EXPECT_EQ(pane.limitPicker()->currentIndex(), -1);
    EXPECT_EQ(pane.usageLabel()->text(), QStringLiteral("0.00 KB of 30 GB used"));
    // Filling the list must not write one of its choices over the stored 30.
    EXPECT_EQ(m_settings->real(QStringLiteral("thumbsLimitGB"), 0), 30.0);
    // No drive was added, so the box is not made at all, rather than made and left empty.
    EXPECT_EQ(pane.drivesBox(), nullptr);
    EXPECT_FALSE(pane.deleteAllButton()->isEnabled());
}

TEST_F(ThumbnailsPaneTest, TurningCreationOffStopsEveryJobAndStartsNone)
{
    const int64_t a = connectedDrive("A", "Photos");
    const int64_t b = connectedDrive("B", "Films");
    AppState& state = startQuiet();
    ThumbnailsPane pane(state);
    pane.show();
    holdJobs();
    state.startThumbnailsForConnectedDrives();
    // Both bodies must be running before the switch is flipped; otherwise a job might be dropped
    // before it began, and sawStop() would have nothing to record.
    ASSERT_TRUE(waitUntil([&] { return m_thumbs.running == 2; }));

    flip(pane.enabledToggle());
    EXPECT_TRUE(m_settings->contains(QStringLiteral("thumbsEnabled")));
    // The fallback passed here is true, so false can only come from a stored value.
    EXPECT_FALSE(m_settings->boolean(QStringLiteral("thumbsEnabled"), true));
    // The tasks are gone at once although both bodies are still held; the bodies are waited for
    // after the release.
    EXPECT_FALSE(state.hasThumbnailTask(a));
    EXPECT_FALSE(state.hasThumbnailTask(b));
    m_thumbs.released = true;
    ASSERT_TRUE(idle(state));
    settle();
    EXPECT_TRUE(m_thumbs.sawStop(a));
    EXPECT_TRUE(m_thumbs.sawStop(b));
    // 1 is the held run itself: the end of a stopped body must not bring a new one while creation
    // is off.
    EXPECT_EQ(m_thumbs.runsFor(a), 1);
    EXPECT_EQ(m_thumbs.runsFor(b), 1);

    // On again: every connected, scanned drive starts.
    flip(pane.enabledToggle());
    EXPECT_TRUE(waitUntil([&] { return m_thumbs.runsFor(a) == 2 && m_thumbs.runsFor(b) == 2; }));
}

// The rule kept here is that a drive never has two bodies at work: after a change the old one is
// told to stop, and the new run with the new settings begins only when the old one has really
// ended.
TEST_F(ThumbnailsPaneTest, ASizeOrKindChangeRestartsOnlyOnceTheStoppedBodiesEnded)
{
    struct Case {
        const char* what;
        std::function<void(ThumbnailsPane&)> change;
        int px;
    };
    const std::vector<Case> cases = {
        {"size L", [](ThumbnailsPane& p) { QTest::mouseClick(p.sizePicker()->segment(2), Qt::LeftButton); }, 512},
        {"videos off", [](ThumbnailsPane& p) { flip(p.videosToggle()); }, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        // Clears what the pass before left in m_thumbs, so that the jobs startQuiet() waits for
        // can end by themselves.
        m_thumbs.forgetRuns();
        m_thumbs.hold = false;
        const int64_t a = connectedDrive("A", "Photos");
        AppState& state = startQuiet();
        {
            // The pane refers to the coordinator's state, so it lives in an inner block and is
            // gone before endCoordinator() ends that state.
            ThumbnailsPane pane(state);
            pane.show();
            holdJobs();
            state.startThumbnails(a);
            ASSERT_TRUE(thumbnailJobRan(a));

            c.change(pane);
            EXPECT_FALSE(state.hasThumbnailTask(a));
            settle();
            // The stopped body still runs: nothing new starts meanwhile.
            EXPECT_EQ(m_thumbs.runsFor(a), 1);
            EXPECT_FALSE(state.hasThumbnailTask(a));
            // Nothing else is asked of the pane or the state after this: the second run must
            // follow from the first body's end alone.
            m_thumbs.released = true;
            ASSERT_TRUE(waitUntil([&] { return m_thumbs.runsFor(a) == 2; }));
            // The restarted job must carry the new size, 512. Turning videos off leaves the size
            // at 256, so there the restart itself is what is tested.
            EXPECT_EQ(m_thumbs.runsSoFar().back().px, c.px);
            EXPECT_TRUE(idle(state));
        }
        EXPECT_TRUE(endCoordinator(m_state));
    }
}

TEST_F(ThumbnailsPaneTest, PickingTheSizeInForceChangesNothing)
{
    const int64_t a = connectedDrive("A", "Photos");
    AppState& state = startQuiet();
    ThumbnailsPane pane(state);
    pane.show();
    // Segment 1 is "m", which is in force by default without being stored. Clicking it must
    // neither write the key nor restart a job.
    QTest::mouseClick(pane.sizePicker()->segment(1), Qt::LeftButton);
    settle();
    EXPECT_FALSE(m_settings->contains(QStringLiteral("thumbsSize")));
    EXPECT_FALSE(m_thumbs.ran(a));
}

TEST_F(ThumbnailsPaneTest, ALimitChangeStartsConnectedDrivesAndClearsTheFullNotice)
{
    const int64_t a = connectedDrive("A", "Photos");
    // Set before start(), so whichever job runs first ends with full storage and raises the
    // notice. That is also why startQuiet() is not used here.
    m_thumbs.outcome = ThumbnailJob::Outcome::storageFull;
    AppState& state = start();
    state.startThumbnails(a);
    ASSERT_TRUE(waitUntil([&] { return state.thumbNotice().has_value(); }));
    ASSERT_TRUE(idle(state));
    // From here on jobs end well, so a new run cannot raise the notice again, and with the old
    // runs forgotten the wait below can only be met by a run that the new limit started.
    m_thumbs.outcome = ThumbnailJob::Outcome::finished;
    m_thumbs.forgetRuns();
    ThumbnailsPane pane(state);
    pane.show();
    const int fifty = pane.limitPicker()->findText(QStringLiteral("50 GB"));
    // As a person's pick (the signal a choice in the list sends).
    pane.limitPicker()->setCurrentIndex(fifty);
    emit pane.limitPicker()->activated(fifty);
    // Read without waiting: the notice must be cleared while the signal is being handled, not when
    // the new job ends.
    EXPECT_EQ(state.thumbNotice(), std::nullopt);
    EXPECT_EQ(m_settings->real(QStringLiteral("thumbsLimitGB"), 0), 50.0);
    ASSERT_TRUE(thumbnailJobRan(a));
    // The limit is handed to the job in bytes, at 10^9 to the gigabyte.
    EXPECT_EQ(m_thumbs.runsSoFar().back().limitBytes, 50'000'000'000);
    EXPECT_EQ(pane.usageLabel()->text().endsWith(QStringLiteral(" of 50 GB used")), true);
}

TEST_F(ThumbnailsPaneTest, TheLocationFollowsMovesAndTheDefaultIsOfferedOnlyAway)
{
    connectedDrive("A", "Photos");
    AppState& state = startQuiet();
    const QString target = m_dir.filePath(QStringLiteral("chosen"));
    int asked = 0;
    QString shownAt;
    bool confirm = false;
    // Takes the place of the folder dialog. A cancelled dialog is one that never calls `answer`,
    // so the first trigger leaves `confirm` false and the second one answers with the target.
    ThumbnailsPane::folderChooser() = [&](QWidget*, const QString& current, ThumbnailsPane::FolderAnswer answer) {
        ++asked;
        shownAt = current;
        if (confirm)
            answer(target);
    };
    ThumbnailsPane pane(state);
    pane.show();

    // Cancelled: nothing moves.
    pane.chooseFolderAction()->trigger();
    settle();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(shownAt, QString::fromStdString(thumbsFolder()));
    EXPECT_FALSE(m_settings->contains(QStringLiteral("thumbsLocation")));
    EXPECT_FALSE(pane.useDefaultAction()->isEnabled());

    confirm = true;
    pane.chooseFolderAction()->trigger();
    // The move ends some time after the trigger; the action becoming enabled is the sign that the
    // pane has taken in the new location, so files and texts are read only then.
    ASSERT_TRUE(waitUntil([&] { return pane.useDefaultAction()->isEnabled(); }));
    EXPECT_EQ(pane.locationRow()->detail()->text(), target);
    // This is the store that markScanned() made for the drive: changing the location takes
    // existing stores along.
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/A.thumbs")));

    pane.useDefaultAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return !pane.useDefaultAction()->isEnabled(); }));
    EXPECT_EQ(pane.locationRow()->detail()->text(), QString::fromStdString(thumbsFolder()));
    // Going back removes the key instead of storing the default folder's path, so "no choice made"
    // and "back to the default" end up the same.
    EXPECT_FALSE(m_settings->contains(QStringLiteral("thumbsLocation")));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(thumbsFolder() + "/A.thumbs")));
}

TEST_F(ThumbnailsPaneTest, DriveRowsShowTheirJobTheirSizeOrNothingAndUpdateInPlace)
{
    // Four drives for four kinds of row: connected with a store, offline with a store, not scanned
    // (which gets no row), and scanned but without a store and switched off.
    const int64_t creating = connectedDrive("A", "Photos");
    const MountedVolume offline = volume("b/c", "Archive");
    const int64_t sized = m_db->addDrive(offline, offline.manufacturer, std::nullopt);
    markScanned(sized);
    const MountedVolume never = volume("N", "Never");
    const int64_t unscanned = m_db->addDrive(never, never.manufacturer, std::nullopt);
    const MountedVolume empty = volume("E", "Empty");
    const int64_t none = m_db->addDrive(empty, empty.manufacturer, std::nullopt);
    // Scanned, but no store.
    m_db->sync([&] { m_db->connection().run("UPDATE drives SET root_id=? WHERE id=?", {none * 1000, none}); });
    // Replaces the store markScanned() made, so that the size is known exactly: 2,500,000 bytes
    // read as "2.50 MB".
    writeStore("b_c", 2'500'000);
    m_settings->setValue(QStringLiteral("thumbsOffDrives"), QStringList{QStringLiteral("E")});
    AppState& state = startQuiet();
    ThumbnailsPane pane(state);
    showMeasured(pane);

    EXPECT_EQ(pane.perDrive().at("b_c"), 2'500'000);
    EXPECT_EQ(pane.driveRow(unscanned).row, nullptr);
    EXPECT_EQ(pane.driveRow(sized).row->label()->text(), isolatedName(std::string("Archive")));
    EXPECT_EQ(pane.driveRow(sized).row->detail()->text(), QStringLiteral("2.50 MB"));
    // The drive is offline, yet its thumbnails can be deleted: the store lies in the thumbnails
    // folder, not on the volume.
    EXPECT_TRUE(pane.driveRow(sized).trash->isEnabled());
    EXPECT_EQ(pane.driveRow(none).row->detail()->text(), QStringLiteral("No thumbnails yet"));
    EXPECT_FALSE(pane.driveRow(none).trash->isEnabled());
    EXPECT_FALSE(pane.driveRow(none).toggle->isChecked());
    EXPECT_TRUE(pane.driveRow(creating).toggle->isChecked());
    EXPECT_EQ(pane.driveRow(creating).trash->toolTip(), QStringLiteral("Delete this drive's thumbnails"));

    // Kept to compare by address after the job reports: progress must change the text of the
    // existing row, not build the row or the box anew.
    const SettingsRow* rowBefore = pane.driveRow(creating).row;
    const SettingsBox* boxBefore = pane.drivesBox();
    holdJobs();
    m_thumbs.progress = ThumbnailJobProgress{1234, 5678, 0, 0};
    state.startThumbnails(creating);
    ASSERT_TRUE(waitUntil([&] { return state.thumbJobs().contains(creating); }));
    EXPECT_EQ(pane.driveRow(creating).row->detail()->text(), QStringLiteral("Creating … 1,234 of 5,678"));
    EXPECT_EQ(pane.driveRow(creating).row, rowBefore);
    EXPECT_EQ(pane.drivesBox(), boxBefore);

    // The switch writes through the coordinator and shows what it stored.
    QTest::mouseClick(pane.driveRow(creating).toggle, Qt::LeftButton);
    // Switching a drive off stops its job at once as the pane sees it, though the held body still
    // runs until it is released below.
    EXPECT_FALSE(state.hasThumbnailTask(creating));
    settle();
    EXPECT_FALSE(pane.driveRow(creating).toggle->isChecked());
    // Switched-off drives are stored by the volume's id, "A", not by the database id in
    // `creating`.
    EXPECT_TRUE(ThumbnailSettings(*m_settings).offDrives().contains("A"));
    m_thumbs.released = true;
    ASSERT_TRUE(idle(state));

    // The trash waits for the job, then the row reads empty.
    QTest::mouseClick(pane.driveRow(sized).trash, Qt::LeftButton);
    // The deleted store's entry has to vanish from the figures, not stay with a size of 0; the row
    // then reads as for a drive that never had one.
    ASSERT_TRUE(waitUntil([&] { return !pane.perDrive().contains("b_c"); }));
    EXPECT_EQ(pane.driveRow(sized).row->detail()->text(), QStringLiteral("No thumbnails yet"));
    EXPECT_FALSE(pane.driveRow(sized).trash->isEnabled());
}

// The menu's arrow has a room of its own at the trailing edge of "Change": none of the title's
// pixels lies in it.
TEST_F(ThumbnailsPaneTest, TheChangeButtonsArrowStaysClearOfItsTitle)
{
    AppState& state = startQuiet();
    ThumbnailsPane pane(state);
    showMeasured(pane);
    QPushButton& change = *pane.changeButton();
    EXPECT_EQ(change.text(), QStringLiteral("Change"));
    // Pins the size, since an empty title could let the button shrink, and the two pictures could
    // then not be compared pixel by pixel.
    change.setFixedSize(change.size());
    const QImage titled = change.grab().toImage();
    change.setText(QString());
    const QImage untitled = change.grab().toImage();
    change.setText(QStringLiteral("Change"));
    ASSERT_EQ(titled.size(), untitled.size());
    // The arrow is the same in both; what differs is the title's ink.
    int titleRight = -1;
    int titleLeft = titled.width();
    // Finds the first and last column in which the two pictures differ, which are the edges of the
    // title's ink.
    for (int y = 0; y < titled.height(); ++y) {
        for (int x = 0; x < titled.width(); ++x) {
            if (titled.pixel(x, y) != untitled.pixel(x, y)) {
                titleRight = std::max(titleRight, x);
                titleLeft = std::min(titleLeft, x);
            }
        }
    }
    // Makes sure a title was drawn at all; with no differing pixel, titleRight would stay -1 and
    // the next check would pass for nothing.
    ASSERT_GE(titleRight, 0);
    const int ratio = int(titled.devicePixelRatio());
    // The style gives the room in logical pixels while the picture is in device pixels: at a ratio
    // of 2, a room of 12 covers 24 columns of the picture.
    const int arrowRoom = change.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, &change) * ratio;
    EXPECT_LT(titleRight, titled.width() - arrowRoom);
    // And the arrow is drawn there: the untitled button shows ink in that room.
    const QColor face = untitled.pixelColor(untitled.width() / 2, untitled.height() / 2);
    int arrow = 0;
    // Looks only at the middle third of the height and stops 3 logical pixels short of the right
    // edge, to keep the button's border out of the count.
    for (int y = untitled.height() / 3; y < untitled.height() * 2 / 3; ++y) {
        for (int x = titled.width() - arrowRoom; x < untitled.width() - 3 * ratio; ++x) {
            const QColor c = untitled.pixelColor(x, y);
            // Adds 1 for each pixel whose lightness, on a scale of 0 to 255, is more than 60 away
            // from the face colour; faint shading does not count.
            arrow += std::abs(c.lightness() - face.lightness()) > 60;
        }
    }
    EXPECT_GT(arrow, 4);
}

// A drive's long label and a long folder path shorten in their rows: every control stays inside
// the fixed window, and the pane never scrolls sideways.
TEST_F(ThumbnailsPaneTest, LongNamesAndPathsKeepEveryControlInsideTheWindow)
{
    const int64_t id = connectedDrive("A", "Photos");
    // 302 characters in all, with distinct words at both ends.
    const std::string label = "A drive label " + std::string(280, 'x') + " its end";
    m_db->updateDrive(id, label, "", DriveKind::hdd);
    QString folder = QString::fromStdString(catalogFolder());
    // Each round adds 61 characters. The length comes from many short folder names because a
    // single name of 300 would exceed the usual limit of 255 bytes, and the folder really has to
    // be made below.
    while (folder.size() < 300)
        folder += QStringLiteral("/") + QString(60, QLatin1Char('f'));
    ASSERT_TRUE(QDir().mkpath(folder));
    m_settings->setValue(QStringLiteral("thumbsLocation"), folder);
    m_settings->setValue(QStringLiteral("settingsPane"), QStringLiteral("media"));
    AppState& state = startQuiet();
    AppSettingsView view(state, *m_settings);
    // The cast holds only because "media" was stored as the pane to open before the window was
    // built.
    auto* pane = static_cast<ThumbnailsPane*>(view.paneWidget());
    int measured = 0;
    QObject::connect(pane, &ThumbnailsPane::usageChanged, pane, [&] { ++measured; });
    view.show();
    // Positions are meaningful only once the window is on screen and laid out, and the wait for
    // the figures lets the texts that depend on them settle too.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, failureBoundMs));
    ASSERT_TRUE(waitUntil([&] { return measured > 0; }));
    settle();

    EXPECT_EQ(view.size(), QSize(820, 600));
    QScrollArea& area = *view.paneArea();
    QWidget& viewport = *area.viewport();
    EXPECT_LE(area.widget()->width(), viewport.width());
    // A maximum of 0 means there is nowhere to scroll to sideways.
    EXPECT_EQ(area.horizontalScrollBar()->maximum(), 0);

    const ThumbnailsPane::DriveRow drive = pane->driveRow(id);
    ASSERT_NE(drive.row, nullptr);
    // text() still gives the whole label even though the row draws a shortened one; shortened()
    // and shownText() tell what is drawn.
    EXPECT_EQ(drive.row->label()->text(), isolatedName(label));
    EXPECT_TRUE(drive.row->label()->shortened());
    EXPECT_EQ(pane->locationRow()->detail()->text(), folder);
    EXPECT_TRUE(pane->locationRow()->detail()->shortened());
    // The path loses its middle, not its end, so the name of the innermost folder stays readable.
    EXPECT_TRUE(pane->locationRow()->detail()->shownText().endsWith(QString(20, QLatin1Char('f'))));

    const std::pair<const char*, QWidget*> controls[] = {
        {"Create Thumbnails", pane->enabledToggle()->switchButton()},
        {"Size", pane->sizePicker()},
        {"Photos", pane->photosToggle()->switchButton()},
        {"Camera RAW", pane->rawToggle()->switchButton()},
        {"Videos", pane->videosToggle()->switchButton()},
        {"Change", pane->changeButton()},
        {"Maximum Size", pane->limitPicker()},
        {"usage bar", pane->usageBar()},
        {"drive's trash", drive.trash},
        {"drive's switch", drive.toggle},
        {"Delete All Thumbnails…", pane->deleteAllButton()},
    };
    for (const auto& [what, control] : controls) {
        SCOPED_TRACE(what);
        const QRect placed(control->mapTo(&viewport, QPoint(0, 0)), control->size());
        EXPECT_GE(placed.left(), 0);
        // QRect::right() is left + width - 1, so a control that ends flush with the viewport has
        // exactly width - 1 here.
        EXPECT_LE(placed.right(), viewport.width() - 1);
    }
    for (const SettingsRow* row : {drive.row, pane->locationRow()}) {
        // Strictly less, as right() is the last column the text still covers: text and control may
        // touch but not share a column.
        EXPECT_LT(row->label()->geometry().right(), row->control()->geometry().left());
        EXPECT_LT(row->detail()->geometry().right(), row->control()->geometry().left());
    }
}

TEST_F(ThumbnailsPaneTest, TheDrivesBoxAppearsWithTheFirstScannedDrive)
{
    const MountedVolume v = volume("A", "Photos");
    const int64_t id = m_db->addDrive(v, v.manufacturer, std::nullopt);
    AppState& state = startQuiet();
    ThumbnailsPane pane(state);
    pane.show();
    EXPECT_EQ(pane.drivesBox(), nullptr);
    markScanned(id);
    // The scan is written straight to the database, so the coordinator is asked to read its drives
    // again; the pane must follow without being rebuilt.
    state.reloadDrives();
    ASSERT_TRUE(waitUntil([&] { return pane.drivesBox() != nullptr; }));
    EXPECT_NE(pane.driveRow(id).row, nullptr);
    EXPECT_EQ(pane.drivesBox()->title()->text(), QStringLiteral("Drives"));
}

TEST_F(ThumbnailsPaneTest, DeletingAllAsksFirstAndReturnKeepsTheThumbnails)
{
    connectedDrive("A", "Photos");
    AppState& state = startQuiet();
    QWidget window;
    // Owned by the window, which deletes it at the end of the test.
    auto* pane = new ThumbnailsPane(state, &window);
    window.show();
    // The button is enabled only when something is in use, and a disabled button takes no click,
    // so the first figures must be in before it is clicked.
    ASSERT_TRUE(waitUntil([&] { return pane->used() > 0; }));
    QTest::mouseClick(pane->deleteAllButton(), Qt::LeftButton);
    // A QPointer, because the dialog may be deleted once it is answered; a plain pointer would
    // then dangle.
    QPointer<AlertDialog> alert = pane->confirmation();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->parentWidget(), &window);
    EXPECT_EQ(alert->message(), QStringLiteral("Delete all thumbnails?"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("They are created again the next time each drive is connected."));
    EXPECT_EQ(alert->button(alert->defaultIndex())->text(), QStringLiteral("Cancel"));
    // The default button is the cancelling one, so a hasty Return deletes nothing, as the key
    // press below confirms.
    EXPECT_EQ(alert->defaultIndex(), alert->cancelIndex());
    QTest::keyClick(alert, Qt::Key_Return);
    settle();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(thumbsFolder() + "/A.thumbs")));

    QTest::mouseClick(pane->deleteAllButton(), Qt::LeftButton);
    alert = pane->confirmation();
    ASSERT_TRUE(alert);
    int destructive = -1;
    // The button is looked up by its text, so the test does not depend on the order of the
    // buttons.
    for (int i = 0; i < alert->buttonCount(); ++i) {
        if (alert->button(i)->text() == QStringLiteral("Delete All Thumbnails"))
            destructive = i;
    }
    ASSERT_GE(destructive, 0);
    alert->press(destructive);
    // Deleting and measuring again both take time; used() falling to 0 shows that the pane has the
    // new figures.
    ASSERT_TRUE(waitUntil([&] { return pane->used() == 0; }));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(thumbsFolder() + "/A.thumbs")));
    EXPECT_FALSE(pane->deleteAllButton()->isEnabled());
}

// The first measure is held while two more are asked for. Its 1000 is out of date when it returns
// and must not be applied; the two requests share call 2, whose 2000 is the only result shown.
TEST_F(ThumbnailsPaneTest, OfMeasuresInFlightOnlyTheNewestApplies)
{
    AppState& state = startQuiet();
    // Atomic because the measure runs on another thread than the test, and both touch these
    // values.
    std::atomic<bool> hold{true};
    std::atomic<int> calls{0};
    ThumbnailsPane pane(state);
    // Set before show(), so that the first measure the pane asks for is already this one. Only
    // call 1 waits for `hold`; its number also makes its result recognisable.
    pane.setMeasure([&](const std::string&) {
        const int call = ++calls;
        while (call == 1 && hold)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ThumbnailUsage::Figures figures;
        figures.used = call * 1000;
        return figures;
    });
    int applied = 0;
    QObject::connect(&pane, &ThumbnailsPane::usageChanged, &pane, [&] { ++applied; });
    pane.show();
    // Waits until call 1 is really running; requests made earlier could fold into it instead of
    // following it.
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    // Two more asked while the first runs fold into one.
    pane.refresh();
    pane.refresh();
    hold = false;
    ASSERT_TRUE(waitUntil([&] { return applied == 1; }));
    EXPECT_EQ(pane.used(), 2000);
    // Waits for all bodies to end before counting, so that a third measure or a late second signal
    // would still be noticed.
    EXPECT_TRUE(waitUntil([&] { return state.tasks().runningBodies() == 0; }));
    settle();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(applied, 1);
}

TEST_F(ThumbnailsPaneTest, APaneGoneBeforeItsMeasureEndsIsLeftAlone)
{
    AppState& state = startQuiet();
    // These two live outside the block because the measure goes on reading `hold` after the pane
    // is gone.
    std::atomic<bool> hold{true};
    std::atomic<bool> measured{false};
    {
        ThumbnailsPane pane(state);
        pane.setMeasure([&](const std::string&) {
            measured = true;
            while (hold)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return ThumbnailUsage::Figures{5000, {{"A", 5000}}};
        });
        pane.show();
        // The block ends while the measure is still held. The pane's destruction must not wait for
        // it: `hold` is cleared only afterwards, so waiting would never end.
        ASSERT_TRUE(waitUntil([&] { return measured.load(); }));
    }
    hold = false;
    EXPECT_TRUE(waitUntil([&] { return state.tasks().runningBodies() == 0; }));
    // Lets a result that is still queued be delivered. No value is left to compare: the test
    // passes if nothing touches the pane that is gone.
    settle();
}

} // namespace

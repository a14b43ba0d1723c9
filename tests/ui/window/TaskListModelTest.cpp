/*
 * Checks how a snapshot of drives, running scans, thumbnail jobs and finished outcomes becomes the
 * rows of the task list. Most tests fill a TaskSource by hand, pass it to items() and compare ids,
 * texts, status and the calls made when a row's actions run. The start points that scan estimates
 * are measured from live in a ScanStartStore outside the model, so a test can seed them or share
 * them between two models. The last tests start a coordinator and take the snapshot from it with
 * TaskSource::read, which brings in the settings and the thumbnail estimate.
 */
#include "ui/window/TaskListModel.h"

#include "catalog/IsolatedName.h"
#include "ui/window/TimeLeftText.h"

#include "support/CoordinatorHarness.h"
#include "support/EndCoordinator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Without a uuid the drive gets one made from its id, so drive 5 is "uuid-5". WaitingThumbnailsRow
// relies on that form to match a drive against the switched-off volumes.
Drive makeDrive(int64_t id, const std::string& name, int64_t used, const std::string& uuid = {})
{
    Drive d;
    d.id = id;
    d.name = name;
    d.used = used;
    d.volumeUUID = uuid.empty() ? "uuid-" + std::to_string(id) : uuid;
    return d;
}

// Passes the name through isolatedName, as the rows do, so an exact comparison also covers the
// invisible direction marks around it.
QString quoted(const char* prefix, const std::string& name)
{
    return QString::fromUtf8(prefix) + QStringLiteral("“") + isolatedName(name) + QStringLiteral("”");
}

// Joins label and meta with a colon even when the meta is empty, which is why a bare failure text
// is expected as "Disk full: " with a trailing space.
std::vector<std::string> texts(const std::vector<TaskDetail>& details)
{
    std::vector<std::string> out;
    for (const TaskDetail& d : details)
        out.push_back((d.label + QStringLiteral(": ") + d.meta).toStdString());
    return out;
}

std::vector<std::string> ids(const std::vector<TaskItem>& items)
{
    std::vector<std::string> out;
    for (const TaskItem& item : items)
        out.push_back(item.id.toStdString());
    return out;
}

// The model on a clock the test sets, with the calls its rows make written down.
class TaskListModelTest : public testing::Test {
protected:
    // The callbacks write into the fixture's own list, so models that a test builds locally report
    // to the same place as the fixture's model. A dismissal also records its step number, since
    // one drive can have a row for each step.
    TaskCommands recording()
    {
        return {
            .openDrive = [this](int64_t id) { calls.push_back("open " + std::to_string(id)); },
            .cancelScan = [this](int64_t id) { calls.push_back("cancel " + std::to_string(id)); },
            .pauseThumbnails = [this](int64_t id) { calls.push_back("pause " + std::to_string(id)); },
            .scanAgain = [this](int64_t id) { calls.push_back("scan " + std::to_string(id)); },
            .dismiss =
                [this](int64_t id, TaskKey::Step step) {
                    calls.push_back("dismiss " + std::to_string(id) + "-" + std::to_string(int(step)));
                },
        };
    }

    FakeClock clock;
    ScanStartStore starts;
    std::vector<std::string> calls;
    // Declared last: it is built from the clock and the store above, keeps following their
    // changes, and so has to be destroyed before them.
    TaskListModel model{clock, starts, recording()};
};

TEST_F(TaskListModelTest, NoDrivesNoRows)
{
    EXPECT_TRUE(model.items(TaskSource{}).empty());
    // A notice on its own adds no row; rows come from drives.
    TaskSource notice;
    notice.thumbNotice.emplace(QStringLiteral("Thumbnail storage is full"));
    EXPECT_TRUE(model.items(notice).empty());
}

// A scan of `used` bytes whose start point (if any) was taken `elapsed` seconds ago at `startBytes`.
struct ScanCase {
    const char* name;
    int64_t used;
    int64_t bytes;
    std::optional<std::pair<double, int64_t>> start; // seconds ago, bytes then
    // Expected bytes over used, held at 0.99 so that a running scan never reads as complete: 5,000
    // of 4,000 would be 1.25. There is no value when used is 0, as there is nothing to divide by.
    std::optional<double> fraction;
    std::vector<std::string> details;
};

// The time left is the remaining bytes divided by the rate since the start point. It is given only
// when the start point is more than 8 s old and bytes were gained since; otherwise the row says it
// is estimating. In the last case 1,000 bytes in 10 s leave 390,000 to read at 100 a second, which
// is 3,900 s or 1 hr, 5 min.
TEST_F(TaskListModelTest, ScanRowFiguresAndTimeLeft)
{
    // A start point 10 s old at 1,000 bytes: each case's gain is measured over 10 s.
    const ScanCase cases[] = {
        {"nothing used: no fraction, no progress, no time left",
         0,
         5000,
         std::pair{20.0, 1000},
         std::nullopt,
         {"Folders: 1,234", "Read: 5 KB", "Current folder: RAW"}},
        {"no start point yet",
         100000,
         5000,
         std::nullopt,
         0.05,
         {"Folders: 1,234", "Read: 5 KB", "Progress: 5%", "Time left: estimating…", "Current folder: RAW"}},
        {"more read than used: capped, and under a minute",
         4000,
         5000,
         std::pair{9.0, 1000},
         0.99,
         {"Folders: 1,234", "Read: 5 KB", "Progress: 99%", "Time left: less than a minute left",
          "Current folder: RAW"}},
        {"exactly 8 s: still estimating",
         100000,
         5000,
         std::pair{8.0, 1000},
         0.05,
         {"Folders: 1,234", "Read: 5 KB", "Progress: 5%", "Time left: estimating…", "Current folder: RAW"}},
        {"nothing gained: estimating",
         100000,
         1000,
         std::pair{30.0, 1000},
         0.01,
         {"Folders: 1,234", "Read: 1 KB", "Progress: 1%", "Time left: estimating…", "Current folder: RAW"}},
        // 1,000 bytes in 10 s: 100 bytes a second.
        {"59.9 s left",
         1000 + 5990,
         1000,
         std::pair{10.0, 0},
         1000.0 / 6990,
         {"Folders: 1,234", "Read: 1 KB", "Progress: 14%", "Time left: less than a minute left",
          "Current folder: RAW"}},
        {"60 s left",
         1000 + 6000,
         1000,
         std::pair{10.0, 0},
         1000.0 / 7000,
         {"Folders: 1,234", "Read: 1 KB", "Progress: 14%", "Time left: about 1 min left", "Current folder: RAW"}},
        {"3600 s left",
         1000 + 360000,
         1000,
         std::pair{10.0, 0},
         1000.0 / 361000,
         {"Folders: 1,234", "Read: 1 KB", "Progress: 0%", "Time left: about 1 hr left", "Current folder: RAW"}},
        {"3900 s left",
         1000 + 390000,
         1000,
         std::pair{10.0, 0},
         1000.0 / 391000,
         {"Folders: 1,234", "Read: 1 KB", "Progress: 0%", "Time left: about 1 hr, 5 min left", "Current folder: RAW"}},
    };
    for (const ScanCase& c : cases) {
        // A store for each case, because all cases use drive 7 and a start point left by one would
        // change the estimate of the next.
        ScanStartStore store;
        TaskListModel m(clock, store, recording());
        const Drive drive = makeDrive(7, "Photos", c.used);
        if (c.start)
            store.remember(7, {Date{clock.current.secondsSince1970 - c.start->first}, c.start->second});
        TaskSource source;
        source.drives = {drive};
        // The path ends in a slash, yet the row is expected to name its last real folder, RAW.
        source.scans[7] = ScanProgress{12345, 1234, c.bytes, "DCIM/2024/RAW/", 0};
        // With thumbnails on, a waiting thumbnails row would follow the scan row and the count
        // below would be 2.
        source.thumbsEnabled = false;
        const std::vector<TaskItem> items = m.items(source);
        ASSERT_EQ(items.size(), 1u) << c.name;
        const TaskItem& row = items[0];
        EXPECT_EQ(row.id, QStringLiteral("7-1")) << c.name;
        EXPECT_EQ(row.step, 1);
        EXPECT_EQ(row.label, quoted("Scanning ", "Photos"));
        EXPECT_EQ(row.amount, QStringLiteral("12,345 files"));
        EXPECT_EQ(row.status, TaskItem::Status::running(c.fraction)) << c.name;
        EXPECT_EQ(texts(row.details), c.details) << c.name;
        // A running scan can be cancelled, but retry and dismiss belong to finished rows.
        EXPECT_FALSE(row.retry);
        EXPECT_FALSE(row.dismiss);
        ASSERT_EQ(row.actions.size(), 2u);
        EXPECT_EQ(row.actions[0].title, QStringLiteral("Open this drive"));
        EXPECT_EQ(row.actions[1].title, QStringLiteral("Cancel the scan"));
    }
}

TEST_F(TaskListModelTest, TheFileCountTakesItsForm)
{
    const Drive drive = makeDrive(3, "Archive", 100'000'000);
    const std::pair<int64_t, const char*> cases[] = {{0, "0 files"}, {1, "1 file"}, {2, "2 files"}};
    for (const auto& [files, amount] : cases) {
        TaskSource source;
        source.drives = {drive};
        source.scans[3] = ScanProgress{files, 1, 400, "", 0};
        // The scan row is the first of the drive's rows. Thumbnails are on by default, so a
        // waiting row comes after it.
        EXPECT_EQ(model.items(source).at(0).amount, QString::fromUtf8(amount)) << files;
    }
}

TEST_F(TaskListModelTest, ARowFirstSeenMidScanMeasuresFromThatMoment)
{
    const Drive drive = makeDrive(3, "Archive", 100'000'000);
    TaskSource source;
    source.drives = {drive};
    source.scans[3] = ScanProgress{10, 1, 400'000, "", 0};

    TaskItem row = model.items(source).at(0);
    // Nothing is stored for this drive yet, so there is no rate. Index 3 is the time left, after
    // folders, read and progress.
    EXPECT_EQ(texts(row.details).at(3), "Time left: estimating…");
    // The row comes into view: its start point is now and 400,000 bytes.
    row.onAppearOnce();
    EXPECT_EQ(starts.find(3), (ScanStartStore::StartPoint{clock.current, 400'000}));

    // 9 s later 90,000 bytes more: 10,000 a second, 510,000 to go.
    clock.current.secondsSince1970 += 9;
    source.scans[3].bytes = 490'000;
    row = model.items(source).at(0);
    // Of the 100,000,000 bytes used, 99,510,000 are still unread. At 10,000 a second they take
    // 9,951 s, which is 2 hr, 45 min and 51 s, and the seconds are dropped. The 9 s that passed
    // are also just enough to be past the 8 s limit.
    EXPECT_EQ(texts(row.details).at(3), "Time left: about 2 hr, 45 min left");

    // Another placement of the list shows the row anew: the start point stays, the estimate goes on.
    TaskListModel elsewhere(clock, starts, recording());
    TaskItem again = elsewhere.items(source).at(0);
    again.onAppearOnce();
    // This would be 490,000 if the second appearance had replaced the start point. The text below
    // was built before that call, so only the store can show it.
    EXPECT_EQ(starts.find(3)->bytes, 400'000);
    EXPECT_EQ(texts(again.details).at(3), "Time left: about 2 hr, 45 min left");

    // The scan ends: the next build forgets the start point, so a new scan measures anew.
    source.scans.clear();
    // Called for its effect on the store; the returned rows are not needed.
    model.items(source);
    EXPECT_EQ(starts.find(3), std::nullopt);
}

TEST_F(TaskListModelTest, WaitingThumbnailsRow)
{
    const struct {
        const char* name;
        bool enabled;
        // Volume uuids, not drive ids, for which thumbnails are switched off. The drive below has
        // "uuid-5", so the list with "uuid-6" leaves it alone.
        std::set<std::string> off;
        bool waiting;
    } cases[] = {
        {"thumbnails on", true, {}, true},
        {"thumbnails off", false, {}, false},
        {"off for this volume", true, {"uuid-5"}, false},
        {"off for another volume", true, {"uuid-6"}, true},
    };
    for (const auto& c : cases) {
        TaskSource source;
        source.drives = {makeDrive(5, "Card", 0)};
        source.scans[5] = ScanProgress{};
        source.thumbsEnabled = c.enabled;
        source.thumbsOffDrives = c.off;
        const std::vector<TaskItem> items = model.items(source);
        // The scan row is there in each case; only the second row depends on the thumbnail
        // settings.
        ASSERT_EQ(items.size(), c.waiting ? 2u : 1u) << c.name;
        if (!c.waiting)
            continue;
        const TaskItem& row = items[1];
        EXPECT_EQ(row.id, QStringLiteral("5-2"));
        EXPECT_EQ(row.step, 2);
        EXPECT_EQ(row.label, quoted("Thumbnails ", "Card"));
        EXPECT_EQ(row.amount, QStringLiteral("Waiting"));
        EXPECT_EQ(row.status, TaskItem::Status::pending());
        EXPECT_EQ(texts(row.details), std::vector<std::string>{"Starts when the scan is finished: "});
        EXPECT_TRUE(row.actions.empty());
        // Unlike the scan row it has no hook for coming into view, as a step that has not begun
        // has no start point to record.
        EXPECT_FALSE(row.retry || row.dismiss || row.onAppearOnce);
    }
}

TEST_F(TaskListModelTest, FinishedRows)
{
    const Date at{1'800'000'000};
    const struct {
        const char* name;
        TaskKey::Step step;
        TaskOutcome outcome;
        bool connected;
        // Puts the drive in thumbTasks without any job progress. After a successful scan that
        // gives a waiting thumbnails row; after a failed scan it gives none, as the second
        // failed-or-done pair of cases shows.
        bool jobRegistered;
        std::vector<std::string> rows; // id, label, amount
        std::vector<std::string> details;
        std::vector<std::string> actions;
        // Only a failed scan of a connected drive can be retried. A failed thumbnail step cannot,
        // even with the drive connected.
        bool retry;
    } cases[] = {
        {"scan done, thumbnail job not reported yet",
         TaskKey::Step::scan,
         {false, "12,345 files", at},
         true,
         true,
         {"9-1 Scan “Disk” 12,345 files", "9-2 Thumbnails “Disk” Waiting"},
         {},
         {"Open this drive"},
         false},
        {"scan done, no thumbnail job",
         TaskKey::Step::scan,
         {false, "12,345 files", at},
         true,
         false,
         {"9-1 Scan “Disk” 12,345 files"},
         {},
         {"Open this drive"},
         false},
        {"scan failed, connected",
         TaskKey::Step::scan,
         {true, "The drive could not be read.", at},
         true,
         true,
         {"9-1 Scan “Disk” "},
         {"The drive could not be read.: "},
         {"Open this drive", "Scan again"},
         true},
        {"scan failed, not connected",
         TaskKey::Step::scan,
         {true, "The drive could not be read.", at},
         false,
         false,
         {"9-1 Scan “Disk” "},
         {"The drive could not be read.: "},
         {"Open this drive"},
         false},
        {"thumbnails done",
         TaskKey::Step::thumbnails,
         {false, "80 thumbnails", at},
         true,
         false,
         {"9-2 Thumbnails “Disk” 80 thumbnails"},
         {},
         {"Open this drive"},
         false},
        {"thumbnails failed",
         TaskKey::Step::thumbnails,
         {true, "Disk full", at},
         true,
         false,
         {"9-2 Thumbnails “Disk” "},
         {"Disk full: "},
         {"Open this drive"},
         false},
    };
    for (const auto& c : cases) {
        // The model and its call list are shared by all cases, so calls of the previous case have
        // to go first.
        calls.clear();
        TaskSource source;
        source.drives = {makeDrive(9, "Disk", 100)};
        source.finishedTasks[{9, c.step}] = c.outcome;
        if (c.connected)
            source.connected.insert(9);
        if (c.jobRegistered)
            source.thumbTasks.insert(9);
        const std::vector<TaskItem> items = model.items(source);
        std::vector<std::string> rows;
        for (const TaskItem& item : items) {
            // The isolate marks around the name are not part of what is compared.
            QString label = item.label;
            label.remove(QChar(0x2068)).remove(QChar(0x2069));
            rows.push_back((item.id + QLatin1Char(' ') + label + QLatin1Char(' ') + item.amount).toStdString());
        }
        EXPECT_EQ(rows, c.rows) << c.name;
        const TaskItem& row = items.at(0);
        EXPECT_EQ(row.status, c.outcome.failed ? TaskItem::Status::failed() : TaskItem::Status::done()) << c.name;
        // A successful outcome puts its summary in the amount and has no details. A failed one
        // leaves the amount empty and shows the summary as its single detail.
        EXPECT_EQ(texts(row.details), c.details) << c.name;
        std::vector<std::string> actions;
        for (const TaskAction& a : row.actions)
            actions.push_back(a.title.toStdString());
        EXPECT_EQ(actions, c.actions) << c.name;
        EXPECT_EQ(bool(row.retry), c.retry) << c.name;
        EXPECT_FALSE(row.onAppearOnce);

        // Each action reaches the coordinator for this drive and step.
        for (const TaskAction& a : row.actions)
            a.run();
        if (row.retry)
            row.retry();
        // Stops the test here rather than calling an empty callback.
        ASSERT_TRUE(row.dismiss);
        row.dismiss();
        // The calls in the order they were made: the open link, then for a retryable scan one
        // "scan 9" from the "Scan again" link and another from the retry callback, and last the
        // dismissal.
        std::vector<std::string> expected{"open 9"};
        if (c.retry)
            expected.insert(expected.end(), {"scan 9", "scan 9"});
        expected.push_back("dismiss 9-" + std::to_string(int(c.step)));
        EXPECT_EQ(calls, expected) << c.name;
    }
}

TEST_F(TaskListModelTest, ThumbnailJobRow)
{
    const struct {
        const char* name;
        // Files done, files in total and thumbnails created come first. Done and created are
        // separate figures: 1,500 of 3,000 can go with 1,450 created.
        ThumbnailJobProgress progress;
        // Seconds left as the snapshot gives them; the model only words them, so 125 s becomes
        // "about 2 min left". Without an entry the row says it is estimating.
        std::optional<double> left;
        // The fraction may reach 1.0 here, where a running scan stops at 0.99.
        TaskItem::Status status;
        const char* amount;
        std::vector<std::string> details;
    } cases[] = {
        {"nothing done yet",
         {0, 400, 0, 0},
         std::nullopt,
         TaskItem::Status::running(0.0),
         "0 of 400",
         {"Created: 0", "Progress: 0%", "Time left: estimating…"}},
        {"under a minute",
         {1, 4, 1, 0},
         30.0,
         TaskItem::Status::running(0.25),
         "1 of 4",
         {"Created: 1", "Progress: 25%", "Time left: less than a minute left"}},
        {"minutes",
         {1500, 3000, 1450, 0},
         125.0,
         TaskItem::Status::running(0.5),
         "1,500 of 3,000",
         {"Created: 1,450", "Progress: 50%", "Time left: about 2 min left"}},
        {"all done: not capped",
         {8, 8, 8, 0},
         0.0,
         TaskItem::Status::running(1.0),
         "8 of 8",
         {"Created: 8", "Progress: 100%", "Time left: less than a minute left"}},
    };
    for (const auto& c : cases) {
        calls.clear();
        TaskSource source;
        source.drives = {makeDrive(4, "Camera", 10)};
        source.thumbJobs[4] = c.progress;
        if (c.left)
            source.thumbnailTimeLeft[4] = *c.left;
        const std::vector<TaskItem> items = model.items(source);
        ASSERT_EQ(items.size(), 1u) << c.name;
        const TaskItem& row = items[0];
        EXPECT_EQ(row.id, QStringLiteral("4-2"));
        EXPECT_EQ(row.label, quoted("Creating thumbnails ", "Camera"));
        EXPECT_EQ(row.amount.toStdString(), c.amount) << c.name;
        EXPECT_EQ(row.status, c.status) << c.name;
        EXPECT_EQ(texts(row.details), c.details) << c.name;
        ASSERT_EQ(row.actions.size(), 2u);
        EXPECT_EQ(row.actions[1].title, QStringLiteral("Pause"));
        row.actions[1].run();
        EXPECT_EQ(calls, std::vector<std::string>{"pause 4"});
    }
}

TEST_F(TaskListModelTest, RowsFollowTheDrivesAndAreCutAtMaxRows)
{
    TaskSource source;
    // Deliberately not in id order, so the expected ids show that rows keep the order of the
    // drives.
    for (int64_t id : {3, 1, 2})
        source.drives.push_back(makeDrive(id, "D" + std::to_string(id), 100));
    source.scans[1] = ScanProgress{};
    source.scans[2] = ScanProgress{};
    // Drive 3 has a finished scan and a running thumbnail job at once. Both get a row, the scan
    // first.
    source.thumbJobs[3] = ThumbnailJobProgress{1, 2, 1, 0};
    source.finishedTasks[{3, TaskKey::Step::scan}] = TaskOutcome{false, QStringLiteral("5 files"), Date{}};
    std::vector<TaskItem> items = model.items(source);
    EXPECT_EQ(ids(items), (std::vector<std::string>{"3-1", "3-2", "1-1", "1-2", "2-1", "2-2"}));

    // The figure after the cut is what was left out: six rows cut at 4 leave 2, and a limit of 0
    // shows none and leaves all 6.
    const struct {
        int maxRows;
        size_t shown;
        int more;
    } cuts[] = {{4, 4, 2}, {6, 6, 0}, {5, 5, 1}, {0, 0, 6}};
    for (const auto& cut : cuts) {
        const TaskListModel::Visible visible = TaskListModel::visibleRows(items, cut.maxRows);
        EXPECT_EQ(visible.rows.size(), cut.shown) << cut.maxRows;
        EXPECT_EQ(visible.more, cut.more) << cut.maxRows;
    }
    EXPECT_EQ(TaskListModel::moreText(2), QStringLiteral("+ 2 more"));
    // Printed without a thousands separator, unlike the file counts in the rows.
    EXPECT_EQ(TaskListModel::moreText(12345), QStringLiteral("+ 12345 more"));
}

TEST(TimeLeftText, DurationsAreTruncatedWithZeroUnitsLeftOut)
{
    // Hours are not turned into days: 90,061 s are 25 hr, 1 min and a dropped second. The huge
    // last value is held at 1e15 s: 277,777,777,777 hr make 999,999,999,997,200 s, 46 min add
    // 2,760, and the remaining 40 s are dropped.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {59.9, "less than a minute left"},
        {60, "about 1 min left"},
        {119.9, "about 1 min left"},
        {750, "about 12 min left"},
        {3599, "about 59 min left"},
        {3600, "about 1 hr left"},
        {3659, "about 1 hr left"},
        {3900, "about 1 hr, 5 min left"},
        {7200, "about 2 hr left"},
        {90061, "about 25 hr, 1 min left"},
        {1e30, "about 277,777,777,777 hr, 46 min left"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeLeftText::remaining(c.seconds).toStdString(), c.text) << c.seconds;
}

// The coordinator's state and settings as the task list reads them.
using TaskSourceTest = CoordinatorFixture;

TEST_F(TaskSourceTest, OnlyTheTextFalseSwitchesThumbnailsOff)
{
    AppState& state = start();
    const struct {
        // No value means the key is removed, which counts as on. Texts such as "0" and "no" count
        // as on too.
        std::optional<QString> stored;
        bool enabled;
    } cases[] = {
        {std::nullopt, true},        {QStringLiteral("false"), false}, {QStringLiteral("true"), true},
        {QStringLiteral("0"), true}, {QStringLiteral("no"), true},
    };
    for (const auto& c : cases) {
        if (c.stored)
            m_settings->setValue(QStringLiteral("thumbsEnabled"), *c.stored);
        else
            m_settings->remove(QStringLiteral("thumbsEnabled"));
        EXPECT_EQ(TaskSource::read(state).thumbsEnabled, c.enabled) << (c.stored ? c.stored->toStdString() : "absent");
    }
    m_settings->setValue(QStringLiteral("thumbsOffDrives"), QStringList{QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(TaskSource::read(state).thumbsOffDrives, (std::set<std::string>{"A", "B"}));
    // A plain string is read as a list of one volume.
    m_settings->setValue(QStringLiteral("thumbsOffDrives"), QStringLiteral("C"));
    EXPECT_EQ(TaskSource::read(state).thumbsOffDrives, (std::set<std::string>{"C"}));
}

} // namespace

namespace {

TEST_F(TaskSourceTest, AThumbnailJobEstimatesOnceAFileIsDoneAndMoreThan8sPassed)
{
    const MountedVolume v = volume("A", "Photos");
    m_watcher.mountedAtStart.push_back(v);
    // The job has to be still running when the rows are read, so it is held here and released at
    // the end of each case.
    m_thumbs.hold = true;
    const struct {
        ThumbnailJobProgress progress;
        double after;
        const char* timeLeft;
    } cases[] = {
        {{0, 4, 0, 0}, 30, "estimating…"},
        {{1, 4, 1, 0}, 8, "estimating…"},
        // One file in 8.5 s, three to go.
        {{1, 4, 1, 0}, 8.5, "less than a minute left"},
    };
    for (const auto& c : cases) {
        startOver();
        const int64_t driveId = m_db->addDrive(v, v.manufacturer, std::nullopt);
        markScanned(driveId);
        m_thumbs.progress = c.progress;
        m_thumbs.forgetRuns();
        AppState& state = start();
        state.startThumbnails(driveId);
        // The job must be listed before the clock moves, so that the added seconds count as its
        // running time.
        ASSERT_TRUE(waitUntil([&] { return state.thumbJobs().contains(driveId); }));
        m_clock.current.secondsSince1970 += c.after;

        // A clock apart from the coordinator's m_clock. The thumbnail estimate arrives ready-made
        // in the snapshot, so the model's own clock has no part in it.
        FakeClock clock;
        ScanStartStore starts;
        TaskListModel model(clock, starts, TaskCommands::of(state));
        const std::vector<TaskItem> items = model.items(TaskSource::read(state));
        ASSERT_EQ(items.size(), 1u);
        // Index 2 is the time left, after created and progress. In the last case three files at
        // 8.5 s each make 25.5 s.
        EXPECT_EQ(items[0].details.at(2).meta.toStdString(), c.timeLeft) << c.after;
        m_thumbs.released = true;
        EXPECT_TRUE(endCoordinator(m_state));
        // Set back so that the next case's job is held again.
        m_thumbs.released = false;
    }
}

} // namespace

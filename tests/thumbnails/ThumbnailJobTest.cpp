/*
 * Runs thumbnail jobs over made-up file lists and checks how the work is cut into slices, when
 * rows reach the store and which reason ends a run early. CountingMaker takes the place of a real
 * image maker: the job calls its lambda from several threads, and atomics count the calls. The
 * fixture builds its jobs around one store in a temporary folder, and run() appends the progress
 * reports to m_reports, which a test must clear before it judges a second run.
 */
#include "thumbnails/ThumbnailJob.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Outcome = ThumbnailJob::Outcome;
using Progress = ThumbnailJob::Progress;

// Size and time rise with the index, so no two files of one list can be mistaken for each other
// when the plan looks for moves. Every tenth file is .bad: among 30 files these are indexes 9, 19
// and 29.
std::vector<MediaFile> mediaFiles(int count, const std::string& folder = "DCIM")
{
    std::vector<MediaFile> files;
    for (int i = 0; i < count; ++i) {
        const std::string name = "IMG_" + std::to_string(1000 + i) + (i % 10 == 9 ? ".bad" : ".jpg");
        files.push_back({folder + "/" + name, name, 1000 + i, 1.7e9 + i, MediaKind::photo});
    }
    return files;
}

// A maker that counts itself: how many run at once, how often it was called; files named .bad
// give no image.
struct CountingMaker {
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> calls{0};
    // Called on the job's worker threads with no lock held, so a test that collects data in it
    // needs its own mutex.
    std::function<void(const MediaFile&)> onCall;
    // The first this many calls wait for one another, so that the most at once is reached
    // however slowly the pool's threads start.
    int meetFirst = 3;

    // The lambda holds this object's address, so the CountingMaker must outlive the job and every
    // copy of the maker.
    ThumbnailJob::Maker maker()
    {
        return [this](const std::string&, const MediaFile& file, int px) -> std::optional<QByteArray> {
            const int now = ++running;
            int most = mostAtOnce.load();
            // Raises the maximum without a lock. A failed exchange reloads most, so the loop ends
            // when this call's number is stored or another thread has stored one at least as high.
            while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) { }
            // With meetFirst at 3, calls 1 and 2 poll until call 3 has raised running to 3, and
            // from call 4 on nobody waits. A value above the job's concurrency could not be
            // reached and would last until the cap.
            if (++calls <= meetFirst) {
                // Bounded only so that a test that would hang ends: on a loaded machine the other
                // workers can take seconds to start.
                const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (running.load() < meetFirst && std::chrono::steady_clock::now() < cap)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (onCall)
                onCall(file);
            // Long enough for the others of the slice to start meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            --running;
            if (file.name.ends_with(".bad"))
                return std::nullopt;
            return QByteArray("heic:") + QByteArray::fromStdString(file.path) + ":" + QByteArray::number(px);
        };
    }
};

class ThumbnailJobTest : public testing::Test {
protected:
    std::string storageDir() const { return m_dir.filePath(QStringLiteral("Thumbnails")).toStdString(); }
    // A connection of its own counts what is written to the file, not the rows a job still has in
    // hand, and lets a maker's thread ask in the middle of a run. No answer gives -1, which
    // matches no expected count.
    int64_t rows() const
    {
        Connection reader(m_store->path());
        return reader.scalar("SELECT count(*) FROM thumbs").value_or(-1);
    }
    // driveGone is replaced because the root is no mount point: the job's own check would end the
    // run before its first image. The limit of 1 << 40 bytes is far above what these tests write.
    ThumbnailJob job(CountingMaker& maker, int concurrency = 3)
    {
        ThumbnailJob j;
        j.store = m_store;
        j.root = m_dir.filePath(QStringLiteral("volume")).toStdString();
        j.px = 256;
        j.concurrency = concurrency;
        j.limitBytes = int64_t(1) << 40;
        j.storageDir = storageDir();
        j.maker = maker.maker();
        j.driveGone = [] { return false; };
        return j;
    }
    ThumbnailJob::Result run(const ThumbnailJob& j, const std::vector<MediaFile>& files, std::stop_token stop = {})
    {
        return j.run(
            files, [this](const Progress& p) { m_reports.push_back(p); }, stop);
    }

    // Must stay before m_store, whose initialiser takes its path from this folder. Members are
    // destroyed in reverse, so the fixture lets go of the store before the folder is deleted.
    QTemporaryDir m_dir;
    std::shared_ptr<ThumbnailStore> m_store = std::make_shared<ThumbnailStore>(storageDir() + "/drive.thumbs");
    std::vector<Progress> m_reports;
};

TEST_F(ThumbnailJobTest, ThirtyFilesAreMadeInSlicesOf24And6)
{
    CountingMaker maker;
    const auto result = run(job(maker), mediaFiles(30));
    EXPECT_EQ(result.outcome, Outcome::finished);
    // The fields are done, total, created and failed. Files 9 and 19 fail in the first slice, so
    // 22 of 24 are created; file 29 fails in the second, which makes 27 of 30. The closing report
    // repeats the last state.
    const std::vector<Progress> expected = {{0, 30, 0, 0}, {24, 30, 22, 2}, {30, 30, 27, 3}, {30, 30, 27, 3}};
    EXPECT_EQ(m_reports, expected);
    EXPECT_EQ(rows(), 27);
    EXPECT_EQ(maker.mostAtOnce, 3);
    EXPECT_EQ(result.plan.work.size(), 30u);

    // The next run finds everything up to date but the files that gave no image.
    m_reports.clear();
    run(job(maker), mediaFiles(30));
    EXPECT_EQ(m_reports.front(), (Progress{0, 3, 0, 0}));
}

TEST_F(ThumbnailJobTest, RowsAreWrittenInBatchesOfAtLeast48)
{
    CountingMaker maker;
    std::vector<int64_t> rowsSeen;
    std::mutex seen;
    maker.onCall = [&](const MediaFile& file) {
        // The first file of each slice: what the store holds before the slice.
        const int index = std::stoi(file.name.substr(4, 4)) - 1000;
        if (index % 24 == 0) {
            std::lock_guard held(seen);
            rowsSeen.push_back(rows());
        }
    };
    std::vector<MediaFile> files = mediaFiles(100);
    // Each file must give an image here, or the row counts would not be multiples of 24. The path
    // is rebuilt below to agree with the new name.
    for (MediaFile& f : files)
        f.name = f.name.substr(0, 8) + ".jpg";
    for (MediaFile& f : files)
        f.path = "DCIM/" + f.name;
    const auto result = run(job(maker), files);
    EXPECT_EQ(result.outcome, Outcome::finished);
    // The slices start at 0, 24, 48, 72 and 96. After the first slice its 24 rows are still in
    // hand; after the second all 48 are written together. The last 4 rows are written at the end
    // of the run.
    EXPECT_EQ(rowsSeen, (std::vector<int64_t>{0, 0, 48, 48, 96}));
    EXPECT_EQ(rows(), 100);
}

TEST_F(ThumbnailJobTest, ACancelDuringSliceThreeFinishesTheSliceWritesItAndStops)
{
    CountingMaker maker;
    std::stop_source cancel;
    maker.onCall = [&](const MediaFile& file) {
        // Index 50 lies in the third slice, 48 to 71, so 72 files are done when the run stops.
        if (file.name == "IMG_1050.jpg")
            cancel.request_stop();
    };
    const auto result = run(job(maker), mediaFiles(100), cancel.get_token());
    EXPECT_EQ(result.outcome, Outcome::cancelled);
    // The reports are 0, 24, 48 and 72: a cancelled run adds no closing report.
    ASSERT_EQ(m_reports.size(), 4u);
    EXPECT_EQ(m_reports.back().done, 72);
    EXPECT_EQ(maker.calls, 72);
    EXPECT_EQ(rows(), m_reports.back().created);
}

TEST_F(ThumbnailJobTest, AStopWritesTheRowsInHandWhileASlowFileStillRuns)
{
    CountingMaker maker;
    maker.meetFirst = 0;
    std::mutex gate;
    std::condition_variable opened;
    bool open = false;
    maker.onCall = [&](const MediaFile& file) {
        if (file.name != "IMG_1000.jpg")
            return;
        // The first file holds one of the three workers here while the other two work off the
        // remaining 23 files of the slice.
        std::unique_lock held(gate);
        opened.wait(held, [&] { return open; });
    };
    const ThumbnailJob::Maker counted = maker.maker();
    std::atomic<int> returned{0};
    ThumbnailJob j = job(maker);
    // maker.calls rises when a call starts and so includes the one held at the gate. This wrapper
    // counts the calls that have returned.
    j.maker = [&](const std::string& root, const MediaFile& file, int px) {
        auto heic = counted(root, file, px);
        ++returned;
        return heic;
    };
    std::stop_source stop;
    ThumbnailJob::Result result;
    // Two slices: the stop ends the run before the second.
    std::thread running([&] { result = run(j, mediaFiles(30), stop.get_token()); });

    const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (returned < 23 && std::chrono::steady_clock::now() < cap)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    stop.request_stop();
    // Read as the views read, through the store's own lock.
    while (m_store->all().empty() && std::chrono::steady_clock::now() < cap)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // These are expectations, not assertions: leaving the test before the join would destroy a
    // joinable thread and end the process, and the gate must still be opened for join() to return.
    EXPECT_FALSE(m_store->all().empty()) << "the rows in hand wait for the slow file";
    EXPECT_EQ(returned, 23);
    {
        std::lock_guard held(gate);
        open = true;
    }
    opened.notify_all();
    running.join();

    EXPECT_EQ(result.outcome, Outcome::cancelled);
    // The slow file's row too, once it came.
    EXPECT_EQ(rows(), 22);
    EXPECT_EQ(maker.calls, 24);
}

TEST_F(ThumbnailJobTest, EarlyEndsAreTestedBeforeEachSliceInTheirOrder)
{
    struct Case {
        const char* what;
        bool cancelled;
        // The number of times driveGone answers no before it answers yes. With 1, the test before
        // the first slice passes and the one before the second ends the run, after 24 calls.
        int goneAfterCalls; // -1: never
        int64_t limitBytes;
        Outcome outcome;
        int calls;
    };
    const Case cases[] = {
        {"a limit of 0 stops before any image", false, -1, 0, Outcome::storageFull, 0},
        {"the drive gone after the first slice", false, 1, int64_t(1) << 40, Outcome::driveGone, 24},
        {"cancelled comes before gone and full", true, 0, 0, Outcome::cancelled, 0},
        {"gone comes before full", false, 0, 0, Outcome::driveGone, 0},
    };
    for (const Case& c : cases) {
        CountingMaker maker;
        ThumbnailJob j = job(maker);
        int tests = 0;
        j.driveGone = [&] { return c.goneAfterCalls >= 0 && tests++ >= c.goneAfterCalls; };
        j.limitBytes = c.limitBytes;
        std::stop_source stop;
        if (c.cancelled)
            stop.request_stop();
        m_reports.clear();
        // The case's text serves as the folder while names, sizes and times stay the same. To a
        // later case the rows made by the second one are moved files, not removed ones, so 22
        // remain at the end.
        EXPECT_EQ(run(j, mediaFiles(60, c.what), stop.get_token()).outcome, c.outcome) << c.what;
        EXPECT_EQ(maker.calls, c.calls) << c.what;
    }
    // What the interrupted slice made was kept.
    EXPECT_EQ(m_store->all().size(), 22u);
}

TEST_F(ThumbnailJobTest, ConcurrencyZeroMakesOneImageAtATimeInSlicesOf8)
{
    CountingMaker maker;
    // With one image at a time, a meeting of three would never come about and the first calls
    // would wait for the cap.
    maker.meetFirst = 1;
    run(job(maker, 0), mediaFiles(20));
    EXPECT_EQ(maker.mostAtOnce, 1);
    std::vector<int64_t> done;
    for (const Progress& p : m_reports)
        done.push_back(p.done);
    EXPECT_EQ(done, (std::vector<int64_t>{0, 8, 16, 20, 20}));
}

TEST_F(ThumbnailJobTest, TwoJobsAtOnceKeepTheirOwnLimitOfMakers)
{
    QTemporaryDir otherDir;
    auto otherStore = std::make_shared<ThumbnailStore>(otherDir.filePath(QStringLiteral("other.thumbs")).toStdString());
    CountingMaker first;
    CountingMaker second;
    ThumbnailJob a = job(first);
    ThumbnailJob b = job(second);
    b.store = otherStore;
    // The jobs are run directly because the callback in run() appends to m_reports without a lock,
    // which two threads must not do at once.
    std::thread other([&] { b.run(mediaFiles(48), {}, {}); });
    a.run(mediaFiles(48), {}, {});
    other.join();
    EXPECT_EQ(first.mostAtOnce, 3);
    EXPECT_EQ(second.mostAtOnce, 3);
    EXPECT_EQ(otherStore->all().size(), 44u);
}

TEST_F(ThumbnailJobTest, AnUpToDateStoreStillGetsItsMovesAndDeletes)
{
    // The first row has the size and time of the file listed under New/, so it moves there. The
    // second matches no listed file and is deleted.
    m_store->insert({{MediaFile{"Old/a.jpg", "a.jpg", 5, 50, MediaKind::photo}, 256, "A"},
                     {MediaFile{"gone.jpg", "gone.jpg", 6, 60, MediaKind::photo}, 256, "G"}});
    CountingMaker maker;
    const auto result = run(job(maker), {MediaFile{"New/a.jpg", "a.jpg", 5, 50, MediaKind::photo}});
    EXPECT_EQ(result.outcome, Outcome::finished);
    EXPECT_EQ(m_reports, (std::vector<Progress>{{0, 0, 0, 0}, {0, 0, 0, 0}}));
    EXPECT_EQ(maker.calls, 0);
    const auto all = m_store->all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(all.contains("New/a.jpg"));
}

TEST_F(ThumbnailJobTest, ARootThatIsNoMountPointIsAGoneDrive)
{
    CountingMaker maker;
    ThumbnailJob j = job(maker);
    // Without a function the job tests the root itself. The folder is created below, so it is
    // there and still counts as gone.
    j.driveGone = nullptr;
    std::filesystem::create_directories(j.root);
    EXPECT_EQ(run(j, mediaFiles(5)).outcome, Outcome::driveGone);
    EXPECT_EQ(maker.calls, 0);
}

} // namespace

#include "core/TaskBoard.h"
#include "support/CoordinatorHarness.h"
#include "support/QueueLatch.h"

#include <QSignalSpy>

namespace {


// Holds the analysis queue, so that the loads wait behind it.
class AnalysisLatch : public QueueLatch {
public:
    explicit AnalysisLatch(Database& db) : QueueLatch(db.analysisQueue()) { }
};

class StatisticsTest : public CoordinatorFixture {
protected:
    bool loading(int64_t key) { return m_state->tasks().isRunning(TaskKind::statistics, key); }
    // Waits until both loads have ended and their ends were handled.
    bool loadsEnded()
    {
        return waitUntil([&] { return !loading(0) && !loading(1); });
    }
    void scanToTheEnd(int64_t id)
    {
        m_state->startScan(id, true);
        ASSERT_TRUE(waitUntil([&] { return !m_state->isStartingScan(id) && !m_state->hasScanTask(id); }));
        settle();
    }
};

TEST_F(StatisticsTest, LoadsFillTheCachesAndARequestWhileOneRunsStartsNothing)
{
    driveWithPhoto("A");
    driveWithPhoto("B");
    AppState& state = start();
    QSignalSpy duplicates(&state, &AppState::duplicatesChanged);
    {
        AnalysisLatch latch(*m_db);
        state.loadFileTypes();
        const std::optional<TaskId> fileTypesLoad = state.tasks().current(TaskKind::statistics, 0);
        ASSERT_TRUE(fileTypesLoad);
        state.loadFileTypes();
        EXPECT_EQ(state.tasks().current(TaskKind::statistics, 0), fileTypesLoad);

        state.loadDuplicates();
        EXPECT_TRUE(state.duplicatesLoading());
        const std::optional<TaskId> duplicatesLoad = state.tasks().current(TaskKind::statistics, 1);
        ASSERT_TRUE(duplicatesLoad);
        state.loadDuplicates();
        EXPECT_EQ(state.tasks().current(TaskKind::statistics, 1), duplicatesLoad);
    }
    ASSERT_TRUE(loadsEnded());

    ASSERT_TRUE(state.fileTypes());
    ASSERT_EQ(state.fileTypes()->size(), 6u);
    EXPECT_EQ(state.fileTypes()->front(), (FileTypeTotal{FileCategory::images, 2, 2 * photoBytes}));
    ASSERT_TRUE(state.duplicates());
    EXPECT_EQ(state.duplicates()->copies, 1);
    EXPECT_EQ(state.duplicates()->bytes, photoBytes);
    ASSERT_TRUE(state.sharedCopies());
    ASSERT_EQ(state.sharedCopies()->size(), 1u);
    EXPECT_EQ(state.sharedCopies()->front().name, "IMG_0001.JPG");
    EXPECT_FALSE(state.duplicatesLoading());
    // The duplicates were published before the shared copies, once.
    EXPECT_EQ(duplicates.count(), 1);
}

TEST_F(StatisticsTest, AnEmptyArchiveGivesEmptyResults)
{
    AppState& state = start();
    state.loadFileTypes();
    state.loadDuplicates();
    ASSERT_TRUE(loadsEnded());
    ASSERT_TRUE(state.fileTypes());
    ASSERT_EQ(state.fileTypes()->size(), 6u);
    for (const FileTypeTotal& total : *state.fileTypes())
        EXPECT_EQ(std::pair(total.count, total.bytes), std::pair(int64_t(0), int64_t(0)));
    EXPECT_EQ(state.duplicates(), DuplicateSummary{});
    EXPECT_EQ(state.sharedCopies(), std::vector<SharedItem>{});
    EXPECT_FALSE(state.duplicatesLoading());
}

TEST_F(StatisticsTest, LoadsHeldWhileAScanEndsAreDroppedAndTheNextRequestLoadsAgain)
{
    const int64_t a = driveWithPhoto("A");
    driveWithPhoto("B");
    AppState& state = start();
    {
        AnalysisLatch latch(*m_db);
        state.loadFileTypes();
        state.loadDuplicates();
        ASSERT_TRUE(state.duplicatesLoading());
        scanToTheEnd(a);
        // Cleared by the emptying itself, so the page can ask again at once.
        EXPECT_FALSE(state.duplicatesLoading());
        EXPECT_GT(state.analysisGeneration(), 0u);
        // A file-type load of the new generation starts although the old one still waits.
        const std::optional<TaskId> stale = state.tasks().current(TaskKind::statistics, 0);
        state.loadFileTypes();
        EXPECT_NE(state.tasks().current(TaskKind::statistics, 0), stale);
        state.loadDuplicates();
        EXPECT_TRUE(state.duplicatesLoading());
    }
    ASSERT_TRUE(loadsEnded());
    ASSERT_TRUE(state.fileTypes());
    EXPECT_EQ(state.fileTypes()->front().count, 2);
    ASSERT_TRUE(state.duplicates());
    EXPECT_EQ(state.duplicates()->copies, 1);
    ASSERT_TRUE(state.sharedCopies());
    EXPECT_FALSE(state.duplicatesLoading());
}

TEST_F(StatisticsTest, ALoadHeldWhileAScanEndsLeavesTheCachesEmpty)
{
    const int64_t a = driveWithPhoto("A");
    driveWithPhoto("B");
    AppState& state = start();
    QSignalSpy loadingChanges(&state, &AppState::duplicatesLoadingChanged);
    {
        AnalysisLatch latch(*m_db);
        state.loadFileTypes();
        state.loadDuplicates();
        scanToTheEnd(a);
        EXPECT_FALSE(state.duplicatesLoading());
        latch.release();
        // The loads' bodies run to their ends; their results count what was there before.
        ASSERT_TRUE(loadsEnded());
    }
    settle();
    EXPECT_EQ(state.fileTypes(), std::nullopt);
    EXPECT_EQ(state.duplicates(), std::nullopt);
    EXPECT_EQ(state.sharedCopies(), std::nullopt);
    EXPECT_FALSE(state.duplicatesLoading());
    // Set by the load, cleared by the emptying; the stale load's end clears nothing more.
    EXPECT_EQ(loadingChanges.count(), 2);
}

TEST_F(StatisticsTest, AFailingDuplicateAnalysisGivesEmptyResultsAndEndsLoading)
{
    driveWithPhoto("A");
    driveWithPhoto("B");
    AppState& state = start();
    // Every analysis now fails on the catalog, whether it would read the entries or the names
    // held in memory: both start from the drives.
    m_db->sync([&] { m_db->connection().exec("DROP TABLE drives"); });
    state.loadDuplicates();
    EXPECT_TRUE(state.duplicatesLoading());
    ASSERT_TRUE(waitUntil([&] { return !state.duplicatesLoading(); }));
    EXPECT_EQ(state.duplicates(), DuplicateSummary{});
    EXPECT_EQ(state.sharedCopies(), std::vector<SharedItem>{});
    // And the page can ask again.
    state.loadDuplicates();
    EXPECT_TRUE(state.duplicatesLoading());
    ASSERT_TRUE(loadsEnded());
}

TEST_F(StatisticsTest, TotalsReadBeforeADrivesDeletionCommitsAreDroppedOnceItCommits)
{
    const int64_t a = driveWithPhoto("A");
    const int64_t b = driveWithPhoto("B");
    AppState& state = start();
    const std::vector<FileTypeTotal> totals{{FileCategory::images, 2, 2 * photoBytes}};
    uint64_t during = 0;
    {
        // The deletion waits behind the latch: totals read meanwhile are taken for now.
        QueueLatch latch(m_db->queue());
        state.removeDrive(*state.drive(a));
        during = state.analysisGeneration();
        state.setDriveFileTypes(b, totals, during);
        EXPECT_EQ(state.driveFileTypes().at(b), totals);
    }
    ASSERT_TRUE(waitUntil([&] { return !state.isRemoving(a) && state.tasks().runningBodies() == 0; }));
    settle();
    // Read while the removed drive's rows were still there: they may count them.
    EXPECT_TRUE(state.driveFileTypes().empty());
    state.setDriveFileTypes(b, totals, during);
    EXPECT_TRUE(state.driveFileTypes().empty());
}

TEST_F(StatisticsTest, TheStorageBarsTotalsOfAnEarlierGenerationAreDropped)
{
    const int64_t a = driveWithPhoto("A");
    AppState& state = start();
    const std::vector<FileTypeTotal> totals{{FileCategory::images, 1, photoBytes}};
    const uint64_t before = state.analysisGeneration();
    state.setDriveFileTypes(a, totals, before);
    EXPECT_EQ(state.driveFileTypes().at(a), totals);

    scanToTheEnd(a);
    EXPECT_TRUE(state.driveFileTypes().empty());
    // Read before the scan ended: it may miss what the scan found.
    state.setDriveFileTypes(a, totals, before);
    EXPECT_TRUE(state.driveFileTypes().empty());
    state.setDriveFileTypes(a, totals, state.analysisGeneration());
    EXPECT_EQ(state.driveFileTypes().at(a), totals);
}

} // namespace

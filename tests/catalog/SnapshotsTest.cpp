/*
 * Exercises how the catalog gets rid of entry rows that no current index uses: rows whose snapshot
 * number differs from their drive's, and rows of drives that were deleted. The tests seed drives
 * and entries, run the clean-up calls and count in SQL what is left. Deleting a drive leaves a
 * mark in pending_deletes, which stays until the drive's entries are gone, so a removal that was
 * cut short or failed can be taken up again. nextSnapshot and scanEnded enclose a scan, and
 * between them the clean-up must not touch that drive's rows.
 */
#include "CatalogFixture.h"

#include <atomic>
#include <thread>

namespace {

class SnapshotsTest : public CatalogFixture {
protected:
    void SetUp() override { openCatalog(); }

    // Sets the drive's current snapshot number by SQL, so a test can place entries below, at or
    // above it without running a scan.
    int64_t addScannedDrive(const std::string& uuid, int64_t snapshot)
    {
        const int64_t id = m_db->addDrive(volume(uuid), std::nullopt, std::nullopt);
        raw()->run("UPDATE drives SET snapshot=? WHERE id=?", {snapshot, id});
        return id;
    }
    int64_t entriesOf(int64_t driveId) const
    {
        return count("SELECT COUNT(*) FROM entries WHERE drive_id=?", {driveId});
    }
    int64_t entriesOf(int64_t driveId, int64_t snapshot) const
    {
        return count("SELECT COUNT(*) FROM entries WHERE drive_id=? AND snapshot=?", {driveId, snapshot});
    }
};

TEST_F(SnapshotsTest, ChunksDeleteAtMostTwentyThousandRowsEach)
{
    const int64_t id = addScannedDrive("A", 2);
    addEntries(id, 1, 45000);
    addEntries(id, 2, 10);
    std::vector<int64_t> deleted;
    const EntryScope stale = EntryScope::before(id, 2);
    int64_t n;
    do {
        // Each chunk gets a sync call of its own. The count is stored before the loop tests it, so
        // the final 0 ends up in the list: 45000 stale rows give 20000, 20000, 5000, 0. The ten
        // rows of snapshot 2 lie outside before(id, 2).
        n = m_db->sync([&] { return m_db->deleteEntriesChunk(stale); });
        deleted.push_back(n);
    } while (n > 0);
    EXPECT_EQ(deleted, (std::vector<int64_t>{20000, 20000, 5000, 0}));
    EXPECT_EQ(entriesOf(id, 2), 10);
}

TEST_F(SnapshotsTest, StartUpRemovesOlderAndUnfinishedSnapshotsOnly)
{
    const int64_t a = addScannedDrive("A", 2);
    const int64_t never = addScannedDrive("B", 0);
    addEntries(a, 1, 300); // the previous index
    addEntries(a, 2, 50);  // the current one
    addEntries(a, 3, 70);  // a scan interrupted by a quit
    // A's current number is 2, so the 300 rows below it and the 70 above it both go. B has nothing
    // to delete.
    m_db->removeStaleSnapshots();
    EXPECT_EQ(entriesOf(a), 50);
    EXPECT_EQ(entriesOf(a, 2), 50);
    EXPECT_EQ(entriesOf(never), 0);
}

TEST_F(SnapshotsTest, TheStaleProbeUsesTheSnapshotIndex)
{
    for (const EntryScope& scope : {EntryScope::before(1, 2), EntryScope::after(1, 2), EntryScope::wholeDrive(1),
                                    EntryScope::snapshot(1, 2)}) {
        std::string plan;
        // Column 3 of the plan is SQLite's description of the step. A lookup reads SEARCH and a
        // walk through all rows reads SCAN, which can name an index as well; that is why both the
        // index name and the absence of SCAN are checked.
        raw()->query(std::string("EXPLAIN QUERY PLAN SELECT 1 FROM entries WHERE ") + scope.condition() + " LIMIT 1",
                     scope.values(), [&](const Row& row) { plan += row.text(3); });
        EXPECT_NE(plan.find("idx_entries_drive"), std::string::npos) << scope.condition() << ": " << plan;
        EXPECT_EQ(plan.find("SCAN"), std::string::npos) << scope.condition() << ": " << plan;
    }
}

TEST_F(SnapshotsTest, RemovingADriveMarksItsEntriesAndFinishesInTheBackground)
{
    const int64_t a = addScannedDrive("A", 1);
    const int64_t b = addScannedDrive("B", 1);
    addEntries(a, 1, 25000);
    addEntries(b, 1, 5);
    // The drive leaves the list at once, while its 25000 entries wait for processPendingDeletes,
    // which needs two chunks for them.
    m_db->deleteDrive(a);
    EXPECT_EQ(m_db->drives().size(), 1u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_deletes WHERE drive_id=?", {a}), 1);

    m_db->deleteDrive(a); // already marked: still one mark
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_deletes"), 1);

    m_db->processPendingDeletes();
    EXPECT_EQ(entriesOf(a), 0);
    EXPECT_EQ(entriesOf(b), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_deletes"), 0);
}

TEST_F(SnapshotsTest, AMarkWithoutEntriesIsRemoved)
{
    // No drive or entry has the id 42. The mark has to go even when there is nothing to delete, or
    // it would be worked on again at each start.
    raw()->run("INSERT INTO pending_deletes(drive_id) VALUES(42)");
    m_db->processPendingDeletes();
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_deletes"), 0);
}

TEST_F(SnapshotsTest, ARestartInTheMiddleOfARemovalFinishesIt)
{
    const int64_t a = addScannedDrive("A", 1);
    addEntries(a, 1, 45000);
    m_db->deleteDrive(a);
    // The removal's task deletes one chunk, then the application quits.
    EXPECT_EQ(m_db->sync([&] { return m_db->deleteEntriesChunk(EntryScope::wholeDrive(a)); }), 20000);
    // Closes the catalog with 25000 rows and the mark still stored, as a quit would.
    m_db.reset();

    openCatalog();
    // Opening the catalog deletes nothing by itself; removeStaleSnapshots is what resumes marked
    // removals, along with its work on old snapshots.
    EXPECT_EQ(entriesOf(a), 25000);
    m_db->removeStaleSnapshots();
    EXPECT_EQ(entriesOf(a), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_deletes"), 0);
}

TEST_F(SnapshotsTest, AFailedChunkKeepsTheMarkForTheNextStart)
{
    const int64_t a = addScannedDrive("A", 1);
    addEntries(a, 1, 30);
    m_db->deleteDrive(a);
    // Makes each DELETE on entries fail. processPendingDeletes must not throw, and it may drop the
    // mark only after the entries are gone, since nothing else records that these rows are left
    // over.
    raw()->exec("CREATE TRIGGER refuse BEFORE DELETE ON entries BEGIN SELECT RAISE(ABORT, 'disk I/O'); END");
    m_db->processPendingDeletes();
    EXPECT_EQ(entriesOf(a), 30);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_deletes WHERE drive_id=?", {a}), 1);

    raw()->exec("DROP TRIGGER refuse");
    m_db->removeStaleSnapshots();
    EXPECT_EQ(entriesOf(a), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_deletes"), 0);
}

TEST_F(SnapshotsTest, OtherCatalogWorkInterleavesWithALongDeletion)
{
    const int64_t a = addScannedDrive("A", 1);
    addEntries(a, 1, 100000);
    m_db->deleteDrive(a);
    std::atomic<bool> done{false};
    std::thread remover([&] {
        m_db->processPendingDeletes();
        done = true;
    });
    int readsDuringDeletion = 0;
    // Reads the drive list until the remover is finished. 100000 rows take five full chunks, and
    // more than one completed read shows that a reader is not held up for the whole deletion.
    while (!done) {
        m_db->drives();
        ++readsDuringDeletion;
    }
    remover.join();
    EXPECT_GT(readsDuringDeletion, 1);
    EXPECT_EQ(entriesOf(a), 0);
}

} // namespace

namespace {

TEST_F(SnapshotsTest, TheCleanUpLeavesADriveBeingScannedAlone)
{
    const int64_t a = addScannedDrive("A", 1);
    addEntries(a, 1, 10);
    // A scan has begun: it writes under the next number, which is no stale row.
    ASSERT_EQ(m_db->nextSnapshot(a), 2);
    addEntries(a, 2, 30);
    m_db->removeStaleSnapshots();
    EXPECT_EQ(entriesOf(a, 1), 10);
    EXPECT_EQ(entriesOf(a, 2), 30);

    // Switched and ended: now the older rows are stale.
    raw()->run("UPDATE drives SET snapshot=2 WHERE id=?", {a});
    // Takes back the protection that nextSnapshot gave the drive. With 2 as the current number,
    // the ten rows of snapshot 1 are now older rows like any others.
    m_db->scanEnded(a);
    m_db->removeStaleSnapshots();
    EXPECT_EQ(entriesOf(a, 1), 0);
    EXPECT_EQ(entriesOf(a, 2), 30);
}

TEST_F(SnapshotsTest, TheCleanUpLeavesADriveWhoseScanSwitchedMeanwhileAlone)
{
    const int64_t a = addScannedDrive("A", 1);
    addEntries(a, 0, 5); // older rows: stale when the clean-up read the drive
    addEntries(a, 1, 10); // the index when the clean-up read the drive
    addEntries(a, 2, 30); // a scan's new index, switched to while the first chunk is deleted
    // Plays a scan that finishes during the clean-up: deleting a row of snapshot 0 moves the drive
    // from 1 to 2. A clean-up that went on with the number it read first would take snapshot 2 for
    // an unfinished scan and delete the new index.
    raw()->exec("CREATE TRIGGER switched AFTER DELETE ON entries BEGIN UPDATE drives SET snapshot=2 WHERE id=" +
                std::to_string(a) + "; END");
    m_db->removeStaleSnapshots();
    EXPECT_EQ(entriesOf(a, 2), 30);
    // Stale now, but no longer what the clean-up read: left for the next start.
    EXPECT_EQ(entriesOf(a, 1), 10);

    raw()->exec("DROP TRIGGER switched");
    // This run reads 2 as the current number, so the ten rows of snapshot 1 go and the 30 of the
    // new index stay.
    m_db->removeStaleSnapshots();
    EXPECT_EQ(entriesOf(a), 30);
}

TEST_F(SnapshotsTest, AScanWhoseSnapshotCannotBeReadLeavesTheDriveToTheCleanUp)
{
    const int64_t a = addScannedDrive("A", 2);
    addEntries(a, 1, 40);
    addEntries(a, 2, 10);
    // With the table out of the way, reading the drive's snapshot number fails, and nextSnapshot
    // throws before a scan can begin.
    raw()->exec("ALTER TABLE drives RENAME TO drives_away");
    EXPECT_THROW(m_db->nextSnapshot(a), DBError);
    raw()->exec("ALTER TABLE drives_away RENAME TO drives");
    // That scan never began, so it never ends: the drive must not count as being scanned.
    m_db->removeStaleSnapshots();
    EXPECT_EQ(entriesOf(a, 1), 0);
    EXPECT_EQ(entriesOf(a, 2), 10);
}

TEST_F(SnapshotsTest, AStoppedCleanUpLeavesTheRestForTheNextStart)
{
    const int64_t a = addScannedDrive("A", 2);
    addEntries(a, 1, 50);
    std::stop_source stop;
    // The stop is requested before the clean-up begins, so not even a first chunk may be deleted.
    // The later call without a token removes all 50 rows.
    stop.request_stop();
    m_db->removeStaleSnapshots(stop.get_token());
    EXPECT_EQ(entriesOf(a, 1), 50);
    m_db->removeStaleSnapshots();
    EXPECT_EQ(entriesOf(a, 1), 0);
}

} // namespace

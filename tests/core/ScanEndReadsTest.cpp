#include "platform/TaskCancelled.h"
#include "support/CoordinatorHarness.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

// The end of a scan shows the drive rows as the scan left them without the main thread waiting
// for the catalog: the scan's task reads them, and an older read never replaces a newer one.

namespace {

// Stands for a scan that writes its totals into the drive's row, as the real one does in its last
// transaction, once it is let go.
class TotalsWritingScanner final : public DriveScanner {
public:
    explicit TotalsWritingScanner(Database& db) : m_db(db) { }
    ScanProgress scan(int64_t driveId, const std::string&, const std::string&, DriveKind, const ProgressHandler&,
                      std::stop_token stop) override
    {
        while (!released && !stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (stop.stop_requested())
            throw TaskCancelled();
        m_db.sync([&] { m_db.connection().run("UPDATE drives SET file_count=? WHERE id=?", {fileCount, driveId}); });
        return ScanProgress{fileCount, 1, 100, "", 0};
    }

    static constexpr int64_t fileCount = 4321;
    std::atomic<bool> released{false};

private:
    Database& m_db;
};

class ScanEndReadsTest : public CoordinatorFixture {
protected:
    // The coordinator's scan task uses the scanner: it goes first.
    ~ScanEndReadsTest() override
    {
        m_writingScanner.released = true;
        EXPECT_TRUE(endCoordinator(m_state)) << "a background task did not end";
    }

    AppState& startWithScan()
    {
        const MountedVolume v = volume("A", "Photos");
        m_driveId = m_db->addDrive(v, v.manufacturer, std::nullopt);
        markScanned(m_driveId);
        m_watcher.mountedAtStart.push_back(v);
        m_state = std::make_unique<AppState>(AppState::Services{*m_db, m_watcher, m_access, m_prompts, m_scheduler,
                                                                m_clock, *m_settings, m_writingScanner, m_thumbs,
                                                                m_ejector, m_loginItem, catalogFolder(),
                                                                BackgroundPriority::even});
        EXPECT_TRUE(waitUntil([&] { return !m_state->isCheckingCatalog(); }));
        m_state->startScan(m_driveId, true);
        EXPECT_TRUE(waitUntil([&] { return m_state->hasScanTask(m_driveId); }));
        return *m_state;
    }

    // Lets the scan end and waits, without running the event loop, until its task has read the
    // drive rows: the end is then on its way to the main thread. Reads are numbered, so a read
    // by anyone but this waiter shows as a gap in the numbers it gets.
    bool releaseUntilTheEndsReadRan()
    {
        uint64_t expected = m_db->numberedDrives().read;
        m_writingScanner.released = true;
        const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < cap) {
            if (m_db->numberedDrives().read > ++expected)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    bool endHandled() const { return m_state->finishedTasks().contains({m_driveId, TaskKey::Step::scan}); }

    TotalsWritingScanner m_writingScanner{*m_db};
    int64_t m_driveId = 0;
};

TEST_F(ScanEndReadsTest, TheEndShowsTheNewTotalsWhileTheCatalogsReaderIsHeld)
{
    AppState& state = startWithScan();
    ASSERT_TRUE(releaseUntilTheEndsReadRan());
    // The reader is held from here; should the main thread wait for it, a watchdog lets it go, but
    // too late for the end to count as handled while it was held.
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    m_db->readerQueue().async([opened] { opened.wait(); });
    std::atomic<bool> held{true};
    std::promise<void> done;
    std::thread watchdog([&, finished = done.get_future()] {
        finished.wait_for(std::chrono::seconds(60));
        held = false;
        open.set_value();
    });
    const bool handled = waitUntil([&] { return endHandled(); });
    const bool handledWhileHeld = handled && held;
    done.set_value();
    watchdog.join();

    EXPECT_TRUE(handledWhileHeld);
    ASSERT_TRUE(state.drive(m_driveId));
    EXPECT_EQ(state.drive(m_driveId)->fileCount, TotalsWritingScanner::fileCount);
    EXPECT_FALSE(state.scans().contains(m_driveId));
}

TEST_F(ScanEndReadsTest, AnEditMadeWhileTheEndWasOnItsWayIsNotUndoneByTheEndsOlderRead)
{
    AppState& state = startWithScan();
    ASSERT_TRUE(releaseUntilTheEndsReadRan());
    // The edit writes and reads again before the end, read earlier, reaches the main thread.
    state.setColor(*state.drive(m_driveId), std::string("#FF0000"));
    ASSERT_EQ(state.drive(m_driveId)->color, std::optional<std::string>("#FF0000"));
    ASSERT_TRUE(waitUntil([&] { return endHandled(); }));
    EXPECT_EQ(state.drive(m_driveId)->color, std::optional<std::string>("#FF0000"));
    EXPECT_EQ(state.drive(m_driveId)->fileCount, TotalsWritingScanner::fileCount);
    // The next read shows the same.
    state.reloadDrives();
    EXPECT_EQ(state.drive(m_driveId)->color, std::optional<std::string>("#FF0000"));
}

TEST_F(ScanEndReadsTest, AnEndStillOnItsWayWhenTheCoordinatorGoesIsDropped)
{
    startWithScan();
    ASSERT_TRUE(releaseUntilTheEndsReadRan());
    // Gone by its destructor alone, as at the program's quit, while the scan's end waits in the
    // event queue: what is shown is that the destructor drops it. The scan's body uses only the
    // scanner, which outlives the coordinator, so the nulled pointer is never reached through.
    m_state.reset();
    settle();
    // The catalog goes on serving a new coordinator, which shows what the scan wrote.
    AppState& again = start();
    ASSERT_TRUE(again.drive(m_driveId));
    EXPECT_EQ(again.drive(m_driveId)->fileCount, TotalsWritingScanner::fileCount);
}

} // namespace

/*
 * Checks that a board runs task bodies on other threads, brings their reports and ends back to its
 * own thread, and keeps one current task for each pair of kind and key. The bodies block on a
 * semaphore or loop until they are asked to stop, so the test decides the order of events rather
 * than the scheduler. Reports and ends are handled while the test waits, on the test's own thread,
 * so what only they touch needs no lock. What a body writes itself is atomic, or is read only
 * after its end has arrived.
 */
#include "core/TaskBoard.h"
#include "support/CoreFakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Holds a body until the test lets it go.
struct Gate {
    // Starts closed: a body that calls acquire() blocks until the test releases it.
    std::binary_semaphore open{0};
    // Set by the body, so that the test can tell it is really running before going on.
    std::atomic<bool> entered{false};
    std::atomic<bool> returned{false};
};

TEST(TaskBoard, AnEndArrivesOnTheBoardThreadWithTheBodysResult)
{
    TaskBoard board;
    std::vector<std::string> seen;
    std::thread::id bodyThread;
    const TaskId id = board.start(
        TaskKind::scan, 7, TaskPriority::utility,
        [&](const TaskBoard::Context& task) {
            // Written on the body's thread without a lock; the test reads it only after the end
            // has arrived.
            bodyThread = std::this_thread::get_id();
            task.report([&] { seen.push_back("progress"); });
            return 42;
        },
        [&](int result) {
            // The key is free once the end is handled, so the end may start the next task.
            EXPECT_FALSE(board.isRunning(TaskKind::scan, 7));
            seen.push_back("end " + std::to_string(result));
        });
    // Holds even if the body has already returned: the task stays current until its end is
    // handled, and that happens only once this thread waits.
    EXPECT_TRUE(board.isCurrent(id));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    // A report made before the body returns is applied before the end, and the body's 42 is passed
    // to the end as its result.
    EXPECT_EQ(seen, (std::vector<std::string>{"progress", "end 42"}));
    EXPECT_NE(bodyThread, std::this_thread::get_id());
    EXPECT_FALSE(board.isCurrent(id));
    EXPECT_EQ(board.runningBodies(), 0);
}

TEST(TaskBoard, AReplacedTaskIsStoppedAndItsLateReportsAndEndAreDropped)
{
    TaskBoard board;
    Gate old;
    std::vector<std::string> seen;
    board.start(
        TaskKind::thumbnails, 1, TaskPriority::utility,
        [&](const TaskBoard::Context& task) {
            old.entered = true;
            old.open.acquire();
            // Reported after the task was replaced: must not be applied.
            task.report([&] { seen.push_back("old progress"); });
            return task.stopRequested();
        },
        [&](bool) { seen.push_back("old end"); });
    // The old body must be inside its wait before it is replaced, so that the replacement meets a
    // running task.
    ASSERT_TRUE(waitUntil([&] { return old.entered.load(); }));

    const TaskId replacement = board.start(
        TaskKind::thumbnails, 1, TaskPriority::utility,
        [&](const TaskBoard::Context& task) {
            task.report([&] { seen.push_back("new progress"); });
        },
        [&] { seen.push_back("new end"); });
    EXPECT_TRUE(board.isCurrent(replacement));
    // Opened only now, so the old body's report and end are certain to come after the replacement.
    old.open.release();

    // Both conditions are needed: the count includes the replaced body, while the key speaks only
    // for the new task.
    ASSERT_TRUE(waitUntil([&] { return board.runningBodies() == 0 && !board.isRunning(TaskKind::thumbnails, 1); }));
    // Handles what may still be queued, so that a late report or end that was wrongly let through
    // would show up in the list.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (std::vector<std::string>{"new progress", "new end"}));
}

TEST(TaskBoard, KeysAreKindAndDrive)
{
    TaskBoard board;
    Gate gate;
    auto hold = [&](const TaskBoard::Context&) { gate.open.acquire(); };
    int ends = 0;
    // The three tasks share a kind or a number in pairs, but never both, so none of them replaces
    // another.
    board.start(TaskKind::scan, 1, TaskPriority::utility, hold, [&] { ++ends; });
    board.start(TaskKind::thumbnails, 1, TaskPriority::utility, hold, [&] { ++ends; });
    board.start(TaskKind::scan, 2, TaskPriority::userInitiated, hold, [&] { ++ends; });
    EXPECT_TRUE(board.isRunning(TaskKind::scan, 1));
    EXPECT_TRUE(board.isRunning(TaskKind::thumbnails, 1));
    EXPECT_TRUE(board.isRunning(TaskKind::scan, 2));
    EXPECT_FALSE(board.isRunning(TaskKind::eject, 1));
    gate.open.release(3);
    // The end of a replaced task is dropped, so three ends show that all three stayed current.
    ASSERT_TRUE(waitUntil([&] { return ends == 3; }));
}

TEST(TaskBoard, ACancelledTaskStaysCurrentSoItsEndIsHandled)
{
    TaskBoard board;
    std::optional<bool> stoppedEnd;
    board.start(
        TaskKind::scan, 3, TaskPriority::utility,
        [](const TaskBoard::Context& task) {
            while (!task.stopRequested())
                std::this_thread::sleep_for(1ms);
            return true;
        },
        [&](bool stopped) { stoppedEnd = stopped; });
    // Tells whether the key had a task to stop: 3 has one, 4 has none. The stop is only a request,
    // which the body has to notice itself.
    EXPECT_TRUE(board.cancel(TaskKind::scan, 3));
    EXPECT_FALSE(board.cancel(TaskKind::scan, 4));
    ASSERT_TRUE(waitUntil([&] { return stoppedEnd.has_value(); }));
    EXPECT_TRUE(*stoppedEnd);
}

TEST(TaskBoard, QuittingStopsEveryBodyAndWaitsForItWithinItsBound)
{
    TaskBoard board;
    std::atomic<bool> tidied{false};
    // Takes a while to tidy up after the stop, as a cancelled scan removing its rows does.
    board.start(
        TaskKind::scan, 1, TaskPriority::utility,
        [&](const TaskBoard::Context& task) {
            while (!task.stopRequested())
                std::this_thread::sleep_for(1ms);
            // Makes the wait below do real work: one that returned right after asking for the stop
            // would find the tidying undone.
            std::this_thread::sleep_for(100ms);
            tidied = true;
        },
        [] {});
    // Replaced, still running: counted too.
    board.start(
        TaskKind::cleanup, 0, TaskPriority::utility,
        [&](const TaskBoard::Context& task) {
            while (!task.stopRequested())
                std::this_thread::sleep_for(1ms);
        },
        [] {});
    // Takes the same kind and key as the task before it, which is thereby replaced while its body
    // may still be running.
    board.start(TaskKind::cleanup, 0, TaskPriority::utility, [](const TaskBoard::Context&) {}, [] {});
    // Has to come before the wait: the scan body loops until a stop is requested and would
    // otherwise use up the whole bound.
    board.stopAll();
    // A bound that only a hang reaches: on a loaded machine the tidying can take seconds.
    EXPECT_TRUE(board.waitForAll(60'000));
    EXPECT_TRUE(tidied);
    EXPECT_EQ(board.runningBodies(), 0);
}

TEST(TaskBoard, TheQuitWaitIsBoundedByABodyThatDoesNotStop)
{
    // Declared outside the board's scope, because the body uses it for as long as it runs.
    Gate gate;
    {
        TaskBoard board;
        // Never looks at the stop request; only the gate can end this body.
        board.start(TaskKind::eject, 1, TaskPriority::userInitiated, [&](const TaskBoard::Context&) { gate.open.acquire(); },
                    [] {});
        board.stopAll();
        // The 50 ms pass, the wait gives up with false, and the body is still counted as running.
        EXPECT_FALSE(board.waitForAll(50));
        EXPECT_EQ(board.runningBodies(), 1);
        // Opened before the board goes out of scope, since nothing else would ever wake the body.
        gate.open.release();
    }
}

TEST(TaskBoard, ABodyThatThrowsEndsWithoutItsEnd)
{
    TaskBoard board;
    bool ended = false;
    // The body only throws, so its return type is spelled out to match the end, which takes an
    // int. There is no result to pass on, so the end is not called, yet the key becomes free.
    board.start(
        TaskKind::statistics, 0, TaskPriority::utility,
        [](const TaskBoard::Context&) -> int { throw std::runtime_error("boom"); }, [&](int) { ended = true; });
    ASSERT_TRUE(waitUntil([&] { return !board.isRunning(TaskKind::statistics, 0); }));
    EXPECT_FALSE(ended);
}

} // namespace

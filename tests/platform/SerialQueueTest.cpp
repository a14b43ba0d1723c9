/*
 * Checks a queue that runs jobs one after another on a single worker thread. Jobs are posted with
 * async, or with sync, which waits and hands back the result or the exception. The tests share
 * plain variables with the jobs and rely on sync, or on the queue's destruction, to have the jobs
 * finished before they look.
 */
#include "platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(SerialQueue, RunsJobsInPostingOrderOnOneWorkerThread)
{
    SerialQueue queue("test.order");
    std::vector<int> seen;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < 100; ++i)
        queue.async([&, i] {
            seen.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
    // Runs behind the hundred jobs posted before it, so once it returns the vectors are complete
    // and can be read here without a lock.
    queue.sync([] {});

    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
    for (auto id : threads) {
        EXPECT_EQ(id, threads.front());
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST(SerialQueue, SyncReturnsTheJobsResultAndSeesItselfAsCurrent)
{
    SerialQueue queue("test.sync");
    EXPECT_FALSE(queue.isCurrent());
    // The job gives 42 only if it sees itself on the queue, while the caller outside does not.
    EXPECT_EQ(queue.sync([&] { return queue.isCurrent() ? 42 : 0; }), 42);
    EXPECT_EQ(queue.sync([] { return std::string("text"); }), "text");
}

TEST(SerialQueue, SyncPassesTheJobsExceptionToTheCaller)
{
    SerialQueue queue("test.throw");
    EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("boom"); }), std::runtime_error);
    // The worker survives a throwing job.
    EXPECT_EQ(queue.sync([] { return 7; }), 7);
}

TEST(SerialQueue, SyncFromInsideTheQueueIsRefusedInsteadOfDeadlocking)
{
    SerialQueue queue("test.reenter");
    bool refused = false;
    queue.sync([&] {
        try {
            // The worker would wait for a job that it alone could run, so the call throws instead.
            queue.sync([] {});
        } catch (const std::logic_error&) {
            refused = true;
        }
    });
    EXPECT_TRUE(refused);
}

TEST(SerialQueue, JobsFromSeveralThreadsNeverOverlap)
{
    SerialQueue queue("test.overlap");
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    // Deliberately not atomic: the jobs do not overlap, so four threads with 200 additions each
    // must give exactly 800.
    long total = 0;
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                queue.sync([&] {
                    // The previous count is returned, so anything but zero means another job is
                    // still inside.
                    if (running.fetch_add(1) != 0)
                        overlapped = true;
                    ++total;
                    running.fetch_sub(1);
                });
        });
    for (auto& t : callers)
        t.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(total, 800);
}

TEST(SerialQueue, PendingJobsStillRunWhenTheQueueIsDestroyed)
{
    std::atomic<int> ran{0};
    {
        SerialQueue queue("test.drain");
        // Keeps the worker busy, so the ten jobs are most likely still waiting when the queue goes
        // out of scope.
        queue.async([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
        for (int i = 0; i < 10; ++i)
            queue.async([&] { ++ran; });
    }
    EXPECT_EQ(ran, 10);
}

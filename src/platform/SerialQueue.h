#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

// One worker thread that runs posted jobs one after another, in the order they were posted.
// sync() posts a job and waits for it, handing its result or exception back to the caller.
class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return m_label; }

    // True while the calling thread is running one of this queue's jobs.
    bool isCurrent() const;

    void async(std::function<void()> job);

    template <typename F>
    std::invoke_result_t<F&> sync(F&& fn)
    {
        using R = std::invoke_result_t<F&>;
        // A job that waits for its own queue would never finish.
        assertNotCurrent();
        std::packaged_task<R()> task(std::ref(fn));
        std::future<R> result = task.get_future();
        // The caller blocks until the job ran, so the task may live on this stack frame.
        post([&task] { task(); });
        return result.get();
    }

private:
    void post(std::function<void()> job);
    void assertNotCurrent() const;
    void run();

    std::string m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_worker;
};

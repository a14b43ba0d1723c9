#include "platform/SerialQueue.h"

#include <pthread.h>

#include <stdexcept>

namespace {
thread_local const SerialQueue* t_currentQueue = nullptr;
}

SerialQueue::SerialQueue(std::string label)
    : m_label(std::move(label))
{
    m_worker = std::thread([this] { run(); });
    // The kernel keeps at most 15 characters of a thread name.
    pthread_setname_np(m_worker.native_handle(), m_label.substr(0, 15).c_str());
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

bool SerialQueue::isCurrent() const
{
    return t_currentQueue == this;
}

void SerialQueue::async(std::function<void()> job)
{
    post(std::move(job));
}

void SerialQueue::assertNotCurrent() const
{
    // Checked in every build: waiting here would deadlock for ever.
    if (isCurrent())
        throw std::logic_error("SerialQueue::sync called from inside the queue " + m_label);
}

void SerialQueue::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void SerialQueue::run()
{
    t_currentQueue = this;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Jobs posted before destruction still run: a caller of sync may be waiting on one.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        try {
            job();
        } catch (...) {
            // An async job has nobody to report to; sync jobs carry their exception in the future.
        }
    }
}

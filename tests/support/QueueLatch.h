#pragma once

#include "platform/SerialQueue.h"

#include <future>

// Holds a serial queue with a job of its own until released (at the latest when the latch goes),
// so that whatever is posted after it waits.
class QueueLatch {
public:
    explicit QueueLatch(SerialQueue& queue)
    {
        std::shared_future<void> open = m_open.get_future().share();
        queue.async([open] { open.wait(); });
    }
    ~QueueLatch() { release(); }
    QueueLatch(const QueueLatch&) = delete;
    QueueLatch& operator=(const QueueLatch&) = delete;

    void release()
    {
        if (!m_released)
            m_open.set_value();
        m_released = true;
    }

private:
    std::promise<void> m_open;
    bool m_released = false;
};

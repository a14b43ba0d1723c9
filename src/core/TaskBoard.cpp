/*
 * Runs each task on its own thread and brings its reports and its end back to the board's thread
 * as queued calls. m_current and m_workers are used only there and need no lock; just the count of
 * running bodies is shared, under its mutex. A replaced task leaves m_current at once but stays in
 * m_workers until its body has returned and its thread is joined.
 */
#include "core/TaskBoard.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Destroying a std::thread that is still joinable ends the program, so bodyReturned and the
// destructor join before a Worker goes.
struct TaskBoard::Worker {
    std::stop_source stop;
    std::thread thread;
};

// Bodies count themselves out here, so quitting can wait for them without the event loop.
struct TaskBoard::Shared {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
};

void TaskBoard::Context::report(std::function<void()> fn) const
{
    // The board outlives its workers (its destructor joins them), and Qt drops calls still
    // queued to it when it goes.
    TaskBoard* board = m_board;
    QMetaObject::invokeMethod(
        board,
        [board, id = m_id, fn = std::move(fn)] {
            // Checked on arrival, not when posted: a task replaced while the call was queued is
            // silenced too.
            if (board->isCurrent(id))
                fn();
        },
        Qt::QueuedConnection);
}

TaskBoard::TaskBoard(BackgroundPriority utility, QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
    , m_utilityPriority(utility)
{
}

TaskBoard::~TaskBoard()
{
    // All are asked to stop before the first join, so the bodies wind down side by side and not
    // one after another.
    stopAll();
    for (auto& [serial, worker] : m_workers)
        worker->thread.join();
}

TaskId TaskBoard::launch(TaskKind kind, int64_t drive, TaskPriority priority, Body body)
{
    const TaskId id{kind, drive, ++m_lastSerial};
    const Key key{kind, drive};
    if (const auto old = m_current.find(key); old != m_current.end()) {
        // If serial 5 replaces serial 4, reports from 4 fail isCurrent, and its end finds no entry
        // in m_current, so its finished is dropped.
        if (const auto w = m_workers.find(old->second.serial); w != m_workers.end())
            w->second->stop.request_stop();
    }
    m_current[key] = id;

    auto worker = std::make_unique<Worker>();
    {
        // Counted before the thread starts, so a waitForAll right after launch cannot see zero
        // while the body has yet to begin.
        std::lock_guard lock(m_shared->mutex);
        ++m_shared->running;
    }
    worker->thread = std::thread([this, id, priority, body = std::move(body), stop = worker->stop.get_token(),
                                  shared = m_shared, utility = m_utilityPriority]() mutable {
        if (priority == TaskPriority::utility)
            applyBackgroundPriority(utility);
        std::function<void()> finished;
        try {
            finished = body(Context(this, id, stop));
        } catch (...) {
        }
        // Releases what the body captured here on the worker, before its end is posted and before
        // it is counted out.
        body = nullptr;
        // Queued, so it cannot run before launch has stored the worker below, provided launch is
        // called on the board's thread.
        QMetaObject::invokeMethod(
            this, [this, serial = id.serial, finished = std::move(finished)]() mutable { bodyReturned(serial, std::move(finished)); },
            Qt::QueuedConnection);
        {
            std::lock_guard lock(shared->mutex);
            --shared->running;
        }
        shared->idle.notify_all();
    });
    m_workers.emplace(id.serial, std::move(worker));
    return id;
}

void TaskBoard::bodyReturned(uint64_t serial, std::function<void()> finished)
{
    // The worker posted this as its last act: joining it is immediate.
    if (const auto w = m_workers.find(serial); w != m_workers.end()) {
        w->second->thread.join();
        m_workers.erase(w);
    }
    for (auto it = m_current.begin(); it != m_current.end(); ++it) {
        if (it->second.serial != serial)
            continue;
        m_current.erase(it);
        // Empty when the body threw: the key is freed all the same, but nothing is called.
        if (finished)
            finished();
        // finished may have started tasks and changed m_current, so the loop must not go on.
        return;
    }
}

std::optional<TaskId> TaskBoard::current(TaskKind kind, int64_t drive) const
{
    const auto it = m_current.find({kind, drive});
    return it == m_current.end() ? std::nullopt : std::optional<TaskId>(it->second);
}

bool TaskBoard::isCurrent(const TaskId& id) const
{
    // Compares the serial as well, which tells a task from its successor under the same key.
    return current(id.kind, id.drive) == id;
}

bool TaskBoard::cancel(TaskKind kind, int64_t drive)
{
    const std::optional<TaskId> id = current(kind, drive);
    if (!id)
        return false;
    if (const auto w = m_workers.find(id->serial); w != m_workers.end())
        w->second->stop.request_stop();
    return true;
}

void TaskBoard::stopAll()
{
    for (auto& [serial, worker] : m_workers)
        worker->stop.request_stop();
}

bool TaskBoard::waitForAll(int timeoutMs)
{
    std::unique_lock lock(m_shared->mutex);
    // True means the bodies have returned; their queued ends may still be waiting for the event
    // loop.
    return m_shared->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_shared->running == 0; });
}

int TaskBoard::runningBodies() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->running;
}

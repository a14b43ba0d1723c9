#pragma once

#include "platform/BackgroundPriority.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

// What a background task does, so that tasks of different kinds for one drive never meet.
// The statistics loads of the whole archive and a storage bar's per-drive totals are kinds apart:
// the former use fixed keys, which would collide with drive ids.
enum class TaskKind {
    scan,
    thumbnails,
    thumbnailFiles,
    thumbnailUsage,
    eject,
    statistics,
    removal,
    cleanup,
    search,
    browse,
    // One folder of the column browser, keyed by the folder's entry id: folders listed together
    // never replace one another.
    columns,
    driveFileTypes,
    driveSettings,
    preview
};

// How urgently a task's worker competes with the rest of the desktop: work nobody waits for
// (scans, thumbnails, analyses) yields to what a person is waiting for (an eject).
enum class TaskPriority { utility, userInitiated };

// One background task: its kind, the drive it is for (0 for none), and a number of its own.
struct TaskId {
    TaskKind kind = TaskKind::scan;
    int64_t drive = 0;
    uint64_t serial = 0;
    friend bool operator==(const TaskId&, const TaskId&) = default;
};

// The coordinator's one way to run work off the main thread. Each task's body runs on a worker
// of its own with a stop token; what it reports and how it ended come back to the board's thread
// and are applied only while the task is still the current one for its (kind, drive): starting
// another task under the same key asks the old one to stop and silences it. Quitting stops every
// task and waits, bounded, for their bodies. (A QObject only as the receiver of the hops.)
class TaskBoard final : public QObject {
public:
    // Handed to a running body.
    class Context {
    public:
        std::stop_token stop() const { return m_stop; }
        bool stopRequested() const { return m_stop.stop_requested(); }
        // Runs `fn` on the board's thread, later, only while this task is still current.
        void report(std::function<void()> fn) const;

    private:
        friend class TaskBoard;
        Context(TaskBoard* board, TaskId id, std::stop_token stop)
            : m_board(board)
            , m_id(id)
            , m_stop(std::move(stop))
        {
        }
        TaskBoard* m_board;
        TaskId m_id;
        std::stop_token m_stop;
    };

    // `utility` places the workers of utility tasks.
    explicit TaskBoard(BackgroundPriority utility = BackgroundPriority::yielding, QObject* parent = nullptr);
    // Stops every task and waits for every body, however long that takes.
    ~TaskBoard() override;

    // Runs `body(context)` on a worker; when it returns, `finished(result)` runs on the board's
    // thread, if the task is still current. The task stops being current just before that, so
    // `finished` sees the key free. A body handles its own errors: one that lets an exception out
    // ends without its `finished`.
    template <typename Body, typename Finished>
    TaskId start(TaskKind kind, int64_t drive, TaskPriority priority, Body body, Finished finished)
    {
        using Result = std::invoke_result_t<Body&, const Context&>;
        return launch(kind, drive, priority,
                      [body = std::move(body), finished = std::move(finished)](const Context& context) mutable
                      -> std::function<void()> {
                          if constexpr (std::is_void_v<Result>) {
                              body(context);
                              return [finished = std::move(finished)]() mutable { finished(); };
                          } else {
                              Result result = body(context);
                              return [finished = std::move(finished), result = std::move(result)]() mutable {
                                  finished(std::move(result));
                              };
                          }
                      });
    }

    // The task current under (kind, drive), if any.
    std::optional<TaskId> current(TaskKind kind, int64_t drive) const;
    bool isRunning(TaskKind kind, int64_t drive) const { return current(kind, drive).has_value(); }
    bool isCurrent(const TaskId& id) const;

    // Asks the current task under (kind, drive) to stop; it stays current, so its end still
    // arrives. Gives whether there was one.
    bool cancel(TaskKind kind, int64_t drive);

    // Asks every task to stop, current or replaced.
    void stopAll();
    // Waits until every body has returned or `timeoutMs` passed, without running the event loop;
    // gives whether they all returned.
    bool waitForAll(int timeoutMs);
    // Bodies that have not returned yet, current or replaced.
    int runningBodies() const;

private:
    using Body = std::function<std::function<void()>(const Context&)>;
    TaskId launch(TaskKind kind, int64_t drive, TaskPriority priority, Body body);
    void bodyReturned(uint64_t serial, std::function<void()> finished);

    struct Worker;
    struct Shared;
    using Key = std::pair<TaskKind, int64_t>;
    std::map<Key, TaskId> m_current;
    std::map<uint64_t, std::unique_ptr<Worker>> m_workers;
    std::shared_ptr<Shared> m_shared;
    BackgroundPriority m_utilityPriority;
    uint64_t m_lastSerial = 0;
};

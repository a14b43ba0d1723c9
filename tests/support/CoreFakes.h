#pragma once

#include "core/Clock.h"
#include "core/DriveScanner.h"
#include "core/LoginItem.h"
#include "core/VolumeEjector.h"
#include "core/Scheduler.h"
#include "core/ThumbnailJobBody.h"
#include "platform/TaskCancelled.h"
#include "core/UserPrompts.h"
#include "core/VolumeAccess.h"
#include "core/VolumeEvents.h"
#include "support/FailureBound.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// Volume discovery: volumes already mounted are reported at start; tests report later changes.
// A volume is described while it is known here.
class FakeVolumeEvents final : public VolumeEvents {
public:
    void setHandlers(MountHandler onMount, UnmountHandler onUnmount) override
    {
        this->onMount = std::move(onMount);
        this->onUnmount = std::move(onUnmount);
    }
    void start() override
    {
        started = true;
        for (const MountedVolume& v : mountedAtStart) {
            volumes[v.url] = v;
            onMount(v, true);
        }
    }
    // Answers later, from the event loop, as the real one does; with `holdDescriptions` set the
    // answers wait until released.
    void describe(const std::string& mountPoint, QObject* context, DescribeHandler done) override
    {
        ++descriptions;
        answer(context, std::move(done), [this, mountPoint] { return volumeAt(mountPoint); });
    }
    void describeVolumeHolding(const std::string& folder, QObject* context, DescribeHandler done) override
    {
        ++descriptions;
        answer(context, std::move(done), [this, folder]() -> std::optional<MountedVolume> {
            std::optional<std::string> best;
            for (const auto& [root, volume] : volumes) {
                if ((folder == root || folder.starts_with(root + "/")) && (!best || root.size() > best->size()))
                    best = root;
            }
            return best ? volumeAt(*best) : std::nullopt;
        });
    }
    // Lets the held descriptions answer, with the volumes as they are now.
    void releaseDescriptions()
    {
        std::vector<std::function<void()>> held;
        held.swap(m_held);
        for (auto& answerNow : held)
            answerNow();
    }
    std::optional<MountedVolume> volumeAt(const std::string& mountPoint) const
    {
        const auto it = volumes.find(mountPoint);
        return it == volumes.end() ? std::nullopt : std::optional<MountedVolume>(it->second);
    }

    void mount(const MountedVolume& v)
    {
        volumes[v.url] = v;
        onMount(v, false);
    }
    void unmount(const std::string& mountPoint)
    {
        volumes.erase(mountPoint);
        onUnmount(mountPoint);
    }

    std::vector<MountedVolume> mountedAtStart;
    std::map<std::string, MountedVolume> volumes; // by mount point
    MountHandler onMount;
    UnmountHandler onUnmount;
    bool started = false;
    bool holdDescriptions = false;
    int descriptions = 0;

private:
    template <typename Look>
    void answer(QObject* context, DescribeHandler done, Look look)
    {
        QPointer<QObject> guard(context);
        auto answerNow = [guard, done = std::move(done), look] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, done, volume = look()] {
                    if (guard)
                        done(volume);
                },
                Qt::QueuedConnection);
        };
        if (holdDescriptions)
            m_held.push_back(std::move(answerNow));
        else
            answerNow();
    }
    std::vector<std::function<void()>> m_held;
};

class FakeVolumeAccess final : public VolumeAccess {
public:
    void restoreThumbsLocation() override { ++restored; }
    void saveThumbsLocation(const std::optional<std::string>& folder) override { savedLocations.push_back(folder); }
    void stopAccess(const std::string& uuid) override { stopped.push_back(uuid); }
    void forget(const std::string& uuid) override { forgotten.push_back(uuid); }
    std::optional<std::string> volumeURL(const MountedVolume& v) override
    {
        if (withoutAccess.contains(v.uuid))
            return std::nullopt;
        return v.url;
    }
    bool requestAccess(const MountedVolume& v) override
    {
        requested.push_back(v.uuid);
        if (grantOnRequest)
            withoutAccess.erase(v.uuid);
        return grantOnRequest;
    }
    bool storeAccess(const std::string& folder, const MountedVolume&) override
    {
        stored.push_back(folder);
        return true;
    }

    int restored = 0;
    std::vector<std::optional<std::string>> savedLocations;
    std::vector<std::string> stopped;
    std::vector<std::string> forgotten;
    std::set<std::string> withoutAccess;
    bool grantOnRequest = false;
    std::vector<std::string> requested;
    std::vector<std::string> stored;
};

class FakeClock final : public Clock {
public:
    Date now() const override { return current; }
    Date current{1'800'000'000};
};

// Keeps delayed calls until a test fires them.
class FakeScheduler final : public Scheduler {
public:
    struct Call {
        int milliseconds;
        bool repeating;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    void after(int ms, QObject* context, std::function<void()> fn) override { calls.push_back({ms, false, context, std::move(fn)}); }
    void every(int ms, QObject* context, std::function<void()> fn) override { calls.push_back({ms, true, context, std::move(fn)}); }

    // Runs the one-shot calls due after `ms` milliseconds (and drops them), as a timer would.
    void fireAfter(int ms)
    {
        std::vector<Call> due;
        std::erase_if(calls, [&](const Call& c) {
            if (c.repeating || c.milliseconds != ms)
                return false;
            due.push_back(c);
            return true;
        });
        for (const Call& c : due)
            if (c.context)
                c.fn();
    }
    // Runs only the earliest one-shot call due after `ms` milliseconds.
    void fireFirst(int ms)
    {
        const auto it = std::find_if(calls.begin(), calls.end(),
                                     [&](const Call& c) { return !c.repeating && c.milliseconds == ms; });
        if (it == calls.end())
            return;
        const Call call = *it;
        calls.erase(it);
        if (call.context)
            call.fn();
    }
    int pending(int ms) const
    {
        return int(std::count_if(calls.begin(), calls.end(),
                                 [&](const Call& c) { return !c.repeating && c.milliseconds == ms; }));
    }
    std::vector<Call> calls;
};

class FakePrompts final : public UserPrompts {
public:
    void showConnectNotice(const MountedVolume& v, std::function<void(ConnectChoice)> callback) override
    {
        notices.push_back(v.uuid);
        pending = std::move(callback);
    }
    std::vector<std::string> notices;
    std::function<void(ConnectChoice)> pending;

    // Answers the notice on screen.
    void answer(ConnectChoice choice)
    {
        auto callback = std::move(pending);
        pending = nullptr;
        callback(choice);
    }
    std::vector<std::string> asked;
    std::optional<DriveDetails> details;
    // Runs while a modal question is open, as events of a nested event loop would.
    std::function<void()> whileAsking;
    PurchaseDateAnswer purchase;
    std::vector<QString> timeMachine;
    std::vector<std::pair<int, int64_t>> unusedAsked;
    bool deleteUnused = false;
    std::optional<std::string> chosenFolder;
    std::string panelStart;
    std::vector<AgeReminder> reminders;
    // The refused ejects asked about, by name, and the answers given in turn (then cancel).
    std::vector<QString> ejectAlerts;
    std::vector<EjectRefusal> ejectRefusals;
    std::vector<EjectChoice> ejectAnswers;

protected:
    std::optional<DriveDetails> detailsQuestion(const MountedVolume& v) override
    {
        asked.push_back("details " + v.uuid);
        if (whileAsking)
            whileAsking();
        return details;
    }
    PurchaseDateAnswer purchaseDateQuestion(const MountedVolume& v) override
    {
        asked.push_back("purchase " + v.uuid);
        if (whileAsking)
            whileAsking();
        return purchase;
    }
    bool unusedThumbnailsQuestion(int count, int64_t bytes) override
    {
        unusedAsked.push_back({count, bytes});
        if (whileAsking)
            whileAsking();
        return deleteUnused;
    }
    void timeMachineAlert(const QString& name) override
    {
        timeMachine.push_back(name);
        if (whileAsking)
            whileAsking();
    }
    void ageAlert(const AgeReminder& reminder) override
    {
        reminders.push_back(reminder);
        if (whileAsking)
            whileAsking();
    }
    EjectChoice ejectFailedQuestion(const QString& name, const EjectRefusal& refusal) override
    {
        ejectAlerts.push_back(name);
        ejectRefusals.push_back(refusal);
        if (whileAsking)
            whileAsking();
        if (ejectAnswers.empty())
            return EjectChoice::cancel;
        const EjectChoice choice = ejectAnswers.front();
        ejectAnswers.erase(ejectAnswers.begin());
        return choice;
    }
    std::optional<std::string> folderPanel(const std::string& start, const QString&, const QString&) override
    {
        panelStart = start;
        if (whileAsking)
            whileAsking();
        return chosenFolder;
    }
};

// Keeps every eject request until the test answers it, as the system's disk manager would.
class FakeEjector final : public VolumeEjector {
public:
    struct Request {
        std::string mountPoint;
        bool forced;
        QPointer<QObject> context;
        Done done;
    };
    void eject(const std::string& mountPoint, QObject* context, Done done) override
    {
        requests.push_back({mountPoint, false, context, std::move(done)});
    }
    void forceEject(const std::string& mountPoint, QObject* context, Done done) override
    {
        requests.push_back({mountPoint, true, context, std::move(done)});
    }
    // Answers the oldest request, on the main thread as the real one does: none, unmounted.
    void answer(std::optional<EjectRefusal> refusal)
    {
        Request request = std::move(requests.front());
        requests.erase(requests.begin());
        if (request.context)
            request.done(std::move(refusal));
    }
    // Unmounted, or refused because programs hold the drive.
    void answer(bool unmounted)
    {
        // Two calls, not one with a conditional argument: GCC 12 takes the move of an optional
        // that may be empty for a read of an uninitialised refusal (-Wmaybe-uninitialized) when
        // optimising.
        if (unmounted)
            answer(std::nullopt);
        else
            answer(EjectRefusal{EjectRefusal::Cause::busy, {}});
    }
    // "eject <mount point>" or "force <mount point>" for every request still waiting.
    std::vector<std::string> waiting() const
    {
        std::vector<std::string> list;
        for (const Request& r : requests)
            list.push_back((r.forced ? "force " : "eject ") + r.mountPoint);
        return list;
    }
    std::vector<Request> requests;
};

// Launch at Login as a flag, refusing changes while `refusal` is set.
class FakeLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    std::optional<QString> setEnabled(bool on) override
    {
        if (refusal)
            return refusal;
        enabled = on;
        return std::nullopt;
    }
    bool enabled = false;
    std::optional<QString> refusal;
};

// A scanner whose runs the test scripts. By default a run returns `result` at once; with `hold`
// set it waits until released or stopped.
class FakeScanner final : public DriveScanner {
public:
    ScanProgress scan(int64_t driveId, const std::string& root, const std::string& name, DriveKind kind,
                      const ProgressHandler& progress, std::stop_token stop) override
    {
        {
            std::lock_guard lock(m_mutex);
            runs.push_back({driveId, root, name, kind});
        }
        progress(report);
        while (hold && !released) {
            if (stop.stop_requested())
                throw TaskCancelled();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (stop.stop_requested())
            throw TaskCancelled();
        if (error)
            std::rethrow_exception(error);
        if (!failure.empty())
            throw std::runtime_error(failure);
        return result;
    }

    struct Run {
        int64_t driveId;
        std::string root;
        std::string name;
        DriveKind kind = DriveKind::ssd;
    };
    std::vector<Run> runsSoFar()
    {
        std::lock_guard lock(m_mutex);
        return runs;
    }

    std::atomic<bool> hold{false};
    std::atomic<bool> released{false};
    std::string failure;
    // The scanner's own kind of failure, thrown as it is.
    std::exception_ptr error;
    ScanProgress result{12345, 10, 999, "", 0};
    // What a run reports before it waits or returns.
    ScanProgress report{1, 0, 10, "DCIM", 0};

private:
    std::mutex m_mutex;
    std::vector<Run> runs;
};

// Stands in for a thumbnail job's body. By default a run reports `progress` and returns `outcome`
// at once; with `hold` set it waits until released, and a stop requested meanwhile ends it as
// cancelled after it has finished what it was doing, as a real job does. `error` is thrown instead.
class FakeThumbnailJobBody final : public ThumbnailJobBody {
public:
    ThumbnailJob::Result run(const Run& run, const ProgressHandler& report, std::stop_token stop) override
    {
        {
            std::lock_guard lock(m_mutex);
            runs.push_back({run.driveId, run.volumeUUID, run.job.px, run.job.limitBytes, run.files.size()});
        }
        ++running;
        if (progress)
            report(*progress);
        while (hold && !released && !(stop.stop_requested() && !holdThroughStop))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        {
            std::lock_guard lock(m_mutex);
            if (stop.stop_requested())
                stopped.insert(run.driveId);
        }
        --running;
        if (error)
            std::rethrow_exception(error);
        ThumbnailJob::Result result;
        result.outcome = stop.stop_requested() ? ThumbnailJob::Outcome::cancelled : outcome;
        return result;
    }

    struct Seen {
        int64_t driveId;
        std::string volumeUUID;
        int px;
        int64_t limitBytes;
        size_t files;
    };
    std::vector<Seen> runsSoFar()
    {
        std::lock_guard lock(m_mutex);
        return runs;
    }
    bool ran(int64_t driveId)
    {
        std::lock_guard lock(m_mutex);
        return std::any_of(runs.begin(), runs.end(), [&](const Seen& s) { return s.driveId == driveId; });
    }
    int runsFor(int64_t driveId)
    {
        std::lock_guard lock(m_mutex);
        return int(std::count_if(runs.begin(), runs.end(), [&](const Seen& s) { return s.driveId == driveId; }));
    }
    void forgetRuns()
    {
        std::lock_guard lock(m_mutex);
        runs.clear();
        stopped.clear();
    }
    bool sawStop(int64_t driveId)
    {
        std::lock_guard lock(m_mutex);
        return stopped.contains(driveId);
    }

    std::atomic<bool> hold{false};
    std::atomic<bool> released{false};
    // Keeps a stopped run going until released, like a slice of slow videos.
    std::atomic<bool> holdThroughStop{false};
    std::atomic<int> running{0};
    std::optional<ThumbnailJobProgress> progress;
    ThumbnailJob::Outcome outcome = ThumbnailJob::Outcome::finished;
    std::exception_ptr error;

private:
    std::mutex m_mutex;
    std::vector<Seen> runs;
    std::set<int64_t> stopped;
};

// Delivers what was posted to the main thread, and what that posted in turn.
inline void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::sendPostedEvents();
}

// Runs the event loop until `done` holds (or the failure bound passed); gives whether it holds.
template <typename F>
bool waitUntil(F done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < failureBoundMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

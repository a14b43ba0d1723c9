#pragma once

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/UserPrompts.h"
#include "core/VolumeAccess.h"
#include "core/VolumeEvents.h"

#include <QPointer>

#include <vector>

// The watcher: volumes already mounted are reported at start; tests report later changes.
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
        for (const MountedVolume& v : mountedAtStart)
            onMount(v, true);
    }
    void mount(const MountedVolume& v) { onMount(v, false); }
    void unmount(const std::string& mountPoint) { onUnmount(mountPoint); }

    std::vector<MountedVolume> mountedAtStart;
    MountHandler onMount;
    UnmountHandler onUnmount;
    bool started = false;
};

class FakeVolumeAccess final : public VolumeAccess {
public:
    void restoreThumbsLocation() override { ++restored; }
    void stopAccess(const std::string& uuid) override { stopped.push_back(uuid); }
    int restored = 0;
    std::vector<std::string> stopped;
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
    std::vector<Call> calls;
};

class FakePrompts final : public UserPrompts {
public:
    void showConnectNotice(const MountedVolume& v, std::function<void(ConnectChoice)> callback) override
    {
        notices.push_back(v.uuid);
        pending = std::move(callback);
    }
    std::optional<DriveDetails> askDetails(const MountedVolume&) override { return details; }
    PurchaseDateAnswer askPurchaseDate(const MountedVolume&) override { return purchase; }
    void timeMachineNotice(const QString& name) override { timeMachine.push_back(name); }

    std::vector<std::string> notices;
    std::function<void(ConnectChoice)> pending;
    std::optional<DriveDetails> details;
    PurchaseDateAnswer purchase;
    std::vector<QString> timeMachine;
};

#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

// Delayed and repeated calls on the main thread. A call is dropped once its context object is
// gone, so delayed work never reaches a destroyed coordinator.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual void after(int milliseconds, QObject* context, std::function<void()> fn) = 0;
    virtual void every(int milliseconds, QObject* context, std::function<void()> fn) = 0;
};

class TimerScheduler final : public Scheduler {
public:
    void after(int milliseconds, QObject* context, std::function<void()> fn) override;
    void every(int milliseconds, QObject* context, std::function<void()> fn) override;
};

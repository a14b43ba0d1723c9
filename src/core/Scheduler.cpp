/*
 * Runs callbacks on Qt timers tied to a context object: after fires once, every repeats and first
 * fires a full interval after the call.
 */
#include "core/Scheduler.h"

#include <QTimer>

void TimerScheduler::after(int milliseconds, QObject* context, std::function<void()> fn)
{
    QTimer::singleShot(milliseconds, context, std::move(fn));
}

void TimerScheduler::every(int milliseconds, QObject* context, std::function<void()> fn)
{
    // Parented to the context: the timer ends with it.
    auto* timer = new QTimer(context);
    timer->setInterval(milliseconds);
    QObject::connect(timer, &QTimer::timeout, context, std::move(fn));
    timer->start();
}

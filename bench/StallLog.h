#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <cstdio>

#include <sys/resource.h>
#include <time.h>

// An application that names every event on the main thread that kept the loop longer than
// `threshold` milliseconds (the receiver's class and name and the event's type), on stderr, with
// the main thread's CPU time in it and how often it gave the processor up (blocked: on a lock, the
// disk or the display server) or had it taken (other work on a busy machine), and how many of its
// page faults read the disk (code or mapped files the kernel had let go): a stall with little CPU
// waited rather than worked.
class StallLoggingApplication final : public QApplication {
public:
    StallLoggingApplication(int& argc, char** argv, qint64 threshold) : QApplication(argc, argv), m_threshold(threshold)
    {
        m_sinceStart.start();
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0 || thread() != QThread::currentThread())
            return QApplication::notify(receiver, event);
        const int type = event->type();
        // An event may delete its receiver (a deferred delete, a single-shot timer's last
        // firing): what is printed of it is taken before, its name only while it still exists.
        const char* className = receiver ? receiver->metaObject()->className() : "";
        const QPointer<QObject> alive(receiver);
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = cpuMilliseconds();
        rusage use0{};
        getrusage(RUSAGE_THREAD, &use0);
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const qint64 took = timer.elapsed();
        if (took > m_threshold && receiver) {
            rusage use{};
            getrusage(RUSAGE_THREAD, &use);
            std::fprintf(stderr,
                         "stall %lld ms at %.2f s (%.1f ms CPU, blocked %ld times, preempted %ld, %ld page faults "
                         "read from disk): %s \"%s\" event %d\n",
                         (long long)took, double(m_sinceStart.elapsed() - took) / 1000, cpuMilliseconds() - cpu0, use.ru_nvcsw - use0.ru_nvcsw,
                         use.ru_nivcsw - use0.ru_nivcsw, use.ru_majflt - use0.ru_majflt, className,
                         alive ? qPrintable(alive->objectName()) : "(deleted by the event)", type);
        }
        return handled;
    }

private:
    static double cpuMilliseconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

    qint64 m_threshold;
    QElapsedTimer m_sinceStart;
    int m_depth = 0;
};

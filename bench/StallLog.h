#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

// An application that names every event on the main thread that kept the loop longer than
// `threshold` milliseconds (the receiver's class and name and the event's type), on stderr.
class StallLoggingApplication final : public QApplication {
public:
    StallLoggingApplication(int& argc, char** argv, qint64 threshold) : QApplication(argc, argv), m_threshold(threshold)
    {
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0 || thread() != QThread::currentThread())
            return QApplication::notify(receiver, event);
        const int type = event->type();
        QElapsedTimer timer;
        timer.start();
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const qint64 took = timer.elapsed();
        if (took > m_threshold && receiver)
            std::fprintf(stderr, "stall %lld ms: %s \"%s\" event %d\n", (long long)took,
                         receiver->metaObject()->className(), qPrintable(receiver->objectName()), type);
        return handled;
    }

private:
    qint64 m_threshold;
    int m_depth = 0;
};

#pragma once

#include <QObject>
#include <QTimer>

#include <map>

// One tick a minute for the texts that tell a time relative to now ("3 hours ago"): the views that
// show one hold the ticker while they are on screen and refresh on tick(). The timer runs only
// while someone holds it; a holder that is destroyed lets go by itself. Main thread.
class MinuteTicker : public QObject {
    Q_OBJECT
public:
    static MinuteTicker& shared();

    void hold(QObject* holder, bool on);
    bool running() const { return m_timer.isActive(); }
    bool holds(QObject* holder) const { return m_holders.contains(holder); }

    static constexpr int intervalMs = 60'000;

signals:
    void tick();

private:
    MinuteTicker();

    QTimer m_timer;
    std::map<QObject*, QMetaObject::Connection> m_holders;
};

/*
 * Keeps one shared timer running only while the map of holders has entries; each entry pairs a
 * holder with the connection that removes it on destruction.
 */
#include "ui/kit/MinuteTicker.h"

MinuteTicker::MinuteTicker()
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &MinuteTicker::tick);
}

MinuteTicker& MinuteTicker::shared()
{
    static MinuteTicker* ticker = new MinuteTicker;
    return *ticker;
}

void MinuteTicker::hold(QObject* holder, bool on)
{
    const auto found = m_holders.find(holder);
    if (on && found == m_holders.end()) {
        m_holders.emplace(holder, connect(holder, &QObject::destroyed, this, [this, holder] { hold(holder, false); }));
    } else if (!on && found != m_holders.end()) {
        // Otherwise every hold and release would leave another destroyed handler behind.
        disconnect(found->second);
        m_holders.erase(found);
    }
    if (m_holders.empty())
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

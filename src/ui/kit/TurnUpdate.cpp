/*
 * Folds a burst of requests into one queued call; the update must call take(), which clears
 * m_queued, or later requests queue nothing.
 */
#include "ui/kit/TurnUpdate.h"

#include <QMetaObject>

#include <utility>

TurnUpdate::TurnUpdate(QObject* owner, std::function<void()> update) : m_owner(owner), m_update(std::move(update))
{
}

void TurnUpdate::request(ChangeAnimation coordinator)
{
    // A later request without an animation leaves the earlier one standing.
    if (std::optional<Animation> animation = AnimatedChange::current(coordinator))
        m_change = std::move(animation);
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(
        m_owner,
        [this] {
            if (m_queued)
                m_update();
        },
        Qt::QueuedConnection);
}

std::optional<Animation> TurnUpdate::take()
{
    m_queued = false;
    return std::exchange(m_change, std::nullopt);
}

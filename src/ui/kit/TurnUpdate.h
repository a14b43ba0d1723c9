#pragma once

#include "core/ChangeAnimation.h"
#include "ui/kit/Motion.h"

#include <QObject>

#include <functional>
#include <optional>

// Gathers the coordinator's signals into one update of a view on the next event-loop turn. One
// operation emits several signals (a scan's start drops the old outcome, then adds the scan):
// updating at each would show its middle states and lose what the view keeps between them. The
// animation a change asks for is read while its signal is handled, as the signal's emitter set it.
class TurnUpdate {
public:
    // `update` runs on the owner's thread, never after the owner is gone.
    TurnUpdate(QObject* owner, std::function<void()> update);

    // Asks for the update on the next turn, noting the change's animation if it has one.
    void request(ChangeAnimation coordinator);
    // Called as the update begins (also when it runs early): the animation asked for since the
    // last update, if any; a queued call then does nothing.
    std::optional<Animation> take();

private:
    QObject* m_owner;
    std::function<void()> m_update;
    bool m_queued = false;
    std::optional<Animation> m_change;
};

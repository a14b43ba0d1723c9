/*
 * Turns one looping animation's time into an opacity and emits changed() when it differs.
 * restart() records the wish to blink apart from whether motion allows it, so follow() can stop or
 * start the blink when the desktop setting changes. hold() drives restart() from the set of
 * holders.
 */
#include "ui/kit/LampBlink.h"

#include "platform/DesktopAnimations.h"
#include "ui/kit/Motion.h"

LampBlink::LampBlink(QObject* parent) : QObject(parent)
{
    m_animation.setStartValue(0);
    m_animation.setEndValue(2 * halfMs);
    m_animation.setDuration(2 * halfMs);
    m_animation.setLoopCount(-1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { show(opacityAt(value.toInt())); });
    connect(&DesktopAnimations::shared(), &DesktopAnimations::changed, this, &LampBlink::follow);
}

qreal LampBlink::opacityAt(int ms)
{
    static const QEasingCurve curve = Theme::easeInOut(halfMs / 1000.0).curve;
    // The second modulo brings negative times into range: -100 becomes 1100. At 600 the progress
    // is 1, so the opacity is 1 - 0.75 = 0.25.
    const int within = ((ms % (2 * halfMs)) + 2 * halfMs) % (2 * halfMs);
    // Down in the first half, back up in the second.
    const qreal progress = within < halfMs ? qreal(within) / halfMs : qreal(2 * halfMs - within) / halfMs;
    return 1 - (1 - dimmest) * curve.valueForProgress(progress);
}

bool LampBlink::allowed()
{
    return Motion::repeats() && !Motion::reduceMotion();
}

void LampBlink::restart(bool on)
{
    m_wanted = on;
    m_animation.stop();
    show(1);
    if (on && allowed())
        m_animation.start();
}

void LampBlink::follow()
{
    // Reduce motion switched: a running blink stops at full opacity, a wanted one starts.
    if (m_wanted != running() || !allowed())
        restart(m_wanted);
}

void LampBlink::show(qreal opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    emit changed();
}

LampBlink& LampBlink::shared()
{
    static LampBlink* blink = new LampBlink;
    return *blink;
}

// Holds are not counted: one release undoes repeated holds. Only the first holder and the last
// release restart the blink, so later holders join it in step.
void LampBlink::hold(QObject* holder, bool on)
{
    const bool before = !m_holders.empty();
    const auto found = m_holders.find(holder);
    if (on && found == m_holders.end()) {
        m_holders.emplace(holder, connect(holder, &QObject::destroyed, this, [this, holder] { hold(holder, false); }));
    } else if (!on && found != m_holders.end()) {
        disconnect(found->second);
        m_holders.erase(found);
    }
    const bool after = !m_holders.empty();
    if (after != before)
        restart(after);
}

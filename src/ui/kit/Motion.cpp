#include "ui/kit/Motion.h"

#include "platform/DesktopAnimations.h"

#include <QHash>
#include <QPointF>
#include <QSignalBlocker>
#include <QtGlobal>

#include <cassert>
#include <cmath>
#include <numbers>

namespace {

bool g_instant = false;
AnimatedChange* g_innermost = nullptr;

QEasingCurve bezier(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

int milliseconds(double seconds)
{
    return static_cast<int>(std::lround(seconds * 1000));
}

// The unit step response of a spring with damping ζ, in units of ω t.
double stepResponse(double u, double damping)
{
    if (damping >= 1)
        return 1 - (1 + u) * std::exp(-u);
    const double root = std::sqrt(1 - damping * damping);
    return 1 - std::exp(-damping * u) * (std::cos(root * u) + damping / root * std::sin(root * u));
}

// The ω t after which the response stays within 0.1 % of 1. The tail is found from the envelope,
// then the last crossing is found going back and pinned down by bisection.
double settleUnits(double damping)
{
    constexpr double band = 0.001;
    const auto outside = [&](double u) { return std::abs(stepResponse(u, damping) - 1) >= band; };
    const double root = damping >= 1 ? 1 : std::sqrt(1 - damping * damping);
    // Beyond this the envelope (and for ζ = 1 the factor (1 + u) e^-u) is below the band.
    double u = 1;
    while ((damping >= 1 ? (1 + u) * std::exp(-u) : std::exp(-damping * u) / root) >= band)
        u *= 1.25;
    constexpr double step = 1e-3;
    while (u > 0 && !outside(u))
        u -= step;
    double inside = u + step;
    double out = u;
    for (int i = 0; i < 60; ++i) {
        const double mid = (inside + out) / 2;
        (outside(mid) ? out : inside) = mid;
    }
    return inside;
}

template <int DampingPermille>
qreal springCurve(qreal progress)
{
    static const double units = settleUnits(DampingPermille / 1000.0);
    if (progress >= 1)
        return 1;
    return stepResponse(progress * units, DampingPermille / 1000.0);
}

} // namespace

namespace Theme {

const Animation& ease()
{
    static const Animation animation{bezier(0.32, 0, 0.18, 1), 280};
    return animation;
}

const Animation& easeSlow()
{
    static const Animation animation{bezier(0.32, 0, 0.18, 1), 750};
    return animation;
}

const Animation& spring()
{
    static const Animation animation = spring(0.38, 0.78);
    return animation;
}

Animation easeInOut(double seconds)
{
    return {bezier(0.42, 0, 0.58, 1), milliseconds(seconds)};
}

Animation easeOut(double seconds)
{
    return {bezier(0, 0, 0.58, 1), milliseconds(seconds)};
}

Animation spring(double response, double damping)
{
    // QEasingCurve takes a plain function: one per damping, since the stretched response
    // depends on the damping alone (the response only sets the length).
    QEasingCurve curve;
    if (qFuzzyCompare(damping, 0.78)) {
        curve.setCustomType(&springCurve<780>);
    } else {
        assert(qFuzzyCompare(damping, 1.0) && "a spring damping the interface does not use");
        curve.setCustomType(&springCurve<1000>);
    }
    return {curve, milliseconds(Motion::springSettleTime(response, damping))};
}

} // namespace Theme

namespace Motion {

void setInstant(bool instant)
{
    g_instant = instant;
}

bool instant()
{
    return g_instant;
}

bool reduceMotion()
{
    return DesktopAnimations::shared().reduceMotion();
}

double springSettleTime(double response, double damping)
{
    static QHash<double, double> units;
    auto found = units.find(damping);
    if (found == units.end())
        found = units.insert(damping, settleUnits(damping));
    return *found * response / (2 * std::numbers::pi);
}

} // namespace Motion

AnimatedChange::AnimatedChange(Animation animation) : m_animation(std::move(animation)), m_outer(g_innermost)
{
    g_innermost = this;
}

AnimatedChange::~AnimatedChange()
{
    g_innermost = m_outer;
}

std::optional<Animation> AnimatedChange::current()
{
    if (!g_innermost)
        return std::nullopt;
    return g_innermost->m_animation;
}

std::optional<Animation> AnimatedChange::current(ChangeAnimation coordinator)
{
    if (std::optional<Animation> scope = current())
        return scope;
    if (coordinator == ChangeAnimation::standard)
        return Theme::ease();
    return std::nullopt;
}

AnimatedReal::AnimatedReal(qreal value, QObject* parent) : QObject(parent), m_value(value), m_target(value)
{
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { show(v.toReal()); });
}

void AnimatedReal::moveTo(qreal target, const std::optional<Animation>& animation)
{
    // Already heading there: the move under way goes on.
    if (target == m_target && running() && animation && !Motion::instant())
        return;
    m_target = target;
    m_animation.stop();
    if (!animation || animation->durationMs <= 0 || Motion::instant()) {
        show(target);
        return;
    }
    if (m_value == target)
        return;
    {
        // Setting the values of a stopped animation reports its value at the old run's end time,
        // the new target: a jump there and back that watchers would act on.
        const QSignalBlocker quiet(&m_animation);
        m_animation.setEasingCurve(animation->curve);
        m_animation.setDuration(animation->durationMs);
        m_animation.setStartValue(m_value);
        m_animation.setEndValue(target);
    }
    m_animation.start();
}

void AnimatedReal::show(qreal value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit changed();
}

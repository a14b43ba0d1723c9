#pragma once

#include "core/ChangeAnimation.h"

#include <QEasingCurve>
#include <QObject>
#include <QVariantAnimation>

#include <optional>

// How a change moves: a timing curve and its length.
struct Animation {
    QEasingCurve curve;
    int durationMs = 0;
};

namespace Theme {
// The standard change of state: Bézier (0.32, 0) (0.18, 1) over 0.28 s.
const Animation& ease();
// The same curve over 0.75 s (the hover change of a tile).
const Animation& easeSlow();
// The moving pill of the segmented controls: a spring of response 0.38 s, damping 0.78.
const Animation& spring();
// Bézier (0.42, 0) (0.58, 1).
Animation easeInOut(double seconds);
// Bézier (0, 0) (0.58, 1).
Animation easeOut(double seconds);
// A spring's step response (angular frequency 2π / response), stretched over the time it takes to
// stay within 0.1 % of its end. Only the dampings the interface uses are known: 0.78 and 1.
Animation spring(double response, double damping);
} // namespace Theme

namespace Motion {
// Tests and screenshots: every change reaches its end value before the call that makes it
// returns, and repeating animations do not run.
void setInstant(bool instant);
bool instant();
// Whether a repeating animation (a blinking lamp) may run.
inline bool repeats()
{
    return !instant();
}
// The desktop asks for reduced motion (its animation setting, read through the desktop portal and
// followed while the program runs; off when no portal answers).
bool reduceMotion();
// Seconds until the step response of a spring stays within 0.1 % of its end.
double springSettleTime(double response, double damping);
} // namespace Motion

// The animated-change scope: views that react to the coordinator's signals while one is alive
// animate their change with its curve; outside any scope they change at once. Scopes nest; the
// innermost wins. Main thread.
class AnimatedChange {
public:
    explicit AnimatedChange(Animation animation);
    ~AnimatedChange();
    AnimatedChange(const AnimatedChange&) = delete;
    AnimatedChange& operator=(const AnimatedChange&) = delete;

    static std::optional<Animation> current();
    // For a change the coordinator announces: the scope in effect, else the standard ease when
    // the coordinator animates the change itself.
    static std::optional<Animation> current(ChangeAnimation coordinator);

private:
    Animation m_animation;
    AnimatedChange* m_outer;
};

// A number that moves to its targets: at once, or along an animation.
class AnimatedReal : public QObject {
    Q_OBJECT
public:
    explicit AnimatedReal(qreal value = 0, QObject* parent = nullptr);

    qreal value() const { return m_value; }
    qreal target() const { return m_target; }
    bool running() const { return m_animation.state() == QAbstractAnimation::Running; }

    // Moves along `animation` from the value shown now; with none, or with instant motion,
    // the target is reached before the call returns.
    void moveTo(qreal target, const std::optional<Animation>& animation);
    // With the animated-change scope in effect, if any.
    void moveTo(qreal target) { moveTo(target, AnimatedChange::current()); }

signals:
    void changed();

private:
    void show(qreal value);

    QVariantAnimation m_animation;
    qreal m_value;
    qreal m_target;
};

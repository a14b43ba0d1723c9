#pragma once

#include <QObject>
#include <QVariantAnimation>

#include <map>

// The blink of a scan lamp: its opacity swings 1 → 0.25 → 1, two 0.6 s ease-in-out halves, for
// as long as it runs, and starts again from full opacity. Stopped, it is 1. A blink runs only
// while the program's motion allows it: not under reduce motion (followed while running), not in
// tests and screenshots. Main thread.
class LampBlink : public QObject {
    Q_OBJECT
public:
    explicit LampBlink(QObject* parent = nullptr);

    // The opacity `ms` milliseconds into a blink.
    static qreal opacityAt(int ms);
    static constexpr int halfMs = 600;
    static constexpr qreal dimmest = 0.25;
    // Whether a lamp may blink now.
    static bool allowed();

    qreal opacity() const { return m_opacity; }
    bool running() const { return m_animation.state() == QAbstractAnimation::Running; }

    // Starts over from full opacity when `on` and allowed; else stops at full opacity.
    void restart(bool on);

    // The one blink that lamps painted by a delegate share: it runs while anyone holds it (and
    // motion allows), so all of them blink together and idle lists cost nothing. A holder that
    // is destroyed lets go by itself.
    static LampBlink& shared();
    void hold(QObject* holder, bool on);

signals:
    void changed();

private:
    void show(qreal opacity);
    void follow();

    QVariantAnimation m_animation;
    qreal m_opacity = 1;
    bool m_wanted = false;
    std::map<QObject*, QMetaObject::Connection> m_holders;
};

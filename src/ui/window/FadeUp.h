#pragma once

#include "ui/kit/Motion.h"

#include <QObject>

class QWidget;

// Brings a line of an opened task row in: after `delay` seconds it fades from nothing and rises
// the last 6 points into place (without rising when the desktop reduces motion). The container
// places the line `offset()` lower than its slot and lays it out again on changed().
class FadeUp : public QObject {
    Q_OBJECT
public:
    FadeUp(QWidget* line, double delaySeconds);

    qreal offset() const;
    bool shown() const { return m_shown.target() == 1; }

    static constexpr qreal rise = 6;

signals:
    void changed();

private:
    QWidget* m_line;
    AnimatedReal m_shown{0};
};

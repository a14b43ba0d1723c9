#pragma once

#include "ui/kit/Motion.h"
#include "ui/window/TaskItem.h"

#include <QVariantAnimation>
#include <QWidget>

// The round badge at the start of a task row, 24 × 24 with a circle 22 across: a ring with the
// step number while waiting; while running, an arc of the progress from 12 o'clock clockwise, or a
// turning spinner when there is nothing to measure; a green check mark or a red cross once ended,
// popping in.
class TaskBadge : public QWidget {
    Q_OBJECT
public:
    enum class Look { ring, arc, spinner, done, failed };

    explicit TaskBadge(QWidget* parent = nullptr);

    void set(int step, const TaskItem::Status& status);

    Look look() const { return m_look; }
    int step() const { return m_step; }
    // The share of the circle the arc covers as drawn now: never less than `minimumArc`.
    qreal arcShown() const;
    bool spinning() const { return m_spin.state() == QAbstractAnimation::Running; }
    // The ended badge as drawn now: its scale about the centre and its opacity.
    qreal badgeScale() const;
    qreal badgeOpacity() const { return m_pop.value(); }

    static constexpr qreal minimumArc = 0.02;

    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateSpin();

    Look m_look = Look::ring;
    int m_step = 1;
    bool m_pending = true;
    AnimatedReal m_arc{0};
    AnimatedReal m_pop{1};
    QVariantAnimation m_spin;
};

#pragma once

#include "ui/kit/Motion.h"
#include "ui/kit/PressScale.h"
#include "ui/window/TaskItem.h"

#include <QAbstractButton>

#include <functional>

// The status pill near the end of a task row: "Completed" in green once a task succeeded, "Failed"
// in red once it failed, nothing before. A failure that can be retried carries a circular arrow
// and is a button of its own ("Scan again"), whose arrow makes one turn as the pointer comes in.
class TaskPill : public QAbstractButton {
    Q_OBJECT
public:
    explicit TaskPill(QWidget* parent = nullptr);

    // Hidden while the task waits or runs.
    void set(const TaskItem::Status& status, std::function<void()> retry);

    bool retries() const { return bool(m_retry); }
    // Turns of the arrow so far (the target while one is under way).
    qreal turns() const { return m_turns.target(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    QString text() const;

    TaskItem::Status::Kind m_kind = TaskItem::Status::Kind::pending;
    std::function<void()> m_retry;
    AnimatedReal m_turns{0};
    AnimatedReal m_appear{1};
    PressScale m_press;
};

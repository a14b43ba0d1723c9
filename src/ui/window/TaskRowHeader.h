#pragma once

#include "ui/window/TaskItem.h"

#include <QAbstractButton>

class TaskBadge;
class TaskPill;
class TaskText;

// The always visible part of a task row, 36 high: badge, title, amount, status pill and chevron.
// A click anywhere on it opens or closes the row, except on a pill that retries, which takes its
// own. For assistive technologies it is a button whose value is "expanded" or "collapsed".
class TaskRowHeader : public QAbstractButton {
    Q_OBJECT
public:
    explicit TaskRowHeader(QWidget* parent = nullptr);

    void setItem(const TaskItem& item);
    // Open or closed, and how far the chevron has turned on the way (0 closed, 1 open).
    void setOpen(bool open, qreal turned);
    bool isOpen() const { return m_open; }
    // "expanded" or "collapsed".
    QString accessibleValue() const;

    TaskBadge* badge() const { return m_badge; }
    TaskPill* pill() const { return m_pill; }
    TaskText* title() const { return m_title; }
    TaskText* amount() const { return m_amount; }

    static constexpr int height = 36;

    QSize sizeHint() const override { return {200, height}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    TaskBadge* m_badge;
    TaskText* m_title;
    TaskText* m_amount;
    TaskPill* m_pill;
    bool m_open = false;
    qreal m_turned = 0;
};

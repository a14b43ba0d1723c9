#pragma once

#include "ui/kit/Motion.h"
#include "ui/window/TaskItem.h"

#include <QWidget>

class TaskRowDetails;
class TaskRowHeader;

// One row of the task list. Its header opens and closes it; opened, it shows its details and
// links. The row keeps whether it is open, hovered and revealed for as long as the list keeps its
// id. It comes in invisible and fades in after 0.08 s per position, each time it comes into view
// first running the item's onAppearOnce.
class TaskRowView : public QWidget {
    Q_OBJECT
public:
    TaskRowView(TaskItem item, int index, QWidget* parent = nullptr);

    // The same task's newer state. A row whose task runs again (a scan started anew from its
    // failed row) comes into view afresh: its onAppearOnce runs again.
    void setItem(TaskItem item, int index);
    const TaskItem& item() const { return m_item; }
    int index() const { return m_index; }

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    bool isHovered() const { return m_hover; }
    // The reveal's target reached or under way.
    bool isShown() const { return m_shown.target() == 1 && !m_leaving; }
    qreal opacity() const { return m_shown.value(); }

    // A line above the row (inset under the title), drawn by the row itself.
    void setSeparator(bool separator);
    bool hasSeparator() const { return m_separator; }

    // The row's id left the list: it fades out (along `animation`, else at once) and is deleted.
    void leave(const std::optional<Animation>& animation);
    bool isLeaving() const { return m_leaving; }

    // The height the row takes in the list at `width`: the header, the opened part as far as it
    // has opened, and for a leaving row only what is left of it.
    int heightFor(int width) const;

    TaskRowHeader* header() const { return m_header; }
    // None while closed.
    TaskRowDetails* details() const { return m_details; }

signals:
    // The height the row takes changed (it opened or closed, its details changed, it is leaving).
    void heightChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void comeIntoView();
    void openingChanged();
    void layOut();

    TaskItem m_item;
    int m_index;
    TaskRowHeader* m_header;
    TaskRowDetails* m_details = nullptr;
    bool m_open = false;
    bool m_hover = false;
    bool m_separator = false;
    bool m_leaving = false;
    bool m_revealScheduled = false;
    AnimatedReal m_opening{0};
    AnimatedReal m_hoverShade{0};
    AnimatedReal m_shown{0};
};

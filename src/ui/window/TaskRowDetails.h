#pragma once

#include "ui/window/TaskItem.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <vector>

class FadeUp;
class TaskText;

// The opened part of a task row: a guide line under the badge, one line per detail (its name, and
// its value on the right) and the line of links. Lines are known by their position: a line that
// stays changes its text, only a line at a new position fades in.
class TaskRowDetails : public QWidget {
    Q_OBJECT
public:
    explicit TaskRowDetails(QWidget* parent = nullptr);

    void set(const std::vector<TaskDetail>& details, const std::vector<TaskAction>& actions,
             const std::function<void()>& dismiss);

    int heightFor(int width) const;

    // What the lines show, "label|meta" each, and the links in order.
    QStringList lineTexts() const;
    std::vector<QAbstractButton*> links() const;

signals:
    // The height the details need changed.
    void heightChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Line {
        QWidget* widget;
        TaskText* label;
        TaskText* meta;
        FadeUp* fade;
    };
    // The width a line's label and value take at `width`.
    std::pair<int, int> split(const Line& line, int width) const;
    int lineHeight(const Line& line, int width) const;
    void layOut();

    std::vector<Line> m_lines;
    QWidget* m_links = nullptr;
    FadeUp* m_linksFade = nullptr;
    std::vector<QAbstractButton*> m_buttons;
    int m_laidOutHeight = -1;
};
